#!/usr/bin/env bash
# The names at an event's target with 10,000 workbook names: the indexed lookup beside the
# plain scan of every name. Usage: run.sh BUILD_DIR
set -euo pipefail
"${1:-build}/bench/lumora/triggers/areas_at_target_bench"
