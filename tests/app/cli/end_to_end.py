"""End-to-end tests of the lumora command: workbooks written by openpyxl, refreshed by lumora,
read back by openpyxl. Run by ctest as: python3 end_to_end.py <path to lumora>."""
import csv
import datetime
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import openpyxl
from openpyxl.comments import Comment
from openpyxl.styles import Font
from openpyxl.workbook.defined_name import DefinedName

LUMORA = None


def block_column(query, cell):
    """Column of cell k of query q on the _Config_ sheet."""
    return 12 * query + 38 + cell


def options(output="", clear=False, attach=False, horizontal=False):
    flag = lambda b: "True" if b else "False"
    fields = ["False", "", output, flag(clear), flag(attach), flag(horizontal), "", "True"]
    return ";".join(fields + [""] * 22)


def add_name(wb, name, ref):
    dn = DefinedName(name, attr_text=ref)
    if hasattr(wb.defined_names, "append"):  # openpyxl 3.0
        wb.defined_names.append(dn)
    else:
        wb.defined_names[name] = dn


def defined_names(wb):
    names = wb.defined_names
    if hasattr(names, "definedName"):
        return {dn.name: dn.attr_text for dn in names.definedName}
    return {name: dn.attr_text for name, dn in names.items()}


class Book:
    """A report workbook as a user would have it: data, a report sheet and _Config_."""

    def __init__(self, config_name="_Config_"):
        self.wb = openpyxl.Workbook()
        report = self.wb.active
        report.title = "Отчёт"
        data = self.wb.create_sheet("Данные")
        data.append(["Город", "Сумма", "Дата"])
        rows = [("Москва", 10, datetime.datetime(2024, 1, 5)),
                ("Тула", 20, datetime.datetime(2024, 2, 1)),
                ("Москва", 5, datetime.datetime(2024, 3, 9)),
                ("O'Brien", 1, datetime.datetime(2024, 4, 2))]
        for row in rows:
            data.append(row)
        keep = self.wb.create_sheet("Прочее")
        keep["A1"] = "=SUM(Данные!B2:B5)"
        keep["A2"] = "жирный"
        keep["A2"].font = Font(bold=True, color="FF0000")
        keep["A2"].comment = Comment("не трогать", "автор")
        keep.column_dimensions["A"].width = 31
        self.config = self.wb.create_sheet(config_name)
        self.config.sheet_state = "veryHidden"
        self.wb.active = 0

    def table(self, number, name, address, mode=None, header=True, border=None, style=None,
              autofilter=False):
        row = number + 1
        self.config.cell(row, 1, name)
        self.config.cell(row, 2, address)
        self.config.cell(row, 3, header)
        self.config.cell(row, 4, autofilter)
        if mode is not None:
            self.config.cell(row, 8, mode)
        if border is not None:
            self.config.cell(row, 11, border)
        if style is not None:
            self.config.cell(row, 12, style)

    def query(self, table, number, sql, sources="", **opts):
        row = table + 1
        self.config.cell(row, block_column(number, 1), sources or None)
        self.config.cell(row, block_column(number, 4), sql)
        self.config.cell(row, block_column(number, 11), True)
        self.config.cell(row, block_column(number, 12), options(**opts))

    def save(self, path):
        self.wb.save(path)


def run(*args, check=True):
    result = subprocess.run([LUMORA, *args], capture_output=True, text=True, timeout=120)
    if check and result.returncode != 0:
        raise AssertionError("lumora %s failed (%d):\n%s" % (" ".join(args), result.returncode,
                                                             result.stderr))
    return result


class RefreshEndToEnd(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="lumora-e2e-")
        self.path = os.path.join(self.dir, "book.xlsx")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def values(self, ws, area):
        return [[c.value for c in row] for row in ws[area]]

    def test_placements_names_and_everything_else_untouched(self):
        book = Book()
        add_name(book.wb, "Итоги", "'Отчёт'!$A$1:$B$2")
        add_name(book.wb, "Рядом", "'Отчёт'!$E$1:$E$2")
        add_name(book.wb, "Строкой", "'Отчёт'!$A$10:$A$11")
        add_name(book.wb, "Постоянная", "0.5")
        by_city = "SELECT Город, SUM(Сумма) AS Итого FROM [Данные$] GROUP BY Город ORDER BY Город"
        book.table(1, "Итоги", "Итоги", border=True, style=7)
        book.query(1, 1, by_city)
        book.query(1, 2, "SELECT 'Всего', SUM(Сумма) FROM [Данные$]")
        book.table(2, "Рядом", "Рядом")
        book.query(2, 1, "SELECT Город FROM [Данные$] WHERE Сумма > 9 ORDER BY Сумма", attach=True)
        book.query(2, 2, "SELECT MIN(Дата) AS Первая FROM [Данные$]", attach=True)
        # Each table sets or clears its sheet's autofilter, so the last one on the sheet decides.
        book.table(3, "Строкой", "Строкой", autofilter=True)
        book.query(3, 1, by_city, horizontal=True)
        book.save(self.path)
        before = os.path.getmtime(self.path)

        out = os.path.join(self.dir, "out.xlsx")
        result = run("refresh", self.path, "--output", out)
        self.assertIn("refreshed 3 table(s)", result.stderr)
        self.assertEqual(os.path.getmtime(self.path), before)  # the input stays as it was

        wb = openpyxl.load_workbook(out)
        report = wb["Отчёт"]
        # Plain queries stack under one header; texts compare without regard to case.
        self.assertEqual(self.values(report, "A1:B5"), [
            ["Город", "Итого"], ["O'Brien", 1], ["Москва", 15], ["Тула", 20], ["Всего", 36]])
        # Attached: two blocks side by side, the date stays a date.
        self.assertEqual(self.values(report, "E1:F3"),
                         [["Город", "Первая"], ["Москва", datetime.datetime(2024, 1, 5)],
                          ["Тула", None]])
        # Horizontal: field names down the anchor column, one column per record.
        self.assertEqual(report["A10"].value, "Город")
        self.assertEqual(report["A11"].value, "Итого")
        self.assertEqual(self.values(report, "A10:D11"),
                         [["Город", "O'Brien", "Москва", "Тула"], ["Итого", 1, 15, 20]])
        names = defined_names(wb)
        self.assertEqual(names["Итоги"].replace("'", ""), "Отчёт!$A$1:$B$5")
        self.assertEqual(names["Рядом"].replace("'", ""), "Отчёт!$E$1:$F$3")
        self.assertEqual(names["Строкой"].replace("'", ""), "Отчёт!$A$10:$D$11")
        self.assertEqual(names["Постоянная"], "0.5")
        # Grid and autoformat on the first table, autofilter on the last.
        self.assertIsNotNone(report["A1"].border.top.style)
        self.assertTrue(report["A1"].font.b)
        self.assertEqual(report.auto_filter.ref, "A10:D11")
        # The configuration stays very hidden; the other sheet is as it was.
        self.assertEqual(wb["_Config_"].sheet_state, "veryHidden")
        keep = wb["Прочее"]
        self.assertEqual(keep["A1"].value, "=SUM(Данные!B2:B5)")
        self.assertTrue(keep["A2"].font.b)
        self.assertEqual(keep["A2"].comment.text, "не трогать")
        self.assertEqual(keep.column_dimensions["A"].width, 31)
        self.assertEqual(wb.sheetnames, ["Отчёт", "Данные", "Прочее", "_Config_"])

    def test_scratch_path_and_named_cells(self):
        book = Book()
        add_name(book.wb, "Копия", "'Отчёт'!$A$1:$B$5")
        add_name(book.wb, "Всего", "'Отчёт'!$D$1")
        add_name(book.wb, "Первый_город", "'Отчёт'!$D$2")
        report = book.wb["Отчёт"]
        for row in (["Город", "Сумма"], ["Тула", 1], ["Тула", 2], ["Орёл", 4]):
            report.append(row)
        book.table(1, "Копия", "Копия")
        book.query(1, 1, "SELECT Город, SUM(Сумма) AS Сумма FROM [Копия] "
                         "WHERE Город IS NOT NULL GROUP BY Город ORDER BY Город", sources="Копия")
        book.table(2, "Карточка", "", mode=2)
        book.query(2, 1, "SELECT SUM(Сумма) AS Всего, MIN(Город) AS [ Первый город ] "
                         "FROM [Данные$]")
        book.save(self.path)
        run("refresh", self.path)  # in place
        wb = openpyxl.load_workbook(self.path)
        report = wb["Отчёт"]
        self.assertEqual(self.values(report, "A1:B4"),
                         [["Город", "Сумма"], ["Орёл", 4], ["Тула", 3], [None, None]])
        self.assertEqual(report["D1"].value, 36)
        self.assertEqual(report["D2"].value, "O'Brien")  # Latin sorts before Cyrillic
        self.assertNotIn("_QueryTMP_", wb.sheetnames)

    def test_a_failing_table_leaves_the_file_as_it_was(self):
        book = Book()
        add_name(book.wb, "Итоги", "'Отчёт'!$A$1:$B$2")
        book.table(1, "Итоги", "Итоги")
        book.query(1, 1, "SELECT Нет FROM [Данные$]")
        book.save(self.path)
        with open(self.path, "rb") as f:
            original = f.read()
        result = run("refresh", self.path, check=False)
        self.assertEqual(result.returncode, 1)
        self.assertIn("[Lumora - Итоги - Запрос1] Error SQL", result.stderr)
        self.assertIn("not saved", result.stderr)
        with open(self.path, "rb") as f:
            self.assertEqual(f.read(), original)

    def test_bad_input_gives_clear_errors(self):
        with open(self.path, "w") as f:
            f.write("not a workbook")
        result = run("refresh", self.path, check=False)
        self.assertEqual(result.returncode, 2)
        self.assertIn(self.path, result.stderr)
        result = run("refresh", os.path.join(self.dir, "missing.xlsx"), check=False)
        self.assertEqual(result.returncode, 2)
        book = Book()
        book.table(1, "Одна", "Итоги")
        book.save(self.path)
        result = run("refresh", self.path, "--table", "Нет", check=False)
        self.assertEqual(result.returncode, 2)
        self.assertIn("no table named Нет", result.stderr)
        plain = openpyxl.Workbook()
        plain.save(self.path)
        result = run("refresh", self.path, check=False)
        self.assertEqual(result.returncode, 2)
        self.assertIn("Конфигурация для текущей книги не создана", result.stderr)

    def test_the_configuration_sheet_in_any_case_and_never_written(self):
        book = Book("_CONFIG_")
        add_name(book.wb, "Итоги", "'Отчёт'!$A$1:$B$2")
        book.table(1, "Итоги", "Итоги")
        book.query(1, 1, "SELECT Город FROM [Данные$] WHERE Сумма = 20")
        book.table(2, "Порча", "_config_$")
        book.query(2, 1, "SELECT Город FROM [Данные$]")
        book.save(self.path)
        self.assertIn("Итоги", run("tables", self.path).stdout)
        with open(self.path, "rb") as f:
            original = f.read()
        result = run("refresh", self.path, check=False)
        self.assertEqual(result.returncode, 1)
        self.assertIn("Лист <_config_> хранит конфигурацию: вывод таблицы Порча в него запрещён",
                      result.stderr)
        with open(self.path, "rb") as f:
            self.assertEqual(f.read(), original)
        out = os.path.join(self.dir, "out.xlsx")
        run("refresh", self.path, "--table", "итоги", "--output", out)
        wb = openpyxl.load_workbook(out)
        self.assertEqual(self.values(wb["Отчёт"], "A1:A2"), [["Город"], ["Тула"]])
        self.assertEqual(wb["_CONFIG_"]["B3"].value, "_config_$")
        self.assertEqual(wb["_CONFIG_"].sheet_state, "veryHidden")

    def test_the_largest_table_list_and_an_unknown_name(self):
        wb = openpyxl.Workbook()
        config = wb.create_sheet("_Config_")
        for row in range(2, 32771):  # one row more than a 16-bit table count holds
            config.cell(row, 1, "Т%d" % (row - 1))
        wb.save(self.path)
        result = run("refresh", self.path, "--table", "Нет", check=False)
        self.assertEqual(result.returncode, 2)
        self.assertIn("no table named Нет", result.stderr)


class ReadOnlyCommands(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="lumora-e2e-")
        cls.path = os.path.join(cls.dir, "book.xlsx")
        book = Book()
        book.table(1, "Итоги", "Итоги")
        book.query(1, 1, "SELECT Город, Сумма, Дата FROM [Данные$] ORDER BY Сумма")
        book.save(cls.path)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def test_preview_in_three_formats(self):
        table = run("preview", self.path, "--table", "итоги", "--query", "1").stdout
        self.assertEqual(table.splitlines()[0].split(" | ")[0].strip(), "Город")
        self.assertIn("2024-01-05", table)
        rows = list(csv.reader(io.StringIO(run("preview", self.path, "-t", "1", "-q", "Запрос1",
                                               "--format", "csv").stdout)))
        self.assertEqual(rows[0], ["Город", "Сумма", "Дата"])
        self.assertEqual(rows[1], ["O'Brien", "1", "2024-04-02"])
        data = json.loads(run("preview", self.path, "-t", "1", "-q", "1", "-f", "json").stdout)
        self.assertEqual(data[-1], {"Город": "Тула", "Сумма": 20, "Дата": "2024-02-01"})
        lines = run("preview", self.path, "-t", "1", "-q", "1", "-f", "jsonl", "--dates", "host")
        self.assertEqual(json.loads(lines.stdout.splitlines()[0])["Дата"], "02.04.2024")

    def test_sql_and_tables(self):
        out = run("sql", self.path, "SELECT COUNT(*) AS n FROM [Данные$] WHERE Город = 'москва'",
                  "--format", "csv").stdout
        self.assertEqual(out.splitlines(), ["n", "2"])
        bad = run("sql", self.path, "SELECT * FROM [Нет$]", check=False)
        self.assertEqual(bad.returncode, 1)
        self.assertIn("Нет", bad.stderr)
        listing = run("tables", self.path).stdout
        self.assertIn("Итоги", listing)
        self.assertIn("SELECT Город, Сумма, Дата", listing)

    def test_help_for_every_subcommand(self):
        for sub in ("refresh", "preview", "tables", "sql"):
            self.assertIn("Usage", run(sub, "--help").stdout)


class ScriptingContract(unittest.TestCase):
    """One exit-status contract, messages that say where, quiet and verbose, SQL from files
    and standard input, and output formats that scripts can parse."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="lumora-e2e-")
        cls.book = os.path.join(cls.dir, "book.xlsx")
        book = Book()
        data = book.wb["Данные"]
        data.append(["漢字", 7, datetime.datetime(2024, 5, 6, 10, 30)])
        data.append(["e\u0301😀", 1.5, None])
        add_name(book.wb, "Итоги", "'Отчёт'!$A$1:$B$2")
        add_name(book.wb, "Второй", "'Отчёт'!$E$1:$E$2")
        book.table(1, "Итоги", "Итоги")
        book.query(1, 1, "SELECT Город, Сумма FROM [Данные$] ORDER BY Сумма")
        book.table(2, "Второй", "Второй")
        book.query(2, 1, "SELECT Город FROM [Данные$]")
        book.save(cls.book)
        cls.failing = os.path.join(cls.dir, "failing.xlsx")
        book.table(3, "Сломанная", "Итоги")
        book.query(3, 1, "SELECT Город FROM [Данные$]")
        book.query(3, 2, "SELECT Нет FROM [Данные$]")
        book.table(4, "Без адреса", "")
        book.query(4, 1, "SELECT Город FROM [Данные$]")
        book.save(cls.failing)
        cls.plain = os.path.join(cls.dir, "plain.xlsx")
        openpyxl.Workbook().save(cls.plain)
        cls.junk = os.path.join(cls.dir, "junk.xlsx")
        with open(cls.junk, "w") as f:
            f.write("not a workbook")
        cls.empty = os.path.join(cls.dir, "empty.xlsx")
        Book().save(cls.empty)
        cls.sql_file = os.path.join(cls.dir, "q.sql")
        with open(cls.sql_file, "w") as f:
            f.write("SELECT COUNT(*) AS n\nFROM [Данные$]\n")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def out(self, name):
        return os.path.join(self.dir, name)

    def test_exit_statuses(self):
        missing = self.out("missing.xlsx")
        q = "SELECT 1 AS a FROM [Данные$]"
        cases = [
            # (arguments, status, text on stderr)
            (["--help"], 0, ""),
            (["frob", self.book], 2, "unknown subcommand frob"),
            (["refresh", self.book, "--bogus"], 2, "--bogus"),
            (["refresh", self.book, "--table", "9"], 2, "no table 9"),
            (["preview", self.book, "-t", "1", "-q", "17"], 2, "numbered 1 to 16"),
            (["sql", self.book], 2, "no SQL given"),
            (["sql", self.book, q, "--file", self.sql_file], 2, "not both"),
            (["sql", self.book, "--file", missing], 2, "no such file"),
            (["sql", self.book, "SELECT Нет FROM [Данные$]"], 1, "Нет"),
            (["refresh", self.failing, "-o", self.out("f.xlsx")], 1, "not saved"),
            (["preview", self.failing, "-t", "3", "-q", "2"], 1, "Error SQL"),
        ]
        for unusable, why in [(self.dir, "is a directory"), (missing, "no such file"),
                              (self.junk, "workbook")]:
            cases += [(["refresh", unusable], 2, why), (["tables", unusable], 2, why),
                      (["sql", unusable, q], 2, why),
                      (["preview", unusable, "-t", "1", "-q", "1"], 2, why)]
        for sub in (["refresh"], ["tables"], ["preview", "-t", "1", "-q", "1"]):
            cases.append(([sub[0], self.plain] + sub[1:], 2, "_Config_"))
        for args, status, text in cases:
            with self.subTest(args=args):
                result = run(*args, check=False)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(text, result.stderr)
                self.assertNotIn("Traceback", result.stderr)
        self.assertIn("Exit status: 0 success; 1", run("--help").stdout)

    def test_messages_say_where_and_counts_are_separate(self):
        result = run("refresh", self.failing, "-o", self.out("partial.xlsx"), "--keep-partial",
                     check=False)
        self.assertEqual(result.returncode, 1)
        self.assertIn('table 3 "Сломанная", query 2 "Запрос2", Query (_Config_!BN4): '
                      "[Lumora - Сломанная - Запрос2] Error SQL", result.stderr)
        self.assertIn('table 4 "Без адреса", Address (_Config_!B5): [Lumora] Ошибка вывода данных',
                      result.stderr)
        self.assertIn('refreshed 2 table(s), 2 failed (3 "Сломанная", 4 "Без адреса"); saved',
                      result.stderr)
        self.assertEqual(result.stdout, "")

    def test_quiet_verbose_and_each_table_once(self):
        target = self.out("once.xlsx")
        quiet = run("--quiet", "refresh", self.book, "-o", target)
        self.assertEqual(quiet.stderr, "")
        self.assertEqual(quiet.stdout, "")
        verbose = run("refresh", self.book, "-o", target, "-t", "1", "-t", "итоги", "-t", "1",
                      "--verbose")
        self.assertEqual(verbose.stderr.count('table 1 "Итоги" refreshed in'), 1)
        self.assertIn("refreshed 1 table(s); saved", verbose.stderr)
        failing = run("refresh", self.failing, "-o", self.out("q.xlsx"), "-Q", check=False)
        self.assertIn("Error SQL", failing.stderr)
        self.assertIn("not saved", failing.stderr)

    def test_no_tables_leaves_the_file_alone(self):
        before = os.stat(self.empty)
        result = run("refresh", self.empty)
        self.assertIn("no tables", result.stderr)
        after = os.stat(self.empty)
        self.assertEqual((after.st_mtime_ns, after.st_ino), (before.st_mtime_ns, before.st_ino))

    def test_sql_from_a_file_and_standard_input(self):
        self.assertEqual(run("sql", self.book, "--file", self.sql_file, "-f", "csv").stdout,
                         "n\n6\n")
        piped = subprocess.run([LUMORA, "sql", self.book, "-", "-f", "jsonl"], text=True,
                               input="SELECT Город FROM [Данные$] WHERE Сумма = 20",
                               capture_output=True, timeout=60)
        self.assertEqual(piped.returncode, 0, piped.stderr)
        self.assertEqual(piped.stdout, '{"Город": "Тула"}\n')
        preview = run("preview", self.book, "-t", "1", "-q", "1", "--sql", self.sql_file,
                      "-f", "csv")
        self.assertEqual(preview.stdout, "n\n6\n")

    def test_json_is_always_valid_and_dates_are_iso(self):
        sql = "SELECT Город, Сумма, Дата, 1E308*10 AS inf FROM [Данные$] ORDER BY Сумма"
        records = json.loads(run("sql", self.book, sql, "-f", "json").stdout)
        self.assertEqual(records[-1], {"Город": "Тула", "Сумма": 20, "Дата": "2024-02-01",
                                       "inf": None})
        self.assertEqual(records[3]["Дата"], "2024-05-06T10:30:00")
        lines = run("sql", self.book, sql, "-f", "jsonl", "--dates", "host").stdout.splitlines()
        self.assertEqual(len(lines), 6)
        self.assertEqual(json.loads(lines[3])["Дата"], "06.05.2024 10:30:00")
        empty = run("sql", self.book, "SELECT Город FROM [Данные$] WHERE 1 = 0", "-f", "json")
        self.assertEqual(json.loads(empty.stdout), [])

    def test_table_output_measures_wide_characters_and_aligns_numbers(self):
        table = run("sql", self.book, "SELECT Город, Сумма FROM [Данные$] ORDER BY Сумма").stdout
        lines = table.splitlines()
        bars = set()
        for line in lines[2:]:
            # Display columns before the separator: wide characters count two, marks none.
            left = line.split(" | ")[0]
            width = sum(2 if ord(c) >= 0x1100 and (0x2E80 <= ord(c) <= 0xFFEF or ord(c) >= 0x1F300)
                        else 0 if c == "\u0301" else 1 for c in left)
            bars.add(width)
        self.assertEqual(len(bars), 1, table)
        self.assertEqual(lines[0].split(" | ")[1], "Сумма")
        self.assertEqual(lines[2].split(" | ")[1], "    1", table)  # numbers to the right
        self.assertEqual(lines[-1].split(" | ")[1], "   20", table)

    def test_preview_says_when_it_cut_rows(self):
        path = self.out("long.xlsx")
        book = Book()
        for i in range(40):
            book.wb["Данные"].append(["Город%d" % i, i, None])
        book.table(1, "Все", "Все")
        book.query(1, 1, "SELECT Город FROM [Данные$]")
        book.save(path)
        result = run("preview", path, "-t", "Все", "-q", "1", "-f", "csv")
        self.assertEqual(len(result.stdout.splitlines()), 30)
        self.assertIn("showing the first 29 of 44 records", result.stderr)

    def test_tables_shows_the_options_that_change_a_query(self):
        path = self.out("options.xlsx")
        book = Book()
        book.table(1, "Итоги", "Итоги", mode=0, autofilter=True)
        book.query(1, 1, "SELECT 1", output="Журнал$", clear=True, attach=True)
        book.config.cell(2, block_column(2, 4), "SELECT 2")
        book.config.cell(2, block_column(2, 2), "Второй")
        book.config.cell(2, block_column(2, 12), "True;10;;False;False;True;Склад;False")
        book.save(path)
        listing = run("tables", path).stdout
        self.assertIn("-> Журнал$ (cleared), attached to the right", listing)
        self.assertIn("[inactive] Второй on connection Склад, horizontal, distinct, top 10",
                      listing)
        data = json.loads(run("tables", path, "--format", "json").stdout)
        first, second = data["tables"][0]["queries"]
        self.assertEqual((first["destination"], first["clear"], first["attach"],
                          first["first_row_names"], first["connection"]),
                         ("Журнал$", True, True, True, None))
        self.assertEqual((second["name"], second["active"], second["connection"], second["top"],
                          second["distinct"], second["horizontal"]),
                         ("Второй", False, "Склад", "10", True, True))
        self.assertTrue(data["tables"][0]["autofilter"])


if __name__ == "__main__":
    LUMORA = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
