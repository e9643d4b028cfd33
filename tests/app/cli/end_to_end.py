"""End-to-end tests of the lumora command: workbooks written by openpyxl, refreshed by lumora,
read back by openpyxl. Run by ctest as: python3 end_to_end.py <path to lumora>."""
import csv
import datetime
import fcntl
import io
import json
import os
import resource
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import unittest

import openpyxl
from openpyxl.comments import Comment
from openpyxl.styles import Font
from openpyxl.workbook.defined_name import DefinedName

LUMORA = None
# Set by the sanitizer build (scripts/test --sanitize): lumora then runs with AddressSanitizer,
# whose shadow memory takes more address space than any limit a test could set.
SANITIZED = os.environ.get("LUMORA_SANITIZED") == "1"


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


class WorkbookTest(unittest.TestCase):
    """A test with a folder of its own and a workbook path in it."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="lumora-e2e-")
        self.path = os.path.join(self.dir, "book.xlsx")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)


class RefreshEndToEnd(WorkbookTest):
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

    def test_refresh_replaces_only_what_it_may(self):
        book = Book()
        add_name(book.wb, "Итоги", "'Отчёт'!$A$1:$B$2")
        book.table(1, "Итоги", "Итоги")
        book.query(1, 1, "SELECT Город FROM [Данные$] ORDER BY Город")
        real = os.path.join(self.dir, "real.xlsx")
        book.save(real)
        os.symlink("real.xlsx", self.path)
        lock = os.path.join(self.dir, ".~lock.real.xlsx#")
        with open(real, "rb") as f:
            original = f.read()
        out = os.path.join(self.dir, "out.xlsx")

        def refused(expected, *extra):
            result = run("refresh", self.path, *extra, check=False)
            self.assertEqual(result.returncode, 2, result.stderr)
            self.assertIn(expected, result.stderr)
            with open(real, "rb") as f:
                self.assertEqual(f.read(), original)

        # Read-only: refused, unless the result goes elsewhere.
        os.chmod(real, 0o444)
        refused("cannot save %s: the file is read-only; save the result elsewhere with --output"
                % self.path)
        run("refresh", self.path, "--output", out)
        self.assertEqual(openpyxl.load_workbook(out)["Отчёт"]["A2"].value, "O'Brien")
        os.chmod(real, 0o640)
        # Open in LibreOffice (its lock file beside the file): left alone.
        lo_lock = ",jdoe,desk,13.12.2026 12:46,file:///home/jdoe/.config/libreoffice/4;"
        with open(lock, "w") as f:
            f.write(lo_lock)
        refused("the file is open in LibreOffice (locked by jdoe on desk since 13.12.2026 12:46)")
        with open(lock) as f:
            self.assertEqual(f.read(), lo_lock)
        os.remove(lock)
        # Being refreshed by another lumora: the second refresh does not overwrite its work.
        with open(lock, "w") as holder:
            holder.write("Lumora (pid 1),root,host,13.12.2026 12:46,lumora;")
            holder.flush()
            fcntl.flock(holder, fcntl.LOCK_EX)
            refused("another Lumora process is working on the file")
        # Free: saved through the link into its target, the link kept, nothing left behind.
        result = run("refresh", self.path)
        self.assertIn("refreshed 1 table(s)", result.stderr)
        self.assertTrue(os.path.islink(self.path))
        self.assertEqual(oct(os.stat(real).st_mode & 0o777), oct(0o640))
        self.assertEqual(openpyxl.load_workbook(real)["Отчёт"]["A2"].value, "O'Brien")
        self.assertEqual(sorted(os.listdir(self.dir)), ["book.xlsx", "out.xlsx", "real.xlsx"])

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

    def test_a_destination_name_that_cannot_be_used_says_why(self):
        path = self.out("ref.xlsx")
        book = Book()
        add_name(book.wb, "Пропала", "'Удалённый'!$A$1:$B$5")
        add_name(book.wb, "Битая", "'Отчёт'!#REF!")
        for number, name in ((1, "Пропала"), (2, "Битая")):
            book.table(number, name, name)
            book.query(number, 1, "SELECT Город FROM [Данные$]")
        book.save(path)
        result = run("refresh", path, check=False)
        self.assertEqual(result.returncode, 1)
        self.assertIn("Имя <Пропала> не найдено\n  the name Пропала refers to no range of an "
                      "existing sheet (='Удалённый'!$A$1:$B$5)", result.stderr)
        self.assertIn("Имя <Битая> не найдено\n  the name Битая refers to #REF! (='Отчёт'!#REF!)",
                      result.stderr)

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


class Check(WorkbookTest):
    """lumora check finds each problem on a small workbook and writes nothing."""

    def test_a_clean_configuration(self):
        book = Book()
        add_name(book.wb, "Итоги", "'Отчёт'!$A$1:$B$5")
        add_name(book.wb, "Ввод", "'Отчёт'!$H$1")
        book.table(1, "Итоги", "Итоги")
        book.query(1, 1, "SELECT Город FROM [Данные$] WHERE Город <> '{Ввод}'")
        book.save(self.path)
        result = run("check", self.path)
        self.assertEqual(result.stdout, "")
        self.assertIn("no problems found", result.stderr)

    def test_each_problem_is_found_and_nothing_is_written(self):
        book = Book()
        add_name(book.wb, "Итоги", "'Отчёт'!$A$1:$B$5")
        add_name(book.wb, "Строка", "'Отчёт'!$D$1:$E$1")
        add_name(book.wb, "Ввод", "'Отчёт'!$H$1")
        c = book.config
        book.table(1, "Итоги", "Итоги")
        book.query(1, 1, "SELECT Город FROM [Данные$] WHERE Город = '{Нет}'")
        book.query(1, 2, "SELECT Нет FROM [Данные$]")
        book.query(1, 3, "SELECT Город FROM [Нету$]")
        book.query(1, 4, "SELECT FROM")
        book.query(1, 5, "SELECT 1", output="Журнал$")
        book.query(1, 6, "SELECT Город FROM [Данные$]")
        c.cell(2, block_column(6, 12), "False;;;False;False;False;Склад;True")
        book.table(2, "ИТОГИ", "Строка")
        book.query(2, 1, "ОШИБКА: не выбраны источники")
        book.table(3, "Пустая", "")
        book.table(4, "Потерянная", "Пропало")
        book.table(5, "Весь лист", "Отчёт$")
        book.table(6, "Порча", "_config_$")
        book.table(7, "Меню", "Итоги")
        c.cell(8, 6, "Ввод;Нету")
        c.cell(8, 7, "Меню1")
        c.cell(8, 15, "Ввод")
        book.table(8, "Меню2", "")
        c.cell(9, 8, 1)
        c.cell(9, 15, "Ввод")
        c.cell(9, 14, "Общая")
        c.cell(8, 14, "Общая")
        book.save(self.path)
        before = os.stat(self.path)
        result = run("check", self.path, check=False)
        self.assertEqual(result.returncode, 1)
        expected = [
            'table 1 "Итоги", query 1 "Запрос1", Query (_Config_!BB2): the macro parameter '
            "{Нет} names no workbook name",
            'table 1 "Итоги", query 2 "Запрос2", Query (_Config_!BN2): the query does not '
            "prepare: Unknown field 'Нет'",
            "query 3 \"Запрос3\", Query (_Config_!BZ2): the query does not prepare: Unknown "
            "table 'Нету$'",
            'query 4 "Запрос4", Query (_Config_!CL2): the query does not prepare: Syntax error',
            'query 5 "Запрос5", QueryOutput (_Config_!DF2): no sheet Журнал',
            'query 6 "Запрос6", QuerySource (_Config_!DR2): the connection Склад is not in the '
            "connection list",
            'table 2 "ИТОГИ", TableName (_Config_!A3): the same name as table 1',
            'table 2 "ИТОГИ", Address (_Config_!B3): the name Строка covers a single row',
            'table 2 "ИТОГИ", query 1 "Запрос1", Query (_Config_!BB3): the SQL builder\'s error '
            "text",
            'table 3 "Пустая", Address (_Config_!B4): no destination',
            'table 4 "Потерянная", Address (_Config_!B5): no workbook name Пропало',
            'table 6 "Порча", Address (_Config_!B7): the configuration sheet is no destination',
            'table 7 "Меню", TableActiveRanges (_Config_!F8): the active area Нету is no '
            "workbook name",
            'table 7 "Меню", TableActiveMenu (_Config_!G8): the active menu Меню1 is no '
            "workbook name",
            'table 7 "Меню", Address (_Config_!B8): the table is a data menu, whose entries '
            "come from a single column, but its output name Итоги covers 2 columns",
            'table 8 "Меню2", TableOutputHShift (_Config_!I9): interactive output with both '
            "offsets 0",
            'table 8 "Меню2", TableCaption (_Config_!N9): table 7 has the same caption "Общая"',
            'destination: table 5 "Весь лист" writes where table 1 "Итоги" writes',
            'destination: table 7 "Меню" writes where table 1 "Итоги" writes',
            'destination: table 7 "Меню" writes where table 5 "Весь лист" writes',
        ]
        for text in expected:
            with self.subTest(text=text):
                self.assertIn(text, result.stdout)
        self.assertEqual(len(result.stdout.splitlines()), len(expected), result.stdout)
        problems = json.loads(run("check", self.path, "--format", "json", check=False).stdout)
        self.assertEqual(len(problems), len(expected))
        self.assertEqual((problems[0]["table"], problems[0]["query"], problems[0]["setting"]),
                         (1, 1, "Query (_Config_!BB2)"))
        after = os.stat(self.path)
        self.assertEqual((after.st_mtime_ns, after.st_size), (before.st_mtime_ns, before.st_size))

    def test_connections_that_do_not_open(self):
        book = Book()
        add_name(book.wb, "Итоги", "'Отчёт'!$A$1:$B$5")
        book.config["C1"] = "Архив^Driver={No Such Driver};Database=x"
        book.table(1, "Итоги", "Итоги")
        book.query(1, 1, "SELECT 1")
        book.config.cell(2, block_column(1, 12), "False;;;False;False;False;Архив;False")
        book.save(self.path)
        self.assertEqual(run("check", self.path).returncode, 0)
        result = run("check", self.path, "--connect", check=False)
        self.assertEqual(result.returncode, 1)
        self.assertIn('QuerySource (_Config_!BJ2): the connection Архив does not open',
                      result.stdout)


class CheckPrepares(WorkbookTest):
    """check prepares every query on its own connection without running it: the workbook's
    queries always, those on a connection of the list (a real SQLite database through its
    ODBC driver) with --connect; and a data menu must be fed a single column."""

    def test_queries_prepare_where_they_run(self):
        db_path = os.path.join(self.dir, "store.db")
        db = sqlite3.connect(db_path)
        db.execute("CREATE TABLE goods (name TEXT, price REAL)")
        db.execute("INSERT INTO goods VALUES ('чай', 10)")
        db.commit()
        db.close()
        book = Book()
        add_name(book.wb, "Меню", "'Отчёт'!$A$1:$A$9")
        add_name(book.wb, "Выбор", "'Отчёт'!$H$1")
        book.config["C1"] = "Склад^Driver=SQLite3;Database=" + db_path
        book.table(1, "Меню", "Меню")
        book.config.cell(2, 7, "Выбор")
        store = "False;;;False;False;False;Склад;False"
        cases = [  # (query, source, SQL, the problem, or None when it prepares)
            (1, "", "SELECT Город FROM [Данные$]", None),
            (2, "", "SELECT Город, Сумма FROM [Данные$]",
             "the table is a data menu, whose entries come from a single column, but the "
             "query returns 2 columns"),
            (3, store, "SELECT name FROM goods", None),
            (4, store, "SELECT missing FROM goods", "the query does not prepare: The driver "
             "refused the query: [SQLite]no such column: missing"),
            (5, store, "SELECT name FROM nowhere", "no such table: nowhere"),
            (6, store, "SELECT name FROM goods WHERE", "[SQLite]incomplete input"),
            (7, store, "SELECT name, price FROM goods", "but the query returns 2 columns"),
        ]
        for number, source, sql, _ in cases:
            book.query(1, number, sql)
            if source:
                book.config.cell(2, block_column(number, 12), source)
        book.save(self.path)
        # The connection's queries wait for --connect.
        plain = run("check", self.path, check=False)
        self.assertEqual(plain.returncode, 1)
        self.assertEqual(len(plain.stdout.splitlines()), 1, plain.stdout)
        self.assertIn('query 2 "Запрос2", Query (_Config_!BN2): ' + cases[1][3], plain.stdout)
        result = run("check", self.path, "--connect", check=False)
        self.assertEqual(result.returncode, 1)
        lines = result.stdout.splitlines()
        for number, _, sql, problem in cases:
            with self.subTest(sql=sql):
                mine = [line for line in lines if 'query %d "' % number in line]
                if problem is None:
                    self.assertEqual(mine, [])
                else:
                    self.assertEqual(len(mine), 1, result.stdout)
                    self.assertIn(problem, mine[0])
        # Nothing ran: the database is as it was, and the workbook was not written.
        self.assertEqual(sqlite3.connect(db_path).execute("SELECT COUNT(*) FROM goods")
                         .fetchone()[0], 1)


class SqlStreams(WorkbookTest):
    """sql writes CSV and JSON lines as the records come and preview counts the records it
    does not show as they come: a million records go through within a memory limit that an
    aligned table of the same result does not fit in, and that says so in the user's
    words."""

    @unittest.skipIf(SANITIZED, "no address-space limit holds under AddressSanitizer")
    def test_a_million_records_within_a_small_memory_limit(self):
        wb = openpyxl.Workbook()
        for title in ("A", "B"):
            ws = wb.create_sheet(title)
            ws.append(("N", "T"))
            for i in range(1, 1001):
                ws.append((i, "строка %d" % i))
        del wb["Sheet"]
        wb.save(self.path)
        sql = "SELECT a.N, a.T, b.T AS T2 FROM [A$] AS a, [B$] AS b"

        def limited():
            resource.setrlimit(resource.RLIMIT_AS, (300 << 20, 300 << 20))

        def lumora(*args):
            return subprocess.run([LUMORA, *args], capture_output=True, preexec_fn=limited,
                                  timeout=120)

        for fmt in ("csv", "jsonl"):
            with self.subTest(format=fmt):
                result = lumora("sql", self.path, sql, "--format", fmt)
                self.assertEqual(result.returncode, 0, result.stderr)
                out = result.stdout.decode()
                self.assertEqual(out.count("\n"), 1000000 + (fmt == "csv"))
                last = out[out.rstrip("\n").rfind("\n") + 1:].rstrip("\n")
                self.assertEqual(last, "1000,строка 1000,строка 1000" if fmt == "csv" else
                                 '{"N": 1000, "T": "строка 1000", "T2": "строка 1000"}')
        # preview shows 29 of the million and counts the rest as the cursor moves.
        config = wb.create_sheet("_Config_")
        config.sheet_state = "veryHidden"
        config.cell(2, 1, "Все")
        config.cell(2, 2, "A$")
        config.cell(2, block_column(1, 4), sql)
        config.cell(2, block_column(1, 11), True)
        config.cell(2, block_column(1, 12), options())
        wb.save(self.path)
        preview = lumora("preview", self.path, "-t", "1", "-q", "1", "-f", "csv")
        self.assertEqual(preview.returncode, 0, preview.stderr)
        self.assertEqual(len(preview.stdout.decode().splitlines()), 30)
        self.assertIn("showing the first 29 of 1000000 records", preview.stderr.decode())
        table = lumora("sql", self.path, sql)
        self.assertEqual(table.returncode, 1)
        self.assertIn("there is not enough memory to hold the result for an aligned table; "
                      "--format csv, json or jsonl write the records as they come",
                      table.stderr.decode())
        self.assertNotIn("bad_alloc", table.stderr.decode())


class DryRun(WorkbookTest):
    """refresh --dry-run says what a real refresh then writes, and writes nothing."""

    def test_the_report_matches_the_real_refresh(self):
        book = Book()
        add_name(book.wb, "Итоги", "'Отчёт'!$A$1:$B$2")
        add_name(book.wb, "Своё", "'Отчёт'!$H$1:$I$2")
        add_name(book.wb, "Ячейка", "'Отчёт'!$K$1")
        report = book.wb["Отчёт"]
        report["A1"] = "в старом блоке"
        report["A4"] = "=1+2"
        report["E9"] = "в стороне"
        by_city = "SELECT Город, SUM(Сумма) AS Итого FROM [Данные$] GROUP BY Город ORDER BY Город"
        book.table(1, "Итоги", "Итоги")
        book.query(1, 1, by_city)
        book.query(1, 2, "SELECT Город FROM [Данные$]", attach=True)
        book.query(1, 3, by_city, output="Своё", clear=True)
        book.table(2, "Карточка", "", mode=2)
        book.query(2, 1, "SELECT COUNT(*) AS Ячейка FROM [Данные$]")
        book.save(self.path)
        with open(self.path, "rb") as f:
            original = f.read()
        dry = run("refresh", self.path, "--dry-run")
        with open(self.path, "rb") as f:
            self.assertEqual(f.read(), original)
        lines = dry.stdout.splitlines()
        self.assertEqual(lines, [
            'table 1 "Итоги"',
            '  query 1 "Запрос1": Отчёт!A1:B4, 3 records of 2 fields',
            '  query 2 "Запрос2": Отчёт!C1:C5, 4 records of 1 field',
            '  query 3 "Запрос3": Отчёт!H1:I4, 3 records of 2 fields',
            "  name Итоги would be redefined: ='Отчёт'!$A$1:$B$2 -> =Отчёт!$A$1:$C$5",
            "  name Своё would be redefined: ='Отчёт'!$H$1:$I$2 -> =Отчёт!$H$1:$I$4",
            "  would overwrite Отчёт!A4: formula =1+2",
            'table 2 "Карточка"',
            '  query 1 "Запрос1": Отчёт!K1, 1 record of 1 field',
        ])
        self.assertIn("nothing was written", dry.stderr)

        out = os.path.join(self.dir, "out.xlsx")
        run("refresh", self.path, "--output", out)
        wb = openpyxl.load_workbook(out)
        written = wb["Отчёт"]
        self.assertEqual(written["A1"].value, "Город")
        self.assertEqual(written["B4"].value, 20)          # the last cell of query 1's block
        self.assertEqual(written["C5"].value, "O'Brien")   # of query 2's
        self.assertIsNone(written["C6"].value)
        self.assertEqual(written["I4"].value, 20)          # of query 3's
        self.assertEqual(written["A4"].value, "Тула")      # the formula was overwritten
        self.assertEqual(written["E9"].value, "в стороне")
        self.assertEqual(written["K1"].value, 4)
        names = defined_names(wb)
        self.assertEqual(names["Итоги"].replace("'", ""), "Отчёт!$A$1:$C$5")
        self.assertEqual(names["Своё"].replace("'", ""), "Отчёт!$H$1:$I$4")

    def test_errors_are_reported_with_the_contract_status(self):
        book = Book()
        add_name(book.wb, "Итоги", "'Отчёт'!$A$1:$B$2")
        book.table(1, "Итоги", "Итоги")
        book.query(1, 1, "SELECT Нет FROM [Данные$]")
        book.save(self.path)
        result = run("refresh", self.path, "--dry-run", check=False)
        self.assertEqual(result.returncode, 1)
        self.assertIn('table 1 "Итоги" (reported errors)', result.stdout)
        self.assertIn('query 1 "Запрос1", Query (_Config_!BB2)', result.stderr)


if __name__ == "__main__":
    LUMORA = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
