"""Writes the refresh benchmark's workbook: a 100,000 x 10 source sheet, a report sheet and a
_Config_ sheet with two tables: one groups the source into 1,000 rows, one copies it whole."""
import datetime
import sys

import openpyxl
from openpyxl.workbook.defined_name import DefinedName

ROWS = int(sys.argv[2]) if len(sys.argv) > 2 else 100_000


def add_name(wb, name, ref):
    dn = DefinedName(name, attr_text=ref)
    if hasattr(wb.defined_names, "append"):  # openpyxl 3.0
        wb.defined_names.append(dn)
    else:
        wb.defined_names[name] = dn


def main(path):
    wb = openpyxl.Workbook(write_only=True)
    source = wb.create_sheet("Источник")
    source.append(["Ключ", "Город", "Товар", "Менеджер", "Количество", "Цена", "Сумма",
                   "Дата", "Код", "Примечание"])
    cities = ["Москва", "Тверь", "Тула", "Казань", "Омск"]
    start = datetime.datetime(2024, 1, 1)
    for i in range(ROWS):
        q = 1 + i % 17
        price = 10 + i % 90
        source.append(["К%04d" % (i % 1000), cities[i % 5], "Товар %d" % (i % 40),
                       "Менеджер %d" % (i % 12), q, price, q * price,
                       start + datetime.timedelta(days=i % 365), i, "строка %d" % i])
    wb.create_sheet("Итоги")
    wb.create_sheet("Копия")
    config = wb.create_sheet("_Config_")
    config.sheet_state = "veryHidden"
    opts = "False;;;False;False;False;;True" + ";" * 22
    row1 = [None] * 62
    row2 = ["Итоги", "Итоги", True] + [None] * 59
    row2[50 + 3] = ("SELECT Ключ, COUNT(*) AS Строк, SUM(Сумма) AS Сумма, MIN(Дата) AS Первая "
                    "FROM [Источник$] GROUP BY Ключ ORDER BY Ключ")
    row2[50 + 10], row2[50 + 11] = True, opts
    row3 = ["Копия", "Копия", True] + [None] * 59
    row3[50 + 3] = "SELECT * FROM [Источник$]"
    row3[50 + 10], row3[50 + 11] = True, opts
    for row in (row1, row2, row3):
        config.append(row)
    add_name(wb, "Итоги", "'Итоги'!$A$1:$D$2")
    add_name(wb, "Копия", "'Копия'!$A$1:$J$2")
    wb.save(path)


if __name__ == "__main__":
    main(sys.argv[1])
