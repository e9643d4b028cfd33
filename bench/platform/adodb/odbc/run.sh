#!/usr/bin/env bash
# ODBC provider benchmark: 100,000 rows x 6 columns (integer, Cyrillic text, numeric, double,
# timestamp, boolean) fetched whole, from a throwaway PostgreSQL server beside libpq's own
# client (psql, unaligned output to /dev/null), and from a SQLite file through the SQLite ODBC
# driver beside Python's sqlite3 fetchall.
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
less() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
# Each side runs three times, alternating, and its best run counts: a busy machine weighs on
# both alike. psql's figure is its whole process (start, connect, query, print, exit); ours_s is
# what the program measures inside (connect, loading the driver included, query, fetch, records
# built) and ours_process_s our whole process timed as psql's is (start, the above, freeing
# the records, disconnecting, exit). The ratios are printed for both.
elapsed() { awk -v a="$(now)" -v b="$1" 'BEGIN { printf "%.3f", a - b }'; }
ours_pg="" ours_pg_process="" peer_pg=""
for round in 1 2 3; do
  start=$(now)
  "$bench" postgresql "Driver={PostgreSQL Unicode};Server=$LUMORA_PG_HOST;Port=$LUMORA_PG_PORT;Database=$LUMORA_PG_DATABASE;Uid=$LUMORA_PG_USER;Pwd=$LUMORA_PG_PASSWORD" "$sql" >"$work/ours"
  run=$(elapsed "$start")
  if [[ -z "$ours_pg_process" ]] || less "$run" "$ours_pg_process"; then ours_pg_process=$run; fi
  run=$(cat "$work/ours")
  if [[ -z "$ours_pg" ]] || less "$(get "$run" ours_s)" "$(get "$ours_pg" ours_s)"; then ours_pg=$run; fi
  start=$(now)
  "$psql_bin" "${pg[@]}" -A -t -c "$sql" >/dev/null
  run=$(elapsed "$start")
  if [[ -z "$peer_pg" ]] || less "$run" "$peer_pg"; then peer_pg=$run; fi
done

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
ours_sqlite="" peer_sqlite=""
for round in 1 2 3; do
  run=$("$bench" sqlite "Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=$work/bench.db" "$sql")
  if [[ -z "$ours_sqlite" ]] || less "$(get "$run" ours_s)" "$(get "$ours_sqlite" ours_s)"; then ours_sqlite=$run; fi
  run=$(/usr/bin/python3 - "$work/bench.db" "$sql" <<'PY'
import sqlite3, sys, time
start = time.perf_counter()
rows = sqlite3.connect(sys.argv[1]).execute(sys.argv[2]).fetchall()
print("%.3f" % (time.perf_counter() - start))
PY
)
  if [[ -z "$peer_sqlite" ]] || less "$run" "$peer_sqlite"; then peer_sqlite=$run; fi
done

echo "$ours_pg ours_process_s=$ours_pg_process"
echo "RESULT postgresql peer_psql_s=$peer_pg"
echo "$ours_sqlite"
echo "RESULT sqlite peer_python_sqlite3_s=$peer_sqlite"
awk -v o="$(get "$ours_pg" ours_s)" -v op="$ours_pg_process" -v p="$peer_pg" \
  -v so="$(get "$ours_sqlite" ours_s)" -v sp="$peer_sqlite" \
  'BEGIN { printf "ratio: PostgreSQL %.2fx psql'"'"'s time (%.2fx process to process); SQLite %.2fx Python sqlite3'"'"'s time\n", o/p, op/p, so/sp }'
