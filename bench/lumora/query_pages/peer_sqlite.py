"""Peer of query_pages_bench: the same rows in an in-memory SQLite database (Python's
sqlite3), loaded once; then the work the query pages ask of their data source: the header
of each of the three tables (field lists) and the distinct values of the 1,000-value text
field, fetched whole. Prints median and worst over 20 runs."""
import sqlite3
import statistics
import time

ROWS = 100000
CITIES = ["Москва", "Тверь", "Тула", "Казань", "Омск"]


def load():
    db = sqlite3.connect(":memory:")
    db.execute('create table "Данные" (Ключ, Город, Товар, Менеджер, Количество, Цена, Сумма, '
               'Код, Отдел, Примечание)')
    db.executemany('insert into "Данные" values (?,?,?,?,?,?,?,?,?,?)',
                   (("К%d" % (i % 1000), CITIES[i % 5], "Товар %d" % (i % 40), "М%d" % (i % 30),
                     1 + i % 17, 10 + i % 90, (1 + i % 17) * (10 + i % 90), i, "О%d" % (i % 7), "п")
                    for i in range(ROWS)))
    db.execute('create table "Клиенты" (Ключ, Имя, Город, Телефон, Скидка)')
    db.executemany('insert into "Клиенты" values (?,?,?,?,?)',
                   (("К%d" % i, "Клиент %d" % i, CITIES[i % 5], "8-900-%d" % i, i % 10)
                    for i in range(1000)))
    db.execute('create table "Товары" (Товар, Цена, Группа, Код)')
    db.executemany('insert into "Товары" values (?,?,?,?)',
                   (("Товар %d" % i, 10 + i, "Г%d" % (i % 4), i) for i in range(40)))
    db.commit()
    return db


def measure(what, action, runs=20):
    action()
    ms = []
    for _ in range(runs):
        t0 = time.perf_counter()
        action()
        ms.append((time.perf_counter() - t0) * 1000)
    print("%-34s %9s %6.2f ms %6.2f ms %5d" % (what, "", statistics.median(ms), max(ms), runs))
    # The distinct query of the peer runs with SQLite's binary collation; the workbook
    # provider compares text without regard to case (a Unicode collation), as the host does.


def main():
    t0 = time.perf_counter()
    db = load()
    print("loaded in %.0f ms" % ((time.perf_counter() - t0) * 1000))

    def headers():
        for table in ("Данные", "Клиенты", "Товары"):
            cur = db.execute('select * from "%s" limit 1' % table)
            [d[0] for d in cur.description]
            cur.fetchall()

    def distinct():
        values = db.execute('select distinct Ключ from "Данные"').fetchall()
        assert len(values) == 1000

    measure("field lists (3 headers)", headers)
    measure("distinct values (1,000)", distinct)


main()
