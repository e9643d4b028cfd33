#!/usr/bin/python3
# The openpyxl peer: load with read_only=True (every value read) and save with write_only=True,
# on the same benchmark workbook; prints cells per second.
#   peer_openpyxl.py load PATH | save PATH
import datetime
import resource
import sys
import time

import openpyxl
from openpyxl.cell import WriteOnlyCell

ROWS, COLUMNS = 100000, 10
EPOCH = datetime.datetime(1899, 12, 30)


def kind(column):
    return {0: "few", 8: "few", 1: "many", 9: "many", 6: "date", 7: "date"}.get(column, "number")


def value(row, column):
    k = kind(column)
    if k == "few":
        return "Категория %d" % ((row * 7 + column) % 20)
    if k == "many":
        return "Клиент %d-%d" % (row, column)
    if k == "date":
        return EPOCH + datetime.timedelta(days=40000 + (row + column) % 3650 + (row % 24) / 24.0)
    return row * 1.25 + column * 0.001


def load(path):
    start = time.perf_counter()
    wb = openpyxl.load_workbook(path, read_only=True)
    cells = 0
    for row in wb.worksheets[0].iter_rows(values_only=True):
        for v in row:
            if v is not None:
                cells += 1
    seconds = time.perf_counter() - start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
    print("RESULT openpyxl_load_seconds=%.3f openpyxl_load_cells_per_s=%.0f openpyxl_peak_bytes=%d cells=%d"
          % (seconds, cells / seconds, peak, cells))


def save(path):
    start = time.perf_counter()
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet()
    for r in range(ROWS):
        ws.append([value(r, c) for c in range(COLUMNS)])
    wb.save(path)
    seconds = time.perf_counter() - start
    print("RESULT openpyxl_save_seconds=%.3f openpyxl_save_cells_per_s=%.0f" % (seconds, ROWS * COLUMNS / seconds))


if __name__ == "__main__":
    {"load": load, "save": save}[sys.argv[1]](sys.argv[2])
