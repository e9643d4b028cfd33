"""End-to-end tests of `lumora edit`: workbooks with interactive tables written by openpyxl,
edited by lumora as a user would, read back by openpyxl (cells and data validations).
Run by ctest as: python3 edit_end_to_end.py <path to lumora>."""
import datetime
import hashlib
import os
import shutil
import sys
import tempfile
import unittest

import openpyxl

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import end_to_end as e2e  # noqa: E402

CITIES = "SELECT DISTINCT Город FROM [Данные$] ORDER BY Город"


def interactive_book():
    """Data, a report sheet 'Лист 1' with an active area, a data menu and a table menu."""
    book = e2e.Book()
    report = book.wb["Отчёт"]
    report.title = "Лист 1"
    wb = book.wb
    e2e.add_name(wb, "Ввод", "'Лист 1'!$B$2")
    e2e.add_name(wb, "Меню", "'Лист 1'!$D$2:$D$3")
    e2e.add_name(wb, "Выбор", "'Лист 1'!$F$2")
    e2e.add_name(wb, "Города", "'Лист 1'!$H$1:$H$2")
    # 1: the city list, a data menu on "Меню".
    book.table(1, "Города", "Города", header=False)
    book.query(1, 1, CITIES)
    book.config.cell(2, 7, "меню")
    book.config.cell(2, 14, "Список")
    # 2: the sum for the city typed into "Ввод", written one column to its right.
    book.table(2, "Сумма", "", mode=1, header=False)
    book.config.cell(3, 9, 1)
    book.config.cell(3, 10, 0)
    book.query(2, 1, "SELECT SUM(Сумма) FROM [Данные$] WHERE Город = '{Ввод}'")
    book.config.cell(3, 6, "Ввод")
    book.config.cell(3, 14, "Сумма")
    # 3 and 4: offered by the table menu on "Выбор", written below the cell.
    for number, name, sql in ((3, "Число", "SELECT COUNT(*) AS Сделок FROM [Данные$]"),
                              (4, "Последняя", "SELECT MAX(Дата) AS Последняя FROM [Данные$]")):
        book.table(number, name, "", mode=1)
        book.config.cell(number + 1, 9, 0)
        book.config.cell(number + 1, 10, 2)
        book.config.cell(number + 1, 14, name)
        book.config.cell(number + 1, 15, "Выбор")
        book.query(number, 1, sql)
    hidden = wb.create_sheet("Скрыт")
    hidden.sheet_state = "hidden"
    locked = wb.create_sheet("Закрыт")
    locked.protection.sheet = True
    return book


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


class EditEndToEnd(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="lumora-edit-")
        self.path = os.path.join(self.dir, "book.xlsx")
        self.out = os.path.join(self.dir, "out.xlsx")
        interactive_book().save(self.path)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def edit(self, *args, check=True):
        return e2e.run("edit", self.path, *args, check=check)

    def validations(self, ws):
        return {str(dv.sqref): dv.formula1 for dv in ws.data_validations.dataValidation}

    def test_menus_and_active_area_as_a_user_meets_them(self):
        result = self.edit("--select", "Меню", "--set", "'Лист 1'!B2=Москва",
                           "--select", "'Лист 1'!F2", "--set", "Выбор=Последняя",
                           "--output", self.out)
        self.assertEqual(result.stdout,
                         "'Лист 1'!$D$2 offers 3 entries:\n  O'Brien\n  Москва\n  Тула\n"
                         "'Лист 1'!$F$2 offers 2 entries:\n  Число\n  Последняя\n")
        wb = openpyxl.load_workbook(self.out)
        ws = wb["Лист 1"]
        self.assertEqual([ws["H1"].value, ws["H2"].value, ws["H3"].value],
                         ["O'Brien", "Москва", "Тула"])
        self.assertEqual(ws["B2"].value, "Москва")
        self.assertEqual(ws["C2"].value, 15)
        self.assertEqual([ws["F4"].value, ws["F5"].value],
                         ["Последняя", datetime.datetime(2024, 4, 2)])
        self.assertEqual(self.validations(ws),
                         {"D2:D3": "Города", "F2": '"Число,Последняя"'})
        # The input file itself is untouched when --output is given.
        self.assertIsNone(openpyxl.load_workbook(self.path)["Лист 1"]["H1"].value)

    def test_actions_run_in_the_order_given_and_values_are_typed_input(self):
        self.edit("--set", "'Лист 1'!C9=первое", "--set", "'Лист 1'!C9=второе",
                  "--set", "'Лист 1'!A10:B10=12.5", "--set", "'Лист 1'!A11=25.12.2013",
                  "--set", "'Лист 1'!A12='007")
        ws = openpyxl.load_workbook(self.path)["Лист 1"]
        self.assertEqual(ws["C9"].value, "второе")
        self.assertEqual([ws["A10"].value, ws["B10"].value], [12.5, 12.5])
        self.assertEqual(ws["A11"].value, datetime.datetime(2013, 12, 25))
        self.assertEqual(ws["A12"].value, "007")
        self.edit("--set", "'Лист 1'!C9=второе", "--set", "'Лист 1'!C9=первое")
        self.assertEqual(openpyxl.load_workbook(self.path)["Лист 1"]["C9"].value, "первое")

    def test_bad_references_stop_with_status_2_and_leave_the_file(self):
        before = digest(self.path)
        cases = [
            (["--select", "Нет!A1"], "no sheet named Нет"),
            (["--select", "НетТакого"], "neither a cell reference nor a name"),
            (["--set", "_Config_!A1=x"], "very hidden"),
            (["--select", "Скрыт!A1"], "hidden"),
            (["--set", "Закрыт!A1=1"], "protected"),
            (["--set", "'Лист 1'!B2"], "REF=VALUE"),
            # A bad action after good ones: nothing of the good ones is saved either.
            (["--set", "'Лист 1'!B2=Тула", "--select", "Лист1!B2"], "no sheet named Лист1"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = self.edit(*args, check=False)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertEqual(digest(self.path), before)

    def test_a_failing_refresh_saves_nothing_unless_keep_partial(self):
        wb = openpyxl.load_workbook(self.path)
        wb["_Config_"].cell(3, e2e.block_column(1, 4), "SELECT * FROM [Нет$]")
        wb.save(self.path)
        before = digest(self.path)
        result = self.edit("--set", "Ввод=Тула", check=False)
        self.assertEqual(result.returncode, 1)
        self.assertIn("[Lumora - Сумма - ", result.stderr)
        self.assertEqual(digest(self.path), before)
        result = self.edit("--set", "Ввод=Тула", "--keep-partial", check=False)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(openpyxl.load_workbook(self.path)["Лист 1"]["B2"].value, "Тула")

    def test_help_explains_with_an_example(self):
        result = e2e.run("edit", "--help")
        self.assertIn("--select", result.stdout)
        self.assertIn("lumora edit report.xlsx --select", result.stdout)


if __name__ == "__main__":
    e2e.LUMORA = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
