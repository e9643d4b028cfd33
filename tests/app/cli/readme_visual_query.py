"""The README's visual-query script replayed by `lumora form` on the example workbook: the
table it adds holds the rows an equivalent hand-written query gives (the criterion's value
taken from the lookup), and the query's stored
SQL text is the builder's. Run by ctest as:
python3 readme_visual_query.py <path to lumora> <source folder>."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

import openpyxl

LUMORA = None
SOURCE = None

EXPECTED_SQL = ("SELECT \r\nП.Город AS Город,\r\nSUM(П.Сумма) AS Итого\nFROM \r\n"
                "[Продажи$] AS П,[Справочник$] AS С\r\nWHERE\r\nС.Регион = 'Центр'\r\nAND \r\n"
                "П.Город=С.Город\r\n"
                "GROUP BY \r\nП.Город\r\nORDER BY \r\nSUM(П.Сумма) DESC")


def readme_script():
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
        text = f.read()
    start = text.index("<!-- readme-visual-query-script -->")
    end = text.index("<!-- end-readme-visual-query-script -->")
    block = text[start:end].split("\n", 1)[1]
    return textwrap.dedent(block).strip() + "\n"


class ReadmeVisualQueryTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="lumora-readme-")
        self.book = os.path.join(self.dir, "report.xlsx")
        shutil.copy(os.path.join(SOURCE, "examples", "report.xlsx"), self.book)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def test_the_script_builds_the_query_and_outputs_its_rows(self):
        out = os.path.join(self.dir, "sales.xlsx")
        run = subprocess.run([LUMORA, "form", self.book, "--script", "-", "--output", out],
                             input=readme_script(), capture_output=True, text=True, timeout=120)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertNotIn("[Lumora]", run.stdout)  # no message shown

        by_hand = subprocess.run(
            [LUMORA, "sql", out, "SELECT Город, SUM(Сумма) AS Итого FROM [Продажи$] "
             "WHERE Город IN (SELECT Город FROM [Справочник$] WHERE Регион = 'Центр') "
             "GROUP BY Город ORDER BY 2 DESC",
             "--format", "json"], capture_output=True, text=True, timeout=60)
        self.assertEqual(by_hand.returncode, 0, by_hand.stderr)
        expected = [("Город", "Итого")] + [(r["Город"], r["Итого"]) for r in json.loads(by_hand.stdout)]
        self.assertGreater(len(expected), 2)  # a query that finds rows

        wb = openpyxl.load_workbook(out)
        report = wb["Отчёт"]
        rows = [tuple(c.value for c in row) for row in report["H1":"I%d" % len(expected)]]
        self.assertEqual(rows, expected)
        self.assertIsNone(report.cell(row=len(expected) + 1, column=8).value)

        config = wb["_Config_"]
        table_row = next(r for r in range(2, config.max_row + 1)
                         if config.cell(row=r, column=1).value == "Лум1")
        # A carriage return is stored as the escape "_x000D_" (XML readers would turn a bare
        # one into a line feed); openpyxl leaves the escape as it is.
        sql = config.cell(row=table_row, column=12 * 1 + 38 + 4).value.replace("_x000D_", "\r")
        self.assertEqual(sql, EXPECTED_SQL)


if __name__ == "__main__":
    LUMORA = sys.argv.pop(1)
    SOURCE = sys.argv.pop(1)
    unittest.main()
