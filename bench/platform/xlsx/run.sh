#!/usr/bin/env bash
# .xlsx load and save of one sheet of 1,000,000 cells beside the peers, on the same files:
# openpyxl (read_only load, write_only save), libxlsxwriter (save) and two floors (inflating
# every part alone with zlib; inflating the sheet part plus an XML pass with empty handlers).
# Our load and the inflate floor run alternately, three times each, and the best of each counts,
# so that a busy machine weighs on both alike. Prints the figures and the ratios.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
bin="$build/bench/platform/xlsx"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ours_save=$("$bin/xlsx_bench" save "$work/ours.xlsx")
peer_save=$("$bin/xlsxwriter_peer" "$work/xlsxwriter.xlsx")
py_save=$(/usr/bin/python3 "$here/peer_openpyxl.py" save "$work/openpyxl.xlsx")
# Every loader reads the same file: the one libxlsxwriter wrote, then the one we wrote.
results=()
for file in xlsxwriter ours; do
  get() { echo "$1" | tr ' ' '\n' | grep "^$2=" | cut -d= -f2; }
  less() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
  ours_load="" inflate=""
  for round in 1 2 3; do
    run=$("$bin/xlsx_bench" load "$work/$file.xlsx")
    if [[ -z "$ours_load" ]] || less "$(get "$run" ours_load_seconds)" "$(get "$ours_load" ours_load_seconds)"; then ours_load=$run; fi
    run=$("$bin/xlsx_bench" inflate "$work/$file.xlsx")
    if [[ -z "$inflate" ]] || less "$(get "$run" inflate_seconds)" "$(get "$inflate" inflate_seconds)"; then inflate=$run; fi
  done
  floor=$("$bin/xlsx_bench" floor "$work/$file.xlsx")
  py_load=$(/usr/bin/python3 "$here/peer_openpyxl.py" load "$work/$file.xlsx")
  echo "-- loading the file written by $file ($(stat -c %s "$work/$file.xlsx") bytes)"
  echo "$ours_load"; echo "$inflate"; echo "$floor"; echo "$py_load"
  echo "load $(get "$ours_load" ours_load_seconds) s beside inflating its parts alone $(get "$inflate" inflate_seconds) s"
  awk -v o="$(get "$ours_load" ours_load_cells_per_s)" -v f="$(get "$floor" floor_load_cells_per_s)" \
      -v i="$(get "$inflate" inflate_cells_per_s)" \
      -v p="$(get "$py_load" openpyxl_load_cells_per_s)" -v m="$(get "$ours_load" ours_load_peak_bytes_per_cell)" \
      'BEGIN { printf "load: %.1fx openpyxl (target >= 10), %.2f of the inflate floor (target >= 0.67), %.2f of the inflate+expat floor, %.0f bytes/cell peak (target <= 150)\n", o/p, o/i, o/f, m }'
done
echo "-- saving"
echo "$ours_save"; echo "$peer_save"; echo "$py_save"
# Saving the loaded file again (beside a small second sheet): untouched parts are copied.
"$bin/xlsx_bench" resave "$work/ours.xlsx"
get() { echo "$1" | tr ' ' '\n' | grep "^$2=" | cut -d= -f2; }
awk -v o="$(get "$ours_save" ours_save_cells_per_s)" -v x="$(get "$peer_save" xlsxwriter_save_cells_per_s)" \
    -v p="$(get "$py_save" openpyxl_save_cells_per_s)" \
    'BEGIN { printf "save: %.2fx libxlsxwriter (target >= 1), %.1fx openpyxl\n", o/x, o/p }'
/usr/bin/python3 "$here/lying_part.py" "$build/lumora"
