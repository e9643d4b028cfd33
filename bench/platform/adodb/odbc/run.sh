#!/usr/bin/env bash
# ODBC provider benchmark: 100,000 rows x 6 columns (integer, Cyrillic text, numeric, double,
# timestamp, boolean) fetched whole, from a throwaway PostgreSQL server beside libpq's own
# client (psql, unaligned output to /dev/null), and from a SQLite file through the SQLite ODBC
# driver beside Python's sqlite3 fetchall, ODBC_BENCH_ROUNDS rounds (15 unless set).
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/../../../.." && pwd)
bench="$build/bench/platform/adodb/odbc/odbc_bench"
rows=100000
sql="SELECT id, name, amount, rate, changed, active FROM bench"

eval "$(bash "$root/scripts/odbc-services" start)"
work=$(mktemp -d)
trap 'bash "$root/scripts/odbc-services" stop "$LUMORA_PG_DIR"; rm -rf "$work"' EXIT
psql_bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)/psql
export PGPASSWORD=$LUMORA_PG_PASSWORD
pg=(-X -q -h "$LUMORA_PG_HOST" -p "$LUMORA_PG_PORT" -U "$LUMORA_PG_USER" -d "$LUMORA_PG_DATABASE")
"$psql_bin" "${pg[@]}" -c "CREATE TABLE bench AS SELECT g AS id, 'Строка номер ' || g AS name,
  (g * 1.25)::numeric(12,2) AS amount, g / 7.0::float8 AS rate,
  timestamp '2013-12-25 09:30:00' + g * interval '1 minute' AS changed, g % 2 = 0 AS active
  FROM generate_series(1, $rows) AS g" >/dev/null

# The first reader of a freshly written table sets its rows' hint bits (writes every page):
# settle the table before anyone is timed, so neither side pays for it.
"$psql_bin" "${pg[@]}" -c "VACUUM ANALYZE bench" >/dev/null

now() { date +%s.%N; }
get() { echo "$1" | tr ' ' '\n' | grep "^$2=" | cut -d= -f2; }
elapsed() { awk -v a="$(now)" -v b="$1" 'BEGIN { printf "%.3f", a - b }'; }
# The sides take turns, round after round, so that a busy spell of the machine (whose speed
# swings) weighs on both alike. psql's figure is its whole process (start, connect, query,
# print, exit); ours_s is what the program measures inside (connect, loading the driver
# included, query, fetch, records built) and ours_process_s our whole process timed as psql's
# is (start, the above, freeing the records, disconnecting, exit). Each figure printed is the
# side's best run; each ratio is the median of the rounds' ratios, which one lucky or unlucky
# run does not move.
rounds=${ODBC_BENCH_ROUNDS:-15}
# stats FILE: "best=<lowest of column 1> ... ratio=<median of column 1 / column 3> ..." of
# lines "ours ours_process peer".
stats() {
  sort -n -k1,1 "$1" | awk '{ o[NR] = $1 } END { printf "best_ours=%s ", o[1] }'
  sort -n -k2,2 "$1" | awk '{ o[NR] = $2 } END { printf "best_ours_process=%s ", o[1] }'
  sort -n -k3,3 "$1" | awk '{ o[NR] = $3 } END { printf "best_peer=%s ", o[1] }'
  awk '{ print $1 / $3 }' "$1" | sort -g | awk '{ r[NR] = $1 } END { printf "ratio=%.2f ", r[int((NR + 1) / 2)] }'
  awk '{ print $2 / $3 }' "$1" | sort -g | awk '{ r[NR] = $1 } END { printf "process_ratio=%.2f\n", r[int((NR + 1) / 2)] }'
}
ours_pg=""
: >"$work/pg.runs"
for ((round = 1; round <= rounds; round++)); do
  start=$(now)
  "$bench" postgresql "Driver={PostgreSQL Unicode};Server=$LUMORA_PG_HOST;Port=$LUMORA_PG_PORT;Database=$LUMORA_PG_DATABASE;Uid=$LUMORA_PG_USER;Pwd=$LUMORA_PG_PASSWORD" "$sql" >"$work/ours"
  process=$(elapsed "$start")
  run=$(cat "$work/ours")
  if [[ -z "$ours_pg" ]] || awk -v a="$(get "$run" ours_s)" -v b="$(get "$ours_pg" ours_s)" 'BEGIN { exit !(a < b) }'; then ours_pg=$run; fi
  start=$(now)
  "$psql_bin" "${pg[@]}" -A -t -c "$sql" >/dev/null
  echo "$(get "$run" ours_s) $process $(elapsed "$start")" >>"$work/pg.runs"
done
pg_stats=$(stats "$work/pg.runs")

/usr/bin/python3 - "$work/bench.db" "$rows" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE bench (id INTEGER, name TEXT, amount NUMERIC(12,2), rate DOUBLE, changed TIMESTAMP, active BOOLEAN)")
db.executemany("INSERT INTO bench VALUES (?, ?, ?, ?, ?, ?)",
               ((g, "Строка номер %d" % g, round(g * 1.25, 2), g / 7.0,
                 "2013-12-25 %02d:%02d:00" % ((9 + g // 60) % 24, g % 60), g % 2 == 0)
                for g in range(1, int(sys.argv[2]) + 1)))
db.commit()
PY
ours_sqlite=""
: >"$work/sqlite.runs"
for ((round = 1; round <= rounds; round++)); do
  start=$(now)
  run=$("$bench" sqlite "Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=$work/bench.db" "$sql")
  process=$(elapsed "$start")
  if [[ -z "$ours_sqlite" ]] || awk -v a="$(get "$run" ours_s)" -v b="$(get "$ours_sqlite" ours_s)" 'BEGIN { exit !(a < b) }'; then ours_sqlite=$run; fi
  peer=$(/usr/bin/python3 - "$work/bench.db" "$sql" <<'PY'
import sqlite3, sys, time
start = time.perf_counter()
rows = sqlite3.connect(sys.argv[1]).execute(sys.argv[2]).fetchall()
print("%.3f" % (time.perf_counter() - start))
PY
)
  echo "$(get "$run" ours_s) $process $peer" >>"$work/sqlite.runs"
done
sqlite_stats=$(stats "$work/sqlite.runs")

echo "$ours_pg ours_process_s=$(get "$pg_stats" best_ours_process)"
echo "RESULT postgresql peer_psql_s=$(get "$pg_stats" best_peer) $pg_stats"
echo "$ours_sqlite"
echo "RESULT sqlite peer_python_sqlite3_s=$(get "$sqlite_stats" best_peer) $sqlite_stats"
echo "ratio ($rounds rounds, median of the rounds): PostgreSQL $(get "$pg_stats" ratio)x psql's time ($(get "$pg_stats" process_ratio)x process to process); SQLite $(get "$sqlite_stats" ratio)x Python sqlite3's time"
