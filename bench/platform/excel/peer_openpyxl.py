"""The peer of object_model_bench: the same 1,000,000 cells in openpyxl's in-memory workbook."""
import datetime
import resource
import time

from openpyxl import Workbook

ROWS, COLUMNS = 100_000, 10
EPOCH = datetime.datetime(1899, 12, 30)


def value(row, column):
    kind = column % 3
    if kind == 0:
        return "Город %d" % (row * COLUMNS + column)
    if kind == 1:
        return row * 1.25 + column
    return EPOCH + datetime.timedelta(days=40000 + row % 3650)


def main():
    cells = ROWS * COLUMNS
    start = time.perf_counter()
    for r in range(ROWS):
        for c in range(COLUMNS):
            value(r, c)
    generation = time.perf_counter() - start

    ws = Workbook().active
    start = time.perf_counter()
    for r in range(ROWS):
        ws.append([value(r, c) for c in range(COLUMNS)])
    write = time.perf_counter() - start - generation

    start = time.perf_counter()
    texts = 0
    for row in ws.iter_rows(min_row=1, max_row=ROWS, max_col=COLUMNS):
        for cell in row:
            texts += isinstance(cell.value, str)
    read = time.perf_counter() - start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    print("openpyxl in memory, %d x %d mixed cells (texts %d)" % (ROWS, COLUMNS, texts))
    print("  write append            : %10.0f cells/s" % (cells / write))
    print("  read value              : %10.0f cells/s" % (cells / read))
    print("  peak RSS %.0f MB" % peak)
    print("RESULT peer_write_cells_per_s=%.0f peer_read_cells_per_s=%.0f" % (cells / write, cells / read))


if __name__ == "__main__":
    main()
