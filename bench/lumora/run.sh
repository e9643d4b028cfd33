#!/usr/bin/env bash
# Refresh benchmark: `lumora refresh` on a workbook whose tables group a 100,000-row sheet into
# 1,000 rows and copy it whole (100,000 x 10), load to save, beside openpyxl + sqlite3 doing
# the same work. Prints seconds, peak memory and the ratio (targets: at least 25x faster, a peak
# of at most 200 MB), best of three runs a side.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/make_bench_book.py" "$work/book.xlsx"
measure() {  # prints "seconds peak_kb"
  local log="$work/time.log"
  /usr/bin/time -f "%e %M" -o "$log" "$@" >/dev/null 2>"$work/err.log" || { cat "$work/err.log" >&2; return 1; }
  cat "$log"
}
# Each side runs three times, alternating, and its best run counts (with that run's peak): runs
# of ours ranged from 1.0 to 1.9 s on one quiet machine, and a busy machine weighs on both
# sides alike.
less() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
ours="" peer=""
for round in 1 2 3; do
  read -r s kb < <(measure "$build/lumora" refresh "$work/book.xlsx" --output "$work/ours.xlsx")
  if [[ -z "$ours" ]] || less "$s" "$ours"; then ours=$s ours_kb=$kb; fi
  read -r s kb < <(measure /usr/bin/python3 "$here/peer_refresh.py" "$work/book.xlsx" "$work/peer.xlsx")
  if [[ -z "$peer" ]] || less "$s" "$peer"; then peer=$s peer_kb=$kb; fi
done
/usr/bin/python3 - "$work/ours.xlsx" <<'PY'
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
print("check: Итоги rows %d, Копия rows %d" % (wb["Итоги"].max_row, wb["Копия"].max_row))
PY
echo "lumora refresh        : ${ours} s, peak ${ours_kb} KB"
echo "openpyxl + sqlite3    : ${peer} s, peak ${peer_kb} KB"
awk -v a="$ours" -v b="$peer" 'BEGIN { printf "ratio: lumora is %.1fx faster end to end (target >= 25x)\n", b / a }'
awk -v k="$ours_kb" 'BEGIN { printf "peak: lumora %.0f MB (target <= 200 MB)\n", k / 1024 }'
