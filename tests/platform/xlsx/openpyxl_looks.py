# Writes a workbook whose cells carry fonts, fills, borders, alignment, number formats and a
# row height, with openpyxl, for the test of how the loader's formats look.
import sys
from openpyxl import Workbook
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side

book = Workbook()
sheet = book.active
sheet.title = "Вид"
sheet["A1"] = 12.5
sheet["A1"].font = Font(name="Arial", size=14, bold=True, italic=True, color="FFC00000")
sheet["A1"].fill = PatternFill("solid", fgColor="FFFFFF00")
sheet["A1"].border = Border(bottom=Side(style="thick", color="FF0000FF"), left=Side(style="dashed"))
sheet["A1"].alignment = Alignment(horizontal="center", vertical="top", wrap_text=True)
sheet["A1"].number_format = "0.00%"
sheet["B2"] = "тема"
sheet["B2"].font = Font(color=None)
sheet["B2"].fill = PatternFill("solid", fgColor="FF4472C4")
sheet.row_dimensions[3].height = 30
sheet.row_dimensions[4].hidden = True
sheet.sheet_format.defaultRowHeight = 18
book.save(sys.argv[1])
