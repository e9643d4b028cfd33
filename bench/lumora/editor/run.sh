#!/usr/bin/env bash
# Configuration form benchmark (see form_bench.cc): builds the 200-table workbook, then
# times opening, navigation and edits through the user-action surface.
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target form_bench >/dev/null
"$build/bench/lumora/editor/form_bench"
