// Tables of a workbook in the object model: how sheets, names, sheet-scoped and hidden names
// and explicit ranges are named and which cells each one reads.
#include "platform/adodb/workbook/tables.h"

#include <gtest/gtest.h>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/workbook/provider.h"
#include "platform/excel/application.h"
#include "platform/excel/range.h"
#include "platform/excel/ui_services.h"
#include "tests/platform/adodb/dialect_fixture.h"

namespace platform::adodb::testing {
namespace {

class WorkbookTablesTest : public ::testing::Test {
 protected:
  // ui_ and app_ are declared in this order on purpose: app_ takes &ui_, and book_ is a reference
  // to a workbook owned by app_, so the members must be built as ui_, app_, book_.
  WorkbookTablesTest() : app_(&ui_), book_(app_.GetWorkbooks().Add()) {
    excel::Worksheet& first = *book_.ActiveSheet();
    first.SetName("Лист1");
    excel::Variant none;
    // The data starts at B2, below an empty first row and column.
    first.Cells(2, 2).SetValues(
        {{"Город", "Сумма"}, {"Москва", 100}, {"Казань", 75.5}, {"Тверь", none}});
    excel::Worksheet& second = book_.GetWorksheets().Add();
    second.SetName("Лист 2");
    second.Cells(1, 1).SetValues({{"A"}, {Date(2013, 12, 25)}});
    excel::Worksheet& config = book_.GetWorksheets().Add();
    config.SetName("_Config_");
    config.Cells(1, 1).SetValues({{"x"}});
    // The very hidden sheet is still listed, and it reads as a table.
    config.SetVisible(excel::SheetVisibility::VeryHidden);
    book_.GetWorksheets().Add().SetName("Пустой");
    // Итоги is scoped to the workbook, while Local and _FilterDatabase are scoped to Лист1. Ставка
    // holds a constant, not a range, so it names no table.
    book_.GetNames().Add("Итоги", "=Лист1!$B$2:$C$3");
    book_.GetNames().Add("Лист1!Local", "=Лист1!$B$2:$B$5");
    book_.GetNames().Add("Лист1!_FilterDatabase", "=Лист1!$B$2:$C$5", false);
    book_.GetNames().Add("Ставка", "=0.2");
  }

  Shown Query(const std::string& sql) {
    // Every query builds fresh WorkbookTables over the live workbook, passing a null first
    // argument and HDR=Yes, so changes the tests make to book_ show up.
    auto tables = std::make_shared<WorkbookTables>(nullptr, book_);
    WorkbookProvider provider(tables, true, "'book.xlsx'");
    return ShowResult(provider.Execute(sql));
  }

  excel::ScriptedUi ui_;
  excel::Application app_;
  excel::Workbook& book_;
};

TEST_F(WorkbookTablesTest, ListsSheetsNamesAndHiddenOnes) {
  WorkbookTables tables(nullptr, book_);
  std::vector<std::string> names;
  for (const TableEntry& entry : tables.ListTables()) {
    names.push_back(entry.name);
    EXPECT_EQ(entry.type, "TABLE");
  }
  // Sheets are listed with a trailing $, and a name with a space is quoted as 'Лист 2$'. Names
  // scoped to a sheet are listed as sheet$name. The expected order sorts the names as UTF-8 bytes:
  // the quote and the underscore come before Cyrillic, and Лист1$ comes before Лист1$Local.
  EXPECT_EQ(names, (std::vector<std::string>{"'Лист 2$'", "_Config_$", "Итоги", "Лист1$",
                                             "Лист1$Local", "Лист1$_FilterDatabase", "Пустой$"}));
}

TEST_F(WorkbookTablesTest, EachTableReadsItsCells) {
  struct Case {
    std::string sql;
    const char* fields;
    std::vector<std::string> records;
  };
  // Sheet lookup ignores case (лист1$). The sheet's data starts at B2, so the empty first row and
  // column are skipped. An explicit range like B3:C4 takes its first row as the header, which
  // gives the fields Москва and 100. _FilterDatabase covers B2:C5, so it counts 3 records. A sheet
  // with only a header, or with nothing, gives no records; the empty sheet gets the one field F1.
  const Case cases[] = {
      {"SELECT * FROM [Лист1$]",
       "Город:202 Сумма:5",
       {"'Москва' | 100", "'Казань' | 75.5", "'Тверь' | Null"}},
      {"SELECT * FROM [лист1$]",
       "Город:202 Сумма:5",
       {"'Москва' | 100", "'Казань' | 75.5", "'Тверь' | Null"}},
      {"SELECT * FROM Итоги", "Город:202 Сумма:5", {"'Москва' | 100"}},
      {"SELECT * FROM [Лист1$Local]", "Город:202", {"'Москва'", "'Казань'", "'Тверь'"}},
      {"SELECT COUNT(*) AS N FROM [Лист1$_FilterDatabase]", "N:3", {"3"}},
      {"SELECT * FROM [Лист1$B3:C4]", "Москва:202 100:5", {"'Казань' | 75.5"}},
      // Whole columns stop at the last value; the empty first row is the (blank) header.
      {"SELECT * FROM [Лист1$C:C]", "F1:202", {"'Сумма'", "'100'", "'75.5'", "Null"}},
      {"SELECT * FROM [Лист 2$]", "A:7", {"#25.12.2013#"}},
      {"SELECT * FROM ['Лист 2$']", "A:7", {"#25.12.2013#"}},
      {"SELECT * FROM [_Config_$]", "x:202", {}},
      {"SELECT * FROM [Пустой$]", "F1:202", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    Shown shown = Query(c.sql);
    EXPECT_EQ(shown.fields, c.fields);
    EXPECT_EQ(shown.records, c.records);
  }
}

// Whole rows stop at their last value; a table wider than SQLite allows (a stray value far to
// the right) keeps the columns that hold values instead of failing with "too many columns".
TEST_F(WorkbookTablesTest, WholeRowsAndStrayValuesReadOnlyColumnsWithValues) {
  excel::Worksheet& wide = book_.GetWorksheets().Add();
  wide.SetName("Широкий");
  wide.Cells(1, 1).SetValues({{"К", "Л"}, {"a", 1}, {"b", 2}});
  // A value at column 3000 puts far more columns between it and the data than SQLite can take.
  wide.Cells(5, 3000).SetValue(excel::Variant("x"));
  book_.GetNames().Add("Строки", "=Широкий!$1:$3");
  // Only the columns that hold values are kept, so column 3000 becomes the third field, F3. The
  // sheet read whole includes the empty row 4 as all Null, and row 5 holds the stray x.
  const std::pair<const char*, Shown> cases[] = {
      {"SELECT * FROM Строки", {"К:202 Л:5", {"'a' | 1", "'b' | 2"}}},
      {"SELECT * FROM [Широкий$1:3]", {"К:202 Л:5", {"'a' | 1", "'b' | 2"}}},
      {"SELECT * FROM [Широкий$]",
       {"К:202 Л:5 F3:202",
        {"'a' | 1 | Null", "'b' | 2 | Null", "Null | Null | Null", "Null | Null | 'x'"}}},
  };
  for (const auto& [sql, expected] : cases) {
    SCOPED_TRACE(sql);
    Shown shown = Query(sql);
    EXPECT_EQ(shown.fields, expected.fields);
    EXPECT_EQ(shown.records, expected.records);
  }
}

TEST_F(WorkbookTablesTest, NamesThatAreNoTablesAreUnknown) {
  // Ставка is a constant, there is no sheet Лист3, and Local exists only scoped to Лист1, so it is
  // unknown unqualified. In the last query XYZ1 lies past column XFD and A is no cell address.
  for (const char* sql : {"SELECT * FROM Ставка", "SELECT * FROM [Лист3$]", "SELECT * FROM Local",
                          "SELECT * FROM [Лист1$XYZ1:A]"}) {
    SCOPED_TRACE(sql);
    EXPECT_THROW(Query(sql), AdoError);
  }
}

}  // namespace
}  // namespace platform::adodb::testing
