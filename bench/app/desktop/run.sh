#!/usr/bin/env bash
# The workbench on a workbook of 1,000,000 cells (100,000 rows x 10 columns, written by
# xlsx_bench) beside the loader alone and LibreOffice's headless load of the same file.
# Painting runs on Qt's offscreen platform (raster, as under X without a GPU).
set -euo pipefail
build=${1:-build}
bin="$build/bench/app/desktop"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/platform/xlsx/xlsx_bench" save "$work/book.xlsx" >/dev/null
get() { echo "$1" | tr ' ' '\n' | grep "^$2=" | cut -d= -f2; }

load=$("$bin/desktop_bench" load "$work/book.xlsx")
window=$("$bin/desktop_bench" window "$work/book.xlsx")
echo "$load"
echo "$window"
if command -v soffice >/dev/null; then
  start=$(date +%s.%N)
  soffice --headless --norestore "-env:UserInstallation=file://$work/lo-profile" \
    --convert-to csv --outdir "$work" "$work/book.xlsx" >/dev/null 2>&1
  lo=$(echo "$(date +%s.%N) - $start" | bc -l)
  printf "libreoffice_load_s=%.3f\n" "$lo"
else
  lo=""
  echo "libreoffice: soffice not installed, no peer figure"
fi
awk -v l="$(get "$load" loader_s)" -v w="$(get "$window" first_screen_s)" -v lo="$lo" \
    -v mm="$(get "$load" model_bytes)" -v wm="$(get "$window" window_bytes)" \
    -v em="$(get "$window" empty_window_bytes)" \
    -v pc="$(get "$window" paint_cpu_ms)" -v dc="$(get "$window" page_down_cpu_ms)" -v ec="$(get "$window" last_row_cpu_ms)" \
    -v p="$(get "$window" paint_ms)" -v d="$(get "$window" page_down_ms)" -v e="$(get "$window" last_row_ms)" \
    'BEGIN {
       printf "first screen: %.2fx the loader alone (target <= 1.2)", w/l
       if (lo != "") printf ", LibreOffice %.1fx slower (target >= 5)", lo/w
       printf "\npaint 1920x1080: %.2f ms (target <= 8); page-down %.2f ms, last row %.2f ms (target <= 16)\n", p, d, e
       printf "  the same in CPU time: paint %.2f ms, page-down %.2f ms, last row %.2f ms\n", pc, dc, ec
       printf "memory: workbook in the window %.2fx the model alone (target <= 1.1); with Qt'"'"'s fixed %.0f MB of an empty window %.2fx\n", (wm-em)/mm, em/1048576, wm/mm
     }'
