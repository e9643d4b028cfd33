"""The peer of `lumora refresh` on the benchmark workbook: openpyxl loads it, sqlite3 runs the
two queries over the source rows, openpyxl writes the results and saves."""
import sqlite3
import sys
import time

import openpyxl


def main(path, out):
    start = time.perf_counter()
    wb = openpyxl.load_workbook(path)
    rows = wb["Источник"].iter_rows(values_only=True)
    header = next(rows)
    db = sqlite3.connect(":memory:")
    db.execute("CREATE TABLE src (%s)" % ", ".join('"%s"' % h for h in header))
    db.executemany("INSERT INTO src VALUES (%s)" % ", ".join("?" * len(header)), rows)
    targets = [("Итоги", 'SELECT "Ключ", COUNT(*) AS "Строк", SUM("Сумма") AS "Сумма", '
                         'MIN("Дата") AS "Первая" FROM src GROUP BY "Ключ" ORDER BY "Ключ"'),
               ("Копия", "SELECT * FROM src")]
    for sheet, sql in targets:
        ws = wb[sheet]
        cursor = db.execute(sql)
        ws.append([d[0] for d in cursor.description])
        for record in cursor:
            ws.append(record)
    wb.save(out)
    print("RESULT peer_seconds=%.3f" % (time.perf_counter() - start))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
