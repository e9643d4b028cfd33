// SELECT DISTINCT of one text column answered by the hash scan: which statements take it, and
// that it gives SQLite's own DISTINCT records, in the same order, for texts of every kind.
#include "platform/adodb/workbook/distinct_scan.h"

#include <gtest/gtest.h>

#include "platform/adodb/workbook/provider.h"
#include "tests/platform/adodb/dialect_fixture.h"

namespace platform::adodb::testing {
namespace {

// Two tables, as the translator resolves them: a text and a number field each.
class FixedTables : public TableResolver {
 public:
  const SourceTable& Resolve(const std::string& name) override {
    return excel::UpperCase(name) == "ДРУГИЕ$" ? others_ : sales_;
  }

 private:
  SourceTable sales_{"tbl_1", {"Город", "Сумма"}, {ValueType::Text, ValueType::Double}};
  SourceTable others_{"tbl_2", {"Город", "План"}, {ValueType::Text, ValueType::Double}};
};

TEST(DistinctScanTest, TakesOnlyTheDistinctOfOneTextColumnOfOneTable) {
  struct Case {
    const char* sql;
    bool scanned;
  };
  const Case cases[] = {
      {"SELECT DISTINCT Город FROM [Продажи$]", true},
      {"select distinct [Город] from [Продажи$];", true},
      {"SELECT DISTINCT П.Город FROM [Продажи$] AS П", true},
      {"SELECT DISTINCT Город AS Г FROM [Продажи$]", true},
      {"SELECT Город FROM [Продажи$]", false},
      {"SELECT DISTINCT Сумма FROM [Продажи$]", false},
      {"SELECT DISTINCT UCase(Город) FROM [Продажи$]", false},
      {"SELECT DISTINCT Город, Сумма FROM [Продажи$]", false},
      {"SELECT DISTINCT TOP 2 Город FROM [Продажи$]", false},
      {"SELECT DISTINCT Город FROM [Продажи$] WHERE Сумма > 1", false},
      {"SELECT DISTINCT Город FROM [Продажи$] ORDER BY Город", false},
      {"SELECT DISTINCT Город FROM [Продажи$] GROUP BY Город", false},
      {"SELECT DISTINCT Город FROM [Продажи$] UNION SELECT Город FROM [Другие$]", false},
      {"SELECT DISTINCT П.Город FROM [Продажи$] AS П, [Другие$] AS Д", false},
      {"SELECT DISTINCT П.Город FROM [Продажи$] AS П INNER JOIN [Другие$] AS Д "
       "ON П.Город = Д.Город",
       false},
      {"SELECT DISTINCT Город FROM (SELECT Город FROM [Продажи$])", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    FixedTables tables;
    Translation translation = TranslateSql(c.sql, tables);
    std::optional<std::string> scan = DistinctScanSql(c.sql, translation);
    ASSERT_EQ(scan.has_value(), c.scanned);
    // The same statement, only without DISTINCT.
    if (scan) {
      EXPECT_EQ("SELECT DISTINCT " + scan->substr(7), translation.sql);
    }
  }
}

// The records of `sql` on a provider over one table "Значения$" with one field "Текст".
Shown Distinct(const Grid& rows, const std::string& sql) {
  auto source = std::make_shared<MemorySource>();
  source->Add("Значения$", rows);
  WorkbookProvider provider(source, /*header=*/true, "'test.xlsx'");
  return ShowResult(provider.Execute(sql));
}

TEST(DistinctScanTest, KeepsTheFirstRowOfEachValueAsSqliteDoes) {
  excel::Variant none;
  const Grid rows = {{"Текст"},      {"Москва"},
                     {"москва"},     {"Тверь"},
                     {none},         {"ёлка"},
                     {"елка"},       {"Ёлка"},
                     {"café"},       {"CAFÉ"},
                     {"cafe"},       {12},
                     {"12"},         {Date(2013, 12, 25)},
                     {"25.12.2013"}, {"a\u00ADb"},
                     {"ab"},         {none},
                     {"МОСКВА"},     {""},
                     {" "}};
  const Shown shown = Distinct(rows, "SELECT DISTINCT Текст FROM [Значения$]");
  EXPECT_EQ(shown.fields, "Текст:202");
  // A soft hyphen weighs nothing: "a\u00ADb" and "ab" are one value, as "" and a blank are not.
  const std::vector<std::string> expected = {"'Москва'",     "'Тверь'",    "Null",   "'ёлка'",
                                             "'елка'",       "'café'",     "'cafe'", "'12'",
                                             "'25.12.2013'", "'a\u00ADb'", "''",     "' '"};
  EXPECT_EQ(shown.records, expected);
  // SQLite's own DISTINCT (the WHERE keeps the statement off the scan) agrees.
  const Shown sqlite = Distinct(rows, "SELECT DISTINCT Текст FROM [Значения$] WHERE True");
  EXPECT_EQ(sqlite.fields, shown.fields);
  EXPECT_EQ(sqlite.records, shown.records);
}

TEST(DistinctScanTest, AgreesWithSqliteOverManyRowsOfEveryAlphabet) {
  const std::vector<std::string> values = {
      "Москва",  "МОСКВА",  "москва",  "К1",     "к1",          "К10",
      "Ёж",      "ёж",      "Еж",      "Й",      "И\u0306",     "straße",
      "STRASSE", "strasse", "Résumé",  "resume", "RESUME",      "αβγ",
      "ΑΒΓ",     "東京",    "8-900-1", "1.5",    "1,5",         "01.01.2014 10:00:00",
      " ",       "",        "a b",     "ab",     "\xd0\x9a\xff"};
  Grid rows = {{"Текст"}};
  // Every value many times, in an order that changes which spelling comes first.
  for (size_t i = 0; i < 3000; ++i) {
    const size_t step = 7 + i / values.size() % 5;
    rows.push_back({excel::Variant(values[(i * step) % values.size()])});
    if (i % 97 == 0) rows.push_back({excel::Variant()});
  }
  const Shown scanned = Distinct(rows, "SELECT DISTINCT Текст FROM [Значения$]");
  const Shown sqlite = Distinct(rows, "SELECT DISTINCT Текст FROM [Значения$] WHERE True");
  EXPECT_EQ(scanned.fields, sqlite.fields);
  EXPECT_EQ(scanned.records, sqlite.records);
  EXPECT_GT(scanned.records.size(), 15u);
}

}  // namespace
}  // namespace platform::adodb::testing
