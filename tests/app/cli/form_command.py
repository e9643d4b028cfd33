"""End-to-end tests of `lumora form`: workbooks written by openpyxl, configured by scripts
replayed on the headless configuration form, read back by openpyxl. Run by ctest as:
python3 form_command.py <path to lumora>."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import openpyxl

LUMORA = None


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def block_column(query, cell):
    """Column of cell k of query q on the _Config_ sheet."""
    return 12 * query + 38 + cell


class FormCommandTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="lumora-form-")
        self.book = os.path.join(self.dir, "book.xlsx")
        wb = openpyxl.Workbook()
        data = wb.active
        data.title = "Данные"
        for row in [("Город", "Сумма"), ("Москва", 10), ("Тула", 20)]:
            data.append(row)
        wb.create_sheet("Отчёт")
        wb.save(self.book)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def run_form(self, script, *args):
        return subprocess.run([LUMORA, "form", self.book, "--script", "-", *args],
                              input=script, capture_output=True, text=True, timeout=60)

    def config(self, path=None):
        wb = openpyxl.load_workbook(path or self.book)
        return wb, wb["_Config_"]

    def test_script_adds_a_table_builds_its_query_and_outputs_it(self):
        script = "\n".join([
            "# a two-row selection becomes the new table's output range",
            "select Отчёт!A1:B3",
            "click CommandButtonAddTable",
            "tab MultiPageMain Запросы",
            "tab MultiPageConfig Настройки",
            "click CheckBoxQueryHeader",
            "tab MultiPageConfig Запрос",
            "click CheckBoxManualQuery",
            "type TextBoxQuery SELECT Город, Сумма FROM [Данные$] ORDER BY Сумма DESC",
            "click CommandButtonTableRefresh",
        ])
        result = self.run_form(script)
        self.assertEqual(result.returncode, 0, result.stderr + result.stdout)
        wb, config = self.config()
        self.assertEqual(config.sheet_state, "veryHidden")
        self.assertEqual(config.cell(2, 1).value, "Лум1")
        self.assertEqual(config.cell(2, 2).value, "Лум1")
        self.assertTrue(config.cell(2, block_column(1, 3)).value)
        self.assertIn("ORDER BY", config.cell(2, block_column(1, 4)).value)
        report = wb["Отчёт"]
        self.assertEqual([report.cell(r, 1).value for r in (1, 2, 3)], ["Город", "Тула", "Москва"])

    def test_messages_are_printed_and_dump_shows_the_state(self):
        wb = openpyxl.load_workbook(self.book)
        config = wb.create_sheet("_Config_")
        config.sheet_state = "veryHidden"
        config.cell(2, 1, "Интерактивная")
        config.cell(2, 8, 1)
        wb.save(self.book)
        result = self.run_form("click CommandButtonTableRefresh\n", "--dump")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("[Lumora] Таблица может быть выведена только интерактивно", result.stdout)
        self.assertIn('ListBox ListBoxTables caption="" tip="Список Lumora"', result.stdout)
        self.assertIn('rows=["Интерактивная"] listindex=0 selected=[0]', result.stdout)
        self.assertRegex(result.stdout, r"OptionButton OptionButtonTableModeOutput2 .* value=True")

    def test_failures_keep_the_workbook_unchanged(self):
        before = read_bytes(self.book)
        cases = [
            ("a control that is not there", "click NoSuchButton\n", 1),
            ("a disabled button", "click CommandButtonDelTable\n", 1),
            ("an unknown verb", "press CommandButtonAddTable\n", 2),
            ("a missing argument", "choose ListBoxTables\n", 2),
            ("a bad selection", "select Нет!A1\n", 2),
        ]
        for what, script, status in cases:
            with self.subTest(what):
                result = self.run_form(script)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn("lumora:", result.stderr)
                self.assertEqual(read_bytes(self.book), before)

    def test_connection_builder_and_name_dialog_answers_come_from_the_script(self):
        out = os.path.join(self.dir, "out.xlsx")
        script = "\n".join([
            "click CommandButtonAddTable",
            "tab MultiPageMain Конфигурация",
            "tab MultiPageConfigSettings Источники данных",
            "connection DSN=склад;UID=reader",
            "click CommandButtonConAdd",
            "connection-cancel",
            "click CommandButtonConAdd",
            "tab MultiPageMain Запросы",
            "names add Итоги =Отчёт!$A$1:$B$9",
            "names ok",
            "click CommandButtonNameAdd",
            "tab MultiPageMain Таблица",
            "tab MultiPageTableParameters Обновление данных",
            "tick ListBoxTableActiveRanges Итоги",
        ])
        result = self.run_form(script, "--output", out)
        self.assertEqual(result.returncode, 0, result.stderr + result.stdout)
        wb, config = self.config(out)
        self.assertEqual(config.cell(1, 3).value, "Источник1^DSN=склад;UID=reader")
        self.assertEqual(config.cell(2, 6).value, "Итоги")
        self.assertIn("Итоги", wb.defined_names)

    def test_criterion_from_the_value_lookup_and_the_printed_preview(self):
        wb = openpyxl.load_workbook(self.book)
        wb["Данные"].append(("O'Brien", 30))
        config = wb.create_sheet("_Config_")
        config.sheet_state = "veryHidden"
        for column, value in enumerate(["Т", "Итоги", True, False, 1, "", "", 0], start=1):
            config.cell(2, column, value)
        config.cell(2, block_column(1, 1), "[Данные$],Д")
        config.cell(2, block_column(1, 6), "Д.Город,Город;Д.Сумма,Сумма")
        config.cell(2, block_column(1, 11), True)
        config.cell(2, block_column(1, 12), ";;;;;;;True")
        wb.save(self.book)
        script = "\n".join([
            "tab MultiPageMain Запросы",
            "tab MultiPageConfig Условия",
            "choose ComboBoxCriteriaField Д.Город",
            "click CommandButtonCriteriaGetValues",
            "show ComboBoxCriteriaValue",
            "choose ComboBoxCriteriaValue 'O''Brien'",
            "click CommandButtonCriteriaAdd",
            "show ListBoxCriteria",
            "click CommandButtonQueryExecute",
        ])
        result = self.run_form(script)
        self.assertEqual(result.returncode, 0, result.stderr + result.stdout)
        self.assertIn("ComboBoxCriteriaValue: 'Москва'\n  'Москва'\n  'Тула'\n  'O''Brien'\n",
                      result.stdout)
        self.assertIn("ListBoxCriteria: Д.Город = 'O''Brien'\n  Д.Город = 'O''Brien'\n",
                      result.stdout)
        self.assertIn("[Результат запроса (первые 30 записей)]\nГород\tСумма\nO'Brien\t30\n",
                      result.stdout)
        _, config = self.config()
        self.assertEqual(config.cell(2, block_column(1, 5)).value, "Д.Город = 'O''Brien'")

    def test_a_preview_that_fails_prints_its_message_and_saves_nothing(self):
        wb = openpyxl.load_workbook(self.book)
        config = wb.create_sheet("_Config_")
        config.sheet_state = "veryHidden"
        for column, value in enumerate(["Т", "Итоги", True, False, 1, "", "", 0], start=1):
            config.cell(2, column, value)
        config.cell(2, block_column(1, 3), True)
        config.cell(2, block_column(1, 4), "SELECT Нет FROM [Данные$]")
        config.cell(2, block_column(1, 12), ";;;;;;;True")
        wb.save(self.book)
        before = read_bytes(self.book)
        # Bytes, so that no carriage return is translated on the way.
        result = subprocess.run([LUMORA, "form", self.book, "--script", "-"],
                                input="tab MultiPageMain Запросы\nclick CommandButtonQueryExecute\n"
                                .encode(), capture_output=True, timeout=60)
        stdout = result.stdout.decode()
        self.assertEqual(result.returncode, 1, result.stderr.decode() + stdout)
        self.assertIn("[Lumora - Т - Запрос1] Error SQL\n\n", stdout)
        self.assertIn("\n\nSELECT Нет FROM [Данные$]\n", stdout)
        self.assertNotIn("\r", stdout)
        self.assertNotIn("[Результат запроса", stdout)
        self.assertEqual(read_bytes(self.book), before)

    def test_help_documents_the_script(self):
        result = subprocess.run([LUMORA, "form", "--help"], capture_output=True, text=True,
                                timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        for verb in ("click CONTROL", "show CONTROL", "choose CONTROL", "CommandButtonCriteriaGetValues",
                     "CommandButtonQueryExecute"):
            self.assertIn(verb, result.stdout)


if __name__ == "__main__":
    LUMORA = sys.argv.pop(1)
    unittest.main()
