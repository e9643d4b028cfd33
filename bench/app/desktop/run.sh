#!/usr/bin/env bash
# The workbench on a workbook of 1,000,000 cells (100,000 rows x 10 columns, written by
# xlsx_bench) beside the loader alone and LibreOffice's headless load of the same file.
# Painting runs on Qt's offscreen platform (raster, as under X without a GPU).
#   bench/app/desktop/run.sh [BUILD]   RUNS=N (default 3) runs of each program, medians shown
set -euo pipefail
build=${1:-build}
runs=${RUNS:-3}
bin="$build/bench/app/desktop/desktop_bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/platform/xlsx/xlsx_bench" save "$work/book.xlsx" >/dev/null

# Each run starts its clock just before the program starts, so start-up counts for both.
run() { BENCH_START_NS=$(date +%s%N) "$bin" "$@" 2>/dev/null; }
: >"$work/figures"
for ((i = 0; i < runs; i++)); do
  { run load "$work/book.xlsx"; run empty; run window "$work/book.xlsx"; } | tr ' ' '\n' | grep = >>"$work/figures"
done
# The median of every figure over the runs.
median() { grep "^$1=" "$work/figures" | cut -d= -f2 | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
keys=$(cut -d= -f1 "$work/figures" | awk '!seen[$0]++')
for key in $keys; do printf '%s=%s ' "$key" "$(median "$key")"; done
echo "(medians of $runs runs)"

lo=""
if command -v soffice >/dev/null; then
  start=$(date +%s.%N)
  soffice --headless --norestore "-env:UserInstallation=file://$work/lo-profile" \
    --convert-to csv --outdir "$work" "$work/book.xlsx" >/dev/null 2>&1
  lo=$(echo "$(date +%s.%N) - $start" | bc -l)
  printf "libreoffice_load_s=%.3f\n" "$lo"
else
  echo "libreoffice: soffice not installed, no peer figure"
fi
m() { median "$1"; }
awk -v l="$(m loader_s)" -v w="$(m first_screen_s)" -v lo="$lo" \
    -v mm="$(m model_bytes)" -v wm="$(m window_bytes)" -v em="$(m empty_window_bytes)" \
    -v p="$(m paint_ms)" -v d="$(m page_down_ms)" -v e="$(m last_row_ms)" \
    -v pc="$(m paint_cpu_ms)" -v dc="$(m page_down_cpu_ms)" -v ec="$(m last_row_cpu_ms)" \
    'BEGIN {
       printf "first screen %.3f s, loader alone %.3f s: %.2fx (target <= 1.2)", w, l, w/l
       if (lo != "") printf "; LibreOffice %.3f s, %.1fx slower (target >= 5)", lo, lo/w
       printf "\npaint 1920x1080: %.2f ms (target <= 8); page-down %.2f ms, Ctrl+End %.2f ms (target <= 16 each)\n", p, d, e
       printf "  the same in the main thread'"'"'s CPU time (what a loaded machine adds is waiting): paint %.2f ms, page-down %.2f ms, Ctrl+End %.2f ms\n", pc, dc, ec
       printf "memory: the workbook in the window %.1f MB, the model alone %.1f MB: %.2fx (target <= 1.1); the window'"'"'s fixed %.1f MB (a blank sheet shown) not counted\n", (wm-em)/1048576, mm/1048576, (wm-em)/mm, em/1048576
     }'
