#!/usr/bin/env bash
# Query pages benchmark (see query_pages_bench.cc) beside its peer: Python's sqlite3 doing
# the same header reads and the same distinct query on the same rows, loaded once.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
cmake --build "$build" --target query_pages_bench >/dev/null
"$build/bench/lumora/query_pages/query_pages_bench"
echo "-- peer: Python sqlite3 (in memory, the same rows loaded once)"
/usr/bin/python3 "$here/peer_sqlite.py"
