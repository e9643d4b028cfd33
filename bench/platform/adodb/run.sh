#!/usr/bin/env bash
# Workbook provider benchmark beside its peer (openpyxl read_only + sqlite3) and SQLite's own
# time on a loaded table; prints the ratios against the targets.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
workbook=${TMPDIR:-/tmp}/adodb_bench_100k.xlsx
rm -f "$workbook"
"$build/bench/platform/adodb/adodb_bench" --write "$workbook"
ours=$("$build/bench/platform/adodb/adodb_bench" "$workbook")
peer=$(/usr/bin/python3 "$here/peer_openpyxl.py" "$workbook")
echo "$ours"
echo "$peer"
get() { echo "$1" | grep '^RESULT' | tr ' ' '\n' | grep "^$2=" | cut -d= -f2; }
awk -v cold="$(get "$ours" cold_s)" -v warm="$(get "$ours" warm_s)" -v floor="$(get "$ours" floor_s)" \
    -v peer="$(get "$peer" peer_s)" -v bytes="$(get "$ours" bytes_per_cell)" \
    'BEGIN { printf "ratio: %.1fx faster than the peer (target >= 10); queries %.2fx the floor (target <= 3); %.0f bytes/cell (target <= 200)\n", peer/cold, warm/floor, bytes }'
rm -f "$workbook"
