#!/usr/bin/python3
# Writes a workbook with openpyxl (an independent writer) for the loader's tests.
import datetime
import sys

import openpyxl
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.worksheet.datavalidation import DataValidation


def main(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Данные"
    ws["A1"] = "Имя"
    ws["B1"] = 42
    ws["C1"] = -0.125
    ws["D1"] = True
    ws["E1"] = datetime.datetime(2013, 12, 25, 18, 30)
    ws["F1"] = datetime.date(1999, 1, 2)
    ws["G1"] = "=B1*2"
    ws["A2"] = " leading and trailing "
    ws["B2"] = ""  # written as an inline text cell without text; openpyxl reads it as empty
    ws.merge_cells("A4:C5")
    dv = DataValidation(type="list", formula1='"red,green,blue"')
    ws.add_data_validation(dv)
    dv.add("B6:B8")
    ws.column_dimensions["B"].width = 25.5
    ws.auto_filter.ref = "A1:G2"
    hidden = wb.create_sheet("Hidden")
    hidden.sheet_state = "hidden"
    hidden["A1"] = 1
    config = wb.create_sheet("_Config_")
    config.sheet_state = "veryHidden"
    config["B3"] = "stored"
    wb.defined_names.append(DefinedName("Total", attr_text="'Данные'!$B$1:$C$1"))
    wb.defined_names.append(DefinedName("Rate", attr_text="0.5"))
    wb.save(path)


if __name__ == "__main__":
    main(sys.argv[1])
