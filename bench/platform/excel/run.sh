#!/usr/bin/env bash
# Object model benchmark beside its peer (openpyxl's in-memory workbook); prints the ratios.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
ours=$("$build/bench/platform/excel/object_model_bench")
peer=$(/usr/bin/python3 "$here/peer_openpyxl.py")
echo "$ours"
echo "$peer"
get() { echo "$1" | grep '^RESULT' | tr ' ' '\n' | grep "^$2=" | cut -d= -f2; }
awk -v w="$(get "$ours" model_write_cells_per_s)" -v pw="$(get "$peer" peer_write_cells_per_s)" \
    -v r="$(get "$ours" model_read_cells_per_s)" -v pr="$(get "$peer" peer_read_cells_per_s)" \
    'BEGIN { printf "ratio write %.1fx, read %.1fx the peer (target: >= 5,000,000 cells/s written, <= 64 bytes/cell)\n", w/pw, r/pr }'
