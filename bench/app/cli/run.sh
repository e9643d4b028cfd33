#!/usr/bin/env bash
# lumora sql streaming benchmark: 1,000,000 records (two 1,000-row sheets joined with each
# other) written as CSV and as JSON lines, beside the sqlite3 shell's -csv on the same data.
# Prints the elapsed time and the peak resident memory (/usr/bin/time -v) of each. The
# records are never held whole, so lumora's peak stays near what loading the two sheets
# costs, however many records go out.
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target lumora >/dev/null
lumora=$(cd "$build" && pwd)/lumora
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

/usr/bin/python3 - "$dir" <<'PY'
import os, sqlite3, sys
import openpyxl
d = sys.argv[1]
rows = [(i, "строка %d" % i, i * 0.5) for i in range(1, 1001)]
wb = openpyxl.Workbook()
for title in ("A", "B"):
    ws = wb.create_sheet(title)
    ws.append(("N", "T", "V"))
    for r in rows:
        ws.append(r)
del wb["Sheet"]
wb.save(os.path.join(d, "book.xlsx"))
db = sqlite3.connect(os.path.join(d, "book.db"))
for title in ("A", "B"):
    db.execute('CREATE TABLE "%s" (N REAL, T TEXT, V REAL)' % title)
    db.executemany('INSERT INTO "%s" VALUES (?, ?, ?)' % title, rows)
db.commit()
PY

sql='SELECT a.N, a.T, b.N AS N2, b.V FROM [A$] AS a, [B$] AS b'
peer_sql='SELECT a.N, a.T, b.N AS N2, b.V FROM A AS a, B AS b'

measure() {  # label, command...: prints elapsed seconds and peak KB
  local label=$1
  shift
  /usr/bin/time -v "$@" >"$dir/out" 2>"$dir/time"
  local lines
  lines=$(wc -l <"$dir/out")
  local rss elapsed
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$dir/time")
  elapsed=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$dir/time")
  printf '%-34s %10s   %8s KB peak   %8s lines\n' "$label" "$elapsed" "$rss" "$lines"
}

echo "1,000,000 records, 4 fields (two 1,000-row sheets joined with each other)"
printf '%-34s %10s   %16s   %14s\n' "" "elapsed" "memory" "output"
measure "lumora sql --format csv" "$lumora" sql "$dir/book.xlsx" "$sql" --format csv
measure "lumora sql --format jsonl" "$lumora" sql "$dir/book.xlsx" "$sql" --format jsonl
measure "peer: sqlite3 -csv -header" sqlite3 -csv -header "$dir/book.db" "$peer_sql"
measure "lumora sql, 1,000 records (base)" "$lumora" sql "$dir/book.xlsx" \
  'SELECT N, T, N AS N2, V FROM [A$]' --format csv
