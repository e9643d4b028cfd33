// The SQL dialect of the workbook provider: each feature run against a small workbook, with
// the expected records and field types (202 text, 7 date, 5 double, 11 boolean, 3 integer).
#include <gtest/gtest.h>

#include "tests/platform/adodb/dialect_fixture.h"

namespace platform::adodb::testing {
namespace {

// One query and its expected result. fields lists Name:type pairs separated by spaces; each record
// is its values as Show prints them, joined by " | ".
struct QueryCase {
  std::string sql;
  const char* fields;
  std::vector<std::string> records;
};

// Each case gets its own provider over a new workbook, so no loaded table carries over. A thrown
// error reports the message with the translated SQL and moves on to the next case.
void RunCases(const std::vector<QueryCase>& cases) {
  for (const QueryCase& c : cases) {
    SCOPED_TRACE(c.sql);
    WorkbookProvider provider(SalesWorkbook(), /*header=*/true, "'test.xlsx'");
    Shown shown;
    try {
      // Both execution and formatting sit inside the try, so an error in either is caught.
      shown = ShowResult(provider.Execute(c.sql));
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what() << "\n" << provider.TranslateOnly(c.sql);
      continue;
    }
    EXPECT_EQ(shown.fields, c.fields);
    EXPECT_EQ(shown.records, c.records);
  }
}

// Covers: * expanding to the five sheet columns in order; a table name in another case; an unnamed
// expression called Expr1000; Table.Column names when two columns clash; Итоги without brackets;
// an alias without AS; 'центр' matching 'Центр'. A date shows its time only when the time is not
// midnight.
TEST(DialectTest, SelectListsAndNames) {
  RunCases({
      {"SELECT * FROM [Продажи$] WHERE Сумма >= 100",
       "Город:202 Сумма:5 Дата:7 Оплачено:11 Менеджер:202",
       {"'Москва' | 100 | #25.12.2013# | True | 'Иванов'",
        "'Санкт-Петербург' | 200 | #05.11.2013# | True | Null"}},
      {"select Город, [Сумма] from [продажи$] where Город = 'Самара'",
       "Город:202 Сумма:5",
       {"'Самара' | 30"}},
      {"SELECT Дата FROM [Продажи$] WHERE Город = 'Самара'", "Дата:7", {"#15.12.2013 10:30:00#"}},
      {"SELECT П.Город AS Город, П.Сумма * 2 AS [Двойная сумма], Сумма + 1 FROM [Продажи$] AS П "
       "WHERE П.Сумма = 10",
       "Город:202 Двойная сумма:5 Expr1000:5",
       {"'ЁЛКИ' | 20 | 11"}},
      {"SELECT Город, План FROM Итоги", "Город:202 План:5", {"'Москва' | 120"}},
      {"SELECT [Продажи$].Город, Итоги.Город FROM [Продажи$], Итоги "
       "WHERE [Продажи$].Город = Итоги.Город AND [Продажи$].Сумма > 60",
       "Продажи$.Город:202 Итоги.Город:202",
       {"'Москва' | 'Москва'"}},
      {"SELECT Г.*, 1 AS Один FROM [Города$] Г WHERE Г.Регион = 'центр'",
       "Город:202 Регион:202 Один:3",
       {"'МОСКВА' | 'Центр' | 1", "'Тверь' | 'Центр' | 1"}},
  });
}

// Joins `times` copies of piece; zero or fewer gives an empty string.
std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Generated SQL chains thousands of terms; they run, and keep the value of left-to-right
// evaluation (signs inside a regrouped "-" chain included).
TEST(DialectTest, LongFlatChains) {
  // Worked values: 1 plus 19999 ones is 20000. 100 plus 2000 rounds of (-3 + 1) minus 7 is 100 -
  // 4000 - 7 = -3907. 2 minus forty ones is -38. The & chain must equal a literal of 3000 b's. The
  // OR and AND chains each have over 5000 terms, and only their last term decides the row.
  RunCases({
      {"SELECT 1" + Repeat(" + 1", 19999) + " AS S FROM Итоги", "S:3", {"20000"}},
      {"SELECT 100" + Repeat(" - 3 + 1", 2000) + " - 7 AS S FROM Итоги", "S:3", {"-3907"}},
      {"SELECT 2" + Repeat(" - 1", 40) + " AS S FROM Итоги", "S:3", {"-38"}},
      {"SELECT 1" + Repeat(" * 1", 5000) + " AS S FROM Итоги", "S:3", {"1"}},
      {"SELECT 'a'" + Repeat(" & 'b'", 3000) + " = 'a" + Repeat("b", 3000) + "' AS S FROM Итоги",
       "S:11",
       {"True"}},
      {"SELECT Город FROM [Продажи$] WHERE Город = 'x'" + Repeat(" OR Город = 'x'", 5000) +
           " OR Город = 'Самара'",
       "Город:202",
       {"'Самара'"}},
      {"SELECT Город FROM [Продажи$] WHERE Сумма > 0" + Repeat(" AND Сумма > 0", 5000) +
           " AND Город = 'Самара'",
       "Город:202",
       {"'Самара'"}},
  });
}

// Six sales rows give five distinct cities, because Москва and москва count as one. TOP without
// ORDER BY keeps sheet order. TOP 1 over Оплачено returns all three True rows, since ties with the
// last kept row stay in. Of six rows, 50 percent is 3, and 40 percent is 2.4, which rounds up to 3
// rows. DISTINCT applies before TOP.
TEST(DialectTest, DistinctAndTop) {
  RunCases({
      {"SELECT COUNT(*) AS N FROM (SELECT DISTINCT Город FROM [Продажи$]) AS Q", "N:3", {"5"}},
      {"SELECT DISTINCT UCase(Менеджер) AS M FROM [Продажи$] WHERE Менеджер IS NOT NULL "
       "ORDER BY 1",
       "M:202",
       {"'ИВАНОВ'", "'ПЕТРОВ'", "'СИДОРОВ'"}},
      {"SELECT TOP 2 Город, Сумма FROM [Продажи$] ORDER BY Сумма DESC",
       "Город:202 Сумма:5",
       {"'Санкт-Петербург' | 200", "'Москва' | 100"}},
      {"SELECT TOP 2 Город FROM [Продажи$]", "Город:202", {"'Москва'", "'москва'"}},
      // TOP keeps the records that tie with the last one.
      {"SELECT TOP 1 Оплачено FROM [Продажи$] ORDER BY Оплачено",
       "Оплачено:11",
       {"True", "True", "True"}},
      {"SELECT TOP 50 PERCENT Сумма FROM [Продажи$] ORDER BY Сумма", "Сумма:5", {"10", "30", "50"}},
      {"SELECT TOP 40 PERCENT Город FROM [Продажи$] ORDER BY Сумма DESC",
       "Город:202",
       {"'Санкт-Петербург'", "'Москва'", "'Казань'"}},
      {"SELECT DISTINCT TOP 2 Регион FROM [Города$] ORDER BY Регион DESC",
       "Регион:202",
       {"'Центр'", "'Поволжье'"}},
  });
}

// A comma join with WHERE acts as an inner join. Москва and москва both match МОСКВА. LEFT JOIN
// keeps ЁЛКИ and Санкт-Петербург with Null. In the RIGHT JOIN, Тверь counts 0 because COUNT of a
// field skips Null. The OUTER JOIN keeps unmatched rows from both sides, and ORDER BY 1, 2 puts
// Null first. Three-table joins work with or without parentheses.
TEST(DialectTest, Joins) {
  RunCases({
      {"SELECT П.Город, Г.Регион FROM [Продажи$] AS П, [Города$] AS Г "
       "WHERE П.Город = Г.Город ORDER BY П.Сумма",
       "Город:202 Регион:202",
       {"'Самара' | 'Поволжье'", "'москва' | 'Центр'", "'Казань' | 'Поволжье'",
        "'Москва' | 'Центр'"}},
      {"SELECT П.Город, Г.Регион FROM [Продажи$] AS П INNER JOIN [Города$] AS Г "
       "ON П.Город = Г.Город WHERE П.Сумма > 60 ORDER BY П.Сумма",
       "Город:202 Регион:202",
       {"'Казань' | 'Поволжье'", "'Москва' | 'Центр'"}},
      {"SELECT П.Город, Г.Регион FROM [Продажи$] AS П LEFT JOIN [Города$] AS Г "
       "ON П.Город = Г.Город ORDER BY П.Сумма",
       "Город:202 Регион:202",
       {"'ЁЛКИ' | Null", "'Самара' | 'Поволжье'", "'москва' | 'Центр'", "'Казань' | 'Поволжье'",
        "'Москва' | 'Центр'", "'Санкт-Петербург' | Null"}},
      {"SELECT Г.Город, COUNT(П.Сумма) AS N FROM [Продажи$] AS П RIGHT JOIN [Города$] AS Г "
       "ON П.Город = Г.Город GROUP BY Г.Город ORDER BY Г.Город",
       "Город:202 N:3",
       {"'Казань' | 1", "'МОСКВА' | 2", "'Самара' | 1", "'Тверь' | 0"}},
      {"SELECT П.Город AS A, Г.Город AS B FROM [Продажи$] AS П OUTER JOIN [Города$] AS Г "
       "ON П.Город = Г.Город WHERE П.Город IS NULL OR Г.Город IS NULL ORDER BY 1, 2",
       "A:202 B:202",
       {"Null | 'Тверь'", "'ЁЛКИ' | Null", "'Санкт-Петербург' | Null"}},
      {"SELECT П.Город, Р.Округ FROM [Продажи$] AS П INNER JOIN [Города$] AS Г "
       "ON П.Город = Г.Город INNER JOIN [Регионы$] AS Р ON Г.Регион = Р.Регион "
       "ORDER BY П.Сумма",
       "Город:202 Округ:202",
       {"'Самара' | 'ПФО'", "'москва' | 'ЦФО'", "'Казань' | 'ПФО'", "'Москва' | 'ЦФО'"}},
      {"SELECT П.Город, Р.Округ FROM ([Продажи$] AS П INNER JOIN [Города$] AS Г "
       "ON П.Город = Г.Город) INNER JOIN [Регионы$] AS Р ON Г.Регион = Р.Регион "
       "WHERE П.Сумма < 40",
       "Город:202 Округ:202",
       {"'Самара' | 'ПФО'"}},
      {"SELECT Г.Город, Р.Округ, П.Сумма FROM [Регионы$] AS Р LEFT JOIN [Города$] AS Г "
       "ON Р.Регион = Г.Регион LEFT JOIN [Продажи$] AS П ON Г.Город = П.Город "
       "WHERE Р.Округ = 'ЦФО' ORDER BY П.Сумма",
       "Город:202 Округ:202 Сумма:5",
       {"'Тверь' | 'ЦФО' | Null", "'МОСКВА' | 'ЦФО' | 50", "'МОСКВА' | 'ЦФО' | 100"}},
      // The text the query builder writes: CR LF line ends, a lone LF, trailing blanks.
      {"SELECT \r\nЗ.Город AS Город,\r\nК.Регион AS Регион\nFROM \r\n[Продажи$] AS З \r\n"
       " LEFT JOIN [Города$] AS К\r\n ON З.Город=К.Город \r\nWHERE\r\nЗ.Сумма > 150",
       "Город:202 Регион:202",
       {"'Санкт-Петербург' | Null"}},
  });
}

// Covers a table aliased as its own name, ORDER BY an aggregate, comma-joined tables with no blank
// after the comma, and a filter on 'Москва' that also lets москва through.
TEST(DialectTest, TextTheQueryBuilderWrites) {
  RunCases({
      {"SELECT DISTINCT TOP 10 \r\n[Продажи$].Город AS Город,\r\n[Продажи$].Сумма AS Сумма\n"
       "FROM \r\n[Продажи$] AS [Продажи$]\r\nWHERE\r\n[Продажи$].Сумма > 40\r\n"
       "AND [Продажи$].Город = 'Москва'\r\nORDER BY \r\n[Продажи$].Сумма DESC",
       "Город:202 Сумма:5",
       {"'Москва' | 100", "'москва' | 50"}},
      {"SELECT \r\nП.Город AS Город,\r\nSUM(П.План) AS Итого\nFROM \r\nИтоги AS П\r\n"
       "GROUP BY \r\nП.Город\r\nORDER BY \r\nSUM(П.План) DESC",
       "Город:202 Итого:5",
       {"'Москва' | 120"}},
      {"SELECT \r\nЗ.Город AS Город,\r\nК.Регион AS Регион\nFROM \r\n"
       "[Продажи$] AS З,[Города$] AS К\r\nWHERE\r\nЗ.Сумма > 60\r\nAND \r\nЗ.Город=К.Город",
       "Город:202 Регион:202",
       {"'Москва' | 'Центр'", "'Казань' | 'Поволжье'"}},
      {"SELECT \r\nЗ.Город AS Город,\r\nК.Регион AS Регион\nFROM \r\n"
       "[Продажи$] AS З,[Города$] AS К\r\nWHERE \r\nЗ.Город=К.Город AND З.Сумма < 40",
       "Город:202 Регион:202",
       {"'Самара' | 'Поволжье'"}},
  });
}

// Text comparisons, IN and LIKE ignore case. LIKE takes * or % for any run of characters, ? or _
// for one character, and [кс] for a set. Date literals come in m/d/y, y-m-d and d.m.y forms.
// Самара, at 10:30 on 15.12.2013, lies between midnight and 11:00 that day. XOR leaves ЁЛКИ, which
// is paid but below 100. П!Сумма reads the same as П.Сумма.
TEST(DialectTest, Conditions) {
  RunCases({
      {"SELECT Город FROM [Продажи$] WHERE NOT Оплачено AND (Сумма > 40 OR Город = 'самара') "
       "ORDER BY Сумма",
       "Город:202",
       {"'Самара'", "'москва'", "'Казань'"}},
      {"SELECT Город FROM [Продажи$] WHERE Город = 'МОСКВА'",
       "Город:202",
       {"'Москва'", "'москва'"}},
      {"SELECT Город FROM [Продажи$] WHERE Город <> 'МОСКВА' AND Сумма < 50",
       "Город:202",
       {"'ЁЛКИ'", "'Самара'"}},
      {"SELECT Город FROM [Продажи$] WHERE Город > 'с' ORDER BY Город",
       "Город:202",
       {"'Самара'", "'Санкт-Петербург'"}},
      {"SELECT Город FROM [Продажи$] WHERE Город LIKE '*ань'", "Город:202", {"'Казань'"}},
      {"SELECT Город FROM [Продажи$] WHERE Город LIKE 'К_ЗАНЬ'", "Город:202", {"'Казань'"}},
      {"SELECT Город FROM [Продажи$] WHERE Город LIKE 'с%' ORDER BY Город",
       "Город:202",
       {"'Самара'", "'Санкт-Петербург'"}},
      {"SELECT Город FROM [Продажи$] WHERE Город LIKE '?амара'", "Город:202", {"'Самара'"}},
      {"SELECT Город FROM [Продажи$] WHERE Город NOT LIKE '%а%'", "Город:202", {"'ЁЛКИ'"}},
      {"SELECT Город FROM [Продажи$] WHERE Город LIKE '[кс]а%' ORDER BY Город",
       "Город:202",
       {"'Казань'", "'Самара'", "'Санкт-Петербург'"}},
      {"SELECT Город FROM [Продажи$] WHERE Город IN ('москва', 'КАЗАНЬ')",
       "Город:202",
       {"'Москва'", "'москва'", "'Казань'"}},
      {"SELECT Город FROM [Продажи$] WHERE Сумма NOT IN (10, 30, 50, 75.5)",
       "Город:202",
       {"'Москва'", "'Санкт-Петербург'"}},
      {"SELECT Город FROM [Продажи$] WHERE Дата BETWEEN #12/1/2013# AND #12/31/2013# "
       "ORDER BY Дата",
       "Город:202",
       {"'Самара'", "'Москва'"}},
      {"SELECT Город FROM [Продажи$] WHERE Дата >= #2014-02-01# ORDER BY Дата",
       "Город:202",
       {"'Казань'", "'ЁЛКИ'"}},
      {"SELECT Город FROM [Продажи$] WHERE Дата = #25.12.2013#", "Город:202", {"'Москва'"}},
      {"SELECT Город FROM [Продажи$] WHERE Дата < #12/15/2013 11:00:00# AND Дата > #12/15/2013#",
       "Город:202",
       {"'Самара'"}},
      {"SELECT Город FROM [Продажи$] WHERE Менеджер IS NULL", "Город:202", {"'Санкт-Петербург'"}},
      // A date compared with a text reads the text as a date.
      {"SELECT Город FROM [Продажи$] WHERE Дата = '25.12.2013'", "Город:202", {"'Москва'"}},
      {"SELECT Город FROM [Продажи$] WHERE Дата BETWEEN '12/1/2013' AND '2013-12-31' "
       "ORDER BY Дата",
       "Город:202",
       {"'Самара'", "'Москва'"}},
      {"SELECT Город FROM [Продажи$] WHERE Сумма > 60 AND NOT (Город LIKE 'с%' OR Оплачено)",
       "Город:202",
       {"'Казань'"}},
      {"SELECT Город FROM [Продажи$] WHERE Сумма >= 100 XOR Оплачено", "Город:202", {"'ЁЛКИ'"}},
      {"SELECT П.Город FROM [Продажи$] П WHERE П!Сумма = 10", "Город:202", {"'ЁЛКИ'"}},
      {"SELECT Город FROM [Продажи$] WHERE Оплачено = True AND Сумма BETWEEN 50 AND 150",
       "Город:202",
       {"'Москва'"}},
      {"SELECT Город FROM [Продажи$] WHERE Оплачено = False AND Сумма > 60",
       "Город:202",
       {"'Казань'"}},
  });
}

// AVG(Сумма) is 465.5 / 6, about 77.58, so only 100 and 200 pass. The derived table groups on
// Менеджер; the Null manager forms its own group summing 200, and Иванов has 100 + 75.5 + 30 =
// 205.5.
TEST(DialectTest, Subqueries) {
  RunCases({
      {"SELECT Город FROM [Продажи$] WHERE Город IN "
       "(SELECT Город FROM [Города$] WHERE Регион = 'поволжье') ORDER BY Город",
       "Город:202",
       {"'Казань'", "'Самара'"}},
      {"SELECT Город FROM [Продажи$] WHERE Сумма > (SELECT AVG(Сумма) FROM [Продажи$]) "
       "ORDER BY Сумма",
       "Город:202",
       {"'Москва'", "'Санкт-Петербург'"}},
      {"SELECT Г.Город FROM [Города$] AS Г WHERE EXISTS "
       "(SELECT * FROM [Продажи$] AS П WHERE П.Город = Г.Город AND П.Оплачено)",
       "Город:202",
       {"'МОСКВА'"}},
      {"SELECT Q.M, Q.S FROM (SELECT UCase(Менеджер) AS M, SUM(Сумма) AS S FROM [Продажи$] "
       "GROUP BY Менеджер) AS Q WHERE Q.S > 100 ORDER BY Q.S",
       "M:202 S:5",
       {"Null | 200", "'ИВАНОВ' | 205.5"}},
  });
}

// UNION drops duplicates ignoring case: Москва, москва and МОСКВА collapse to one, hence N = 1.
// TOP inside a UNION ALL branch limits only that branch. A UNION ALL takes its type from the first
// branch, so a date from the second shows as its serial number. HAVING and ORDER BY by ordinal or
// by alias are covered as well.
TEST(DialectTest, UnionGroupingAndOrder) {
  RunCases({
      {"SELECT Город FROM [Продажи$] WHERE Сумма > 150 UNION "
       "SELECT Город FROM [Города$] WHERE Регион = 'Центр' ORDER BY Город",
       "Город:202",
       {"'МОСКВА'", "'Санкт-Петербург'", "'Тверь'"}},
      {"SELECT TOP 1 Город FROM [Продажи$] UNION ALL SELECT TOP 1 Город FROM [Города$]",
       "Город:202",
       {"'Москва'", "'МОСКВА'"}},
      {"SELECT COUNT(*) AS N FROM (SELECT Регион FROM [Города$] UNION ALL "
       "SELECT Регион FROM [Регионы$]) AS U",
       "N:3",
       {"6"}},
      {"SELECT COUNT(*) AS N FROM (SELECT Город FROM [Продажи$] WHERE Город LIKE 'м%' UNION "
       "SELECT Город FROM [Города$] WHERE Город LIKE 'м%') AS U",
       "N:3",
       {"1"}},
      {"SELECT Сумма AS X FROM [Продажи$] WHERE Сумма > 100 UNION ALL "
       "SELECT Дата FROM [Продажи$] WHERE Сумма = 10",
       "X:5",
       {"200", "41699"}},
      {"SELECT UCase(Менеджер) AS M, COUNT(*) AS N, SUM(Сумма) AS S FROM [Продажи$] "
       "WHERE Менеджер IS NOT NULL GROUP BY Менеджер ORDER BY Менеджер",
       "M:202 N:3 S:5",
       {"'ИВАНОВ' | 3 | 205.5", "'ПЕТРОВ' | 1 | 50", "'СИДОРОВ' | 1 | 10"}},
      {"SELECT Year(Дата) AS Y, COUNT(*) + 0 AS N FROM [Продажи$] WHERE Сумма > 60 "
       "GROUP BY Year(Дата) ORDER BY 1",
       "Y:3 N:3",
       {"2013 | 2", "2014 | 1"}},
      {"SELECT Регион, COUNT(*) AS N FROM [Города$] GROUP BY Регион HAVING COUNT(*) > 1 "
       "ORDER BY Регион",
       "Регион:202 N:3",
       {"'Поволжье' | 2", "'Центр' | 2"}},
      {"SELECT Город FROM [Города$] ORDER BY Город DESC",
       "Город:202",
       {"'Тверь'", "'Самара'", "'МОСКВА'", "'Казань'"}},
      {"SELECT Город, Сумма FROM [Продажи$] WHERE Сумма > 60 ORDER BY 2 DESC",
       "Город:202 Сумма:5",
       {"'Санкт-Петербург' | 200", "'Москва' | 100", "'Казань' | 75.5"}},
      {"SELECT Город AS Г, Сумма AS С FROM [Продажи$] WHERE Сумма > 60 ORDER BY С",
       "Г:202 С:5",
       {"'Казань' | 75.5", "'Москва' | 100", "'Санкт-Петербург' | 200"}},
      {"SELECT Город FROM [Продажи$] WHERE Сумма < 60 ORDER BY Сумма ASC",
       "Город:202",
       {"'ЁЛКИ'", "'Самара'", "'москва'"}},
  });
}

// SUM of a double stays type 5 and COUNT is type 3. COUNT(Менеджер) gives 5 because it skips the
// one Null. AVG is 465.5 / 6, which rounds to 77.58. MIN, MAX, FIRST and LAST keep the column
// type. MAX(Оплачено) comes out False. Date plus number stays a date, and date minus date is a
// double: 25.12 minus 24.12 is 1, and 10.01.2014 minus 24.12.2013 is 17.
TEST(DialectTest, AggregatesKeepTypes) {
  RunCases({
      {"SELECT SUM(Сумма) AS S, COUNT(Менеджер) AS C, Round(AVG(Сумма), 2) AS A, "
       "MIN(Дата) AS D1, MAX(Дата) AS D2, FIRST(Город) AS F, LAST(Город) AS L FROM [Продажи$]",
       "S:5 C:3 A:5 D1:7 D2:7 F:202 L:202",
       {"465.5 | 5 | 77.58 | #05.11.2013# | #01.03.2014# | 'Москва' | 'Самара'"}},
      {"SELECT MIN(Город) AS A, MAX(Город) AS B, FIRST(Дата) AS F, LAST(Дата) AS L, "
       "MAX(Оплачено) AS P FROM [Продажи$]",
       "A:202 B:202 F:7 L:7 P:11",
       {"'ЁЛКИ' | 'Санкт-Петербург' | #25.12.2013# | #15.12.2013 10:30:00# | False"}},
      {"SELECT Регион, MIN(Город) AS Первый, COUNT(Город) AS N FROM [Города$] GROUP BY Регион "
       "ORDER BY MIN(Город)",
       "Регион:202 Первый:202 N:3",
       {"'Поволжье' | 'Казань' | 2", "'Центр' | 'МОСКВА' | 2"}},
      {"SELECT Дата + 1 AS D, IIf(Оплачено, Дата, Null) AS P, Дата - #12/24/2013# AS N "
       "FROM [Продажи$] WHERE Город = 'Москва'",
       "D:7 P:7 N:5",
       {"#26.12.2013# | #25.12.2013# | 1", "#11.01.2014# | Null | 17"}},
  });
}

// Each expression runs against the single Центр row of Регионы$, so exactly one record comes back.
// Worked values: Round and CLng send 2.5 to 2 and 3.5 to 4. Int(-2.5) gives -3. DateAdd from 31
// January lands on 28 February. DateSerial month 13 gives January of the next year. -2 ^ 2 is -4.
// '1' + 1 is a double 2. & skips Null. Replace matches ignoring case.
TEST(DialectTest, LiteralsAndFunctions) {
  struct FunctionCase {
    const char* expression;
    const char* value;
    int type;
  };
  const FunctionCase cases[] = {
      {"'a'", "'a'", 202},
      {"\"dbl \"\"q\"\"\"", "'dbl \"q\"'", 202},
      {"5", "5", 3},
      {"2.5", "2.5", 5},
      {"-3", "-3", 3},
      {"True", "True", 11},
      {"False", "False", 11},
      {"IIf(1 > 2, 'a', 'b')", "'b'", 202},
      {"IIf(Null, 1, 2)", "2", 3},
      {"Nz(Null, 5)", "5", 3},
      {"Nz(Null, 'x')", "'x'", 202},
      {"'a' & 1 & Null & #12/25/2013# & True & 2.5", "'a125.12.2013True2.5'", 202},
      {"'a' + 'b'", "'ab'", 202},
      {"Left('Привет', 2)", "'Пр'", 202},
      {"Right('Привет', 3)", "'вет'", 202},
      {"Right('ab', 5)", "'ab'", 202},
      {"Mid('Привет', 2, 3)", "'рив'", 202},
      {"Mid('Привет', 4)", "'вет'", 202},
      {"Left(12345, 2)", "'12'", 202},
      {"Len('Привет')", "6", 3},
      {"Len(Null)", "Null", 3},
      {"UCase('привет ё')", "'ПРИВЕТ Ё'", 202},
      {"LCase('ПРИВЕТ')", "'привет'", 202},
      {"Trim('  a b  ')", "'a b'", 202},
      {"InStr('Привет', 'ВЕТ')", "4", 3},
      {"InStr(5, 'abcabc', 'b')", "5", 3},
      {"InStr('abc', 'x')", "0", 3},
      {"Replace('Мама мыла', 'МА', 'па')", "'папа мыла'", 202},
      {"Val(' 12.5abc')", "12.5", 5},
      {"Val('abc')", "0", 5},
      {"CStr(2.5)", "'2.5'", 202},
      {"CStr(#12/25/2013#)", "'25.12.2013'", 202},
      {"CDbl('3.25')", "3.25", 5},
      {"CLng(2.5)", "2", 3},
      {"CInt(3.5)", "4", 3},
      {"CDate('25.12.2013')", "#25.12.2013#", 7},
      {"Int(-2.5)", "-3", 5},
      {"Int(2.7)", "2", 5},
      {"Round(2.5)", "2", 5},
      {"Round(3.5)", "4", 5},
      {"Round(1.2345, 2)", "1.23", 5},
      {"Round(1.5, 400)", "1.5", 5},
      {"'1' + 1", "2", 5},
      {"7 / 2", "3.5", 5},
      {"7 / Null", "Null", 5},
      {"Abs(-3)", "3", 3},
      {"Year(#12/25/2013#)", "2013", 3},
      {"Month(#12/25/2013#)", "12", 3},
      {"Day(#12/25/2013#)", "25", 3},
      {"Year(Date()) > 2000", "True", 11},
      {"Now() >= Date()", "True", 11},
      {"DateSerial(2013, 13, 1)", "#01.01.2014#", 7},
      {"DateAdd('m', 1, #1/31/2013#)", "#28.02.2013#", 7},
      {"DateAdd('d', 10, #12/25/2013#)", "#04.01.2014#", 7},
      {"DateAdd('h', 3, #12/25/2013 22:00#)", "#26.12.2013 01:00:00#", 7},
      {"DateDiff('d', #12/25/2013#, #1/4/2014#)", "10", 3},
      {"DateDiff('m', #12/25/2013#, #1/4/2014#)", "1", 3},
      {"DateDiff('yyyy', #12/31/2013#, #1/1/2014#)", "1", 3},
      {"Format(#12/25/2013#, 'dd.mm.yyyy')", "'25.12.2013'", 202},
      {"Format(#12/25/2013 10:05#, 'yyyy-mm-dd hh:nn')", "'2013-12-25 10:05'", 202},
      {"Format(#3/5/2013#, 'd/m/yy')", "'5/3/13'", 202},
      {"Format(1234.5, '#,##0.00')", "'1,234.50'", 202},
      {"Format(0.256, '0.0%')", "'25.6%'", 202},
      {"Format(5, '000')", "'005'", 202},
      {"Format(-2.5, '0.00')", "'-2.50'", 202},
      {"Format(2.5)", "'2.5'", 202},
      {"Format(#12/25/2013#)", "'25.12.2013'", 202},
      {"Format(#12/25/2013 14:05#, 'Short Date')", "'25.12.2013'", 202},
      {"Format(#12/25/2013 14:05#, 'Short Time')", "'14:05'", 202},
      {"Format(1234.567, 'Standard')", "'1,234.57'", 202},
      {"Format(0.5, 'Percent')", "'50.00%'", 202},
      {"Format('25.12.2013', 'yyyy')", "'2013'", 202},
      {"Format(#1/5/2014#, 'mmmm yyyy')", "'январь 2014'", 202},
      {"Weekday(#12/25/2013#)", "4", 3},
      {"DatePart('q', #12/25/2013#)", "4", 3},
      {"DateDiff('h', #12/25/2013 23:00#, #12/26/2013 01:30#)", "2", 3},
      {"5 \\ 2", "2", 3},
      {"7 Mod 3", "1", 3},
      {"2 ^ 10", "1024", 5},
      {"7 / 2", "3.5", 5},
      {"IsNull(Null)", "True", 11},
      {"Switch(1 > 2, 'a', 2 > 1, 'b')", "'b'", 202},
      {"Switch(1 > 2, 'a')", "Null", 202},
      {"Choose(2, 'x', 'y', 'z')", "'y'", 202},
      {"1 + 2 * 3 - 4 / 2", "5", 5},
      {"-2 ^ 2", "-4", 5},
  };
  // A wrong record count stops the whole test, since ASSERT returns from the test body. Other
  // mismatches only mark the case as failed.
  for (const FunctionCase& c : cases) {
    std::string sql =
        std::string("SELECT ") + c.expression + " AS X FROM [Регионы$] WHERE Регион = 'Центр'";
    SCOPED_TRACE(sql);
    WorkbookProvider provider(SalesWorkbook(), true, "'test.xlsx'");
    try {
      ResultSet result = provider.Execute(sql);
      ASSERT_EQ(result.records.size(), 1u);
      // value is compared as Show prints it, and type is compared as its numeric code.
      EXPECT_EQ(Show(result.records[0][0]), c.value);
      EXPECT_EQ(static_cast<int>(result.fields[0].type), c.type);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what() << "\n" << provider.TranslateOnly(sql);
    }
  }
}

// Covers Format on a date field, & joining text with a number, GROUP BY on an expression and ORDER
// BY its ordinal, a case-insensitive match of UCase(Left(...)) against 'м', and Nz standing in for
// a Null manager.
TEST(DialectTest, FunctionsOverFields) {
  RunCases({
      {"SELECT Format(Дата, 'mm/yyyy') AS M, Year(Дата) AS Y, Город & ': ' & Сумма AS T "
       "FROM [Продажи$] WHERE Сумма = 75.5",
       "M:202 Y:3 T:202",
       {"'02/2014' | 2014 | 'Казань: 75.5'"}},
      {"SELECT Format(Дата, 'yyyy') AS Y, SUM(Сумма) AS S FROM [Продажи$] "
       "GROUP BY Format(Дата, 'yyyy') ORDER BY 1",
       "Y:202 S:5",
       {"'2013' | 330", "'2014' | 135.5"}},
      {"SELECT Город FROM [Продажи$] WHERE UCase(Left(Город, 1)) = 'м' ORDER BY Сумма",
       "Город:202",
       {"'москва'", "'Москва'"}},
      {"SELECT Nz(Менеджер, '-') AS M FROM [Продажи$] WHERE Сумма = 200", "M:202", {"'-'"}},
  });
}

}  // namespace
}  // namespace platform::adodb::testing
