#!/usr/bin/python3
"""The peer of adodb_bench: openpyxl (read_only) reads the same sheet, sqlite3 loads the rows
into memory, and the same two queries run (GROUP BY with SUM and a date MIN; 1,000 rows)."""
import sqlite3
import sys
import time

from openpyxl import load_workbook


def main():
    path = sys.argv[1]
    start = time.perf_counter()
    wb = load_workbook(path, read_only=True)
    rows = wb["Данные"].iter_rows(values_only=True)
    header = next(rows)
    db = sqlite3.connect(":memory:")
    names = ", ".join('"%s"' % h for h in header)
    db.execute("CREATE TABLE t (%s)" % names)
    db.executemany("INSERT INTO t VALUES (%s)" % ", ".join("?" * len(header)), rows)
    groups = db.execute('SELECT "Регион", SUM("Сумма"), MIN("Дата") FROM t GROUP BY "Регион"').fetchall()
    selected = db.execute('SELECT * FROM t WHERE "Номер" BETWEEN 50001 AND 51000').fetchall()
    total = time.perf_counter() - start
    print("openpyxl read_only + sqlite3: open + GROUP BY + 1,000-row SELECT: %.3f s (groups %d, rows %d)"
          % (total, len(groups), len(selected)))
    print("RESULT peer_s=%.4f" % total)


if __name__ == "__main__":
    main()
