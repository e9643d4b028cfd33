// Field names and types of workbook tables: HDR=Yes/No, blank and repeated headers, and the
// type decision over all rows (mixed columns read as text, nothing silently Null).
#include <gtest/gtest.h>

#include "tests/platform/adodb/dialect_fixture.h"

namespace platform::adodb::testing {
namespace {

// Puts the grid in an in-memory source under the one table name "Лист1$", so each test runs the
// workbook provider over cells without a file; header chooses HDR=Yes or No, and the default query
// reads the whole sheet.
Shown Query(const Grid& grid, bool header, const char* sql = "SELECT * FROM [Лист1$]") {
  auto source = std::make_shared<MemorySource>();
  source->Add("Лист1$", grid);
  WorkbookProvider provider(source, header, "'test.xlsx'");
  return ShowResult(provider.Execute(sql));
}

TEST(TableLoaderTest, HeaderRowNamesTheFields) {
  excel::Variant none;
  // The header row pins the field-name rules: a blank header becomes F plus its column number
  // (F2), the second Имя is named Имя2, "." turns into "#", "!" into "_", brackets into
  // parentheses, and the number 2013 keeps its digits. In the fields, 202 marks text and 5 a
  // number.
  Shown shown = Query(
      {{"Имя", none, "Имя", "No.", 2013, "Имя1", "a!b[c]"}, {"x", 1, "y", 2, 3, "z", "w"}}, true);
  EXPECT_EQ(shown.fields, "Имя:202 F2:5 Имя2:202 No#:5 2013:5 Имя1:202 a_b(c):202");
  EXPECT_EQ(shown.records, (std::vector<std::string>{"'x' | 1 | 'y' | 2 | 3 | 'z' | 'w'"}));
}

TEST(TableLoaderTest, WithoutHeaderEveryRowIsARecord) {
  // With HDR=No the header row is itself the first record, so both columns hold text and numbers
  // and are typed as text (202); the numbers then read as '1' and '2.5'.
  Shown shown = Query({{"Имя", "Сумма"}, {"x", 1}, {"y", 2.5}}, false);
  EXPECT_EQ(shown.fields, "F1:202 F2:202");
  EXPECT_EQ(shown.records,
            (std::vector<std::string>{"'Имя' | 'Сумма'", "'x' | '1'", "'y' | '2.5'"}));
}

TEST(TableLoaderTest, TypesAreDecidedOverAllRows) {
  excel::Variant none;
  Grid grid = {{"Числа", "Даты", "Флаги", "Смесь", "ДатыИЧисла", "Пусто", "Ошибки"}};
  for (int i = 0; i < 50; ++i) {
    grid.push_back({i, Date(2013, 1, 1 + i), i % 2 == 0, i, i, none, i});
  }
  // The last row decides: a sample of the first rows would miss it.
  grid.push_back({none, none, none, "текст", Date(2013, 12, 25), none, excel::CellError::NA});
  // Only the 51st row puts text in Смесь, a date in ДатыИЧисла and an error in Ошибки, which turns
  // those columns to text. Columns whose only odd value there is a blank keep their type and read
  // Null. The all-blank Пусто is typed as text.
  Shown shown = Query(grid, true);
  EXPECT_EQ(shown.fields, "Числа:5 Даты:7 Флаги:11 Смесь:202 ДатыИЧисла:202 Пусто:202 Ошибки:202");
  // Row i=1 traced: the number 1, the date 2013-01-02, and 1 % 2 != 0 giving False; the columns
  // turned to text show the number as '1'.
  EXPECT_EQ(shown.records[1], "1 | #02.01.2013# | False | '1' | '1' | Null | '1'");
  EXPECT_EQ(shown.records[50], "Null | Null | Null | 'текст' | '25.12.2013' | Null | '#N/A'");
  EXPECT_EQ(shown.records.size(), 51u);
}

TEST(TableLoaderTest, MixedColumnsKeepEveryValueAsText) {
  // A number, a boolean, a date, a text and an empty text share one column, so each value turns
  // into its text form; the empty text stays '' and is not read as Null.
  Shown shown = Query({{"A"}, {1.5}, {true}, {Date(2014, 2, 3)}, {"x"}, {""}}, true);
  EXPECT_EQ(shown.fields, "A:202");
  EXPECT_EQ(shown.records,
            (std::vector<std::string>{"'1.5'", "'True'", "'03.02.2014'", "'x'", "''"}));
}

TEST(TableLoaderTest, OnlyAHeaderGivesNoRecords) {
  // A header row with no data still names its fields, and they are typed as text.
  Shown shown = Query({{"A", "B"}}, true);
  EXPECT_EQ(shown.fields, "A:202 B:202");
  EXPECT_TRUE(shown.records.empty());
}

TEST(TableLoaderTest, CaseInsensitiveCyrillicComparisons) {
  Grid grid = {{"Имя"}, {"Ёжик"}, {"ёжик"}, {"ЕЖИК"}, {"Ärger"}, {"ärger"}, {"Straße"}};
  struct Case {
    const char* sql;
    std::vector<std::string> records;
  };
  // Comparisons ignore case for Cyrillic and Latin letters, but Ё and Е stay different letters.
  // 'ЁЖИК' matches Ёжик and ёжик but not ЕЖИК, and DISTINCT leaves 4 groups: Ёжик/ёжик, ЕЖИК,
  // Ärger/ärger and Straße. The GROUP BY case sorts Latin before Cyrillic and Е before Ё, and
  // UCase turns ß into SS.
  const Case cases[] = {
      {"SELECT Имя FROM [Лист1$] WHERE Имя = 'ЁЖИК'", {"'Ёжик'", "'ёжик'"}},
      {"SELECT Имя FROM [Лист1$] WHERE Имя = 'ежик'", {"'ЕЖИК'"}},
      {"SELECT Имя FROM [Лист1$] WHERE Имя LIKE 'ё%'", {"'Ёжик'", "'ёжик'"}},
      {"SELECT Имя FROM [Лист1$] WHERE Имя IN ('ärger')", {"'Ärger'", "'ärger'"}},
      {"SELECT COUNT(*) AS N FROM (SELECT DISTINCT Имя FROM [Лист1$]) AS Q", {"4"}},
      {"SELECT UCase(Имя) AS U, COUNT(*) AS N FROM [Лист1$] GROUP BY Имя ORDER BY Имя",
       {"'ÄRGER' | 2", "'STRASSE' | 1", "'ЕЖИК' | 1", "'ЁЖИК' | 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(Query(grid, true, c.sql).records, c.records);
  }
}

}  // namespace
}  // namespace platform::adodb::testing
