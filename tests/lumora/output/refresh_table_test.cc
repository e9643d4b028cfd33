// The refresh engine on a real saved workbook: the placements, the scratch path, the query's
// own destination, named cells, interactive output, formatting and the messages.
#include "lumora/output/refresh_table.h"

#include <gtest/gtest.h>

#include "lumora/config/query_settings.h"
#include "lumora/host/refresh_commands.h"
#include "tests/lumora/output/refresh_fixture.h"

namespace lumora::output {
namespace {

namespace excel = platform::excel;
using excel::Variant;
using Rows = std::vector<std::vector<Variant>>;

// The suite reuses the fixture's saved workbook as is.
class RefreshTableTest : public testing::RefreshTest {};

// On the fixture's data this gives Москва 15 (10 + 5) and Тула 20.
constexpr const char* kByCity =
    "SELECT Город, SUM(Сумма) AS Итого FROM [Данные$] GROUP BY Город ORDER BY Город";
// Ordered by Сумма 5, 10, 20, the codes come out as "O'Brien", "007", "=1+1".
constexpr const char* kCodes = "SELECT Код FROM [Данные$] ORDER BY Сумма";

// The second query's rows are stacked under the first query's header without a header of their
// own. That gives one header row and three data rows, so the name grows from B2:C3 to B2:C5 and
// C3's old "inside" is overwritten by 15.
TEST_F(RefreshTableTest, PlainQueriesStackUnderOneHeaderAndTheNameCoversThem) {
  book_.GetNames().Add("Итоги", "=Отчёт!$B$2:$C$3");
  report_->Cells(9, 2).SetValue(Variant("old"));  // outside the destination: stays
  report_->Cells(3, 3).SetValue(Variant("inside"));
  AddTable(1, "Итоги", "Итоги");
  SetQuery(1, 1, kByCity);
  SetQuery(1, 2, "SELECT 'Всего', SUM(Сумма) FROM [Данные$]");
  Save();
  EXPECT_TRUE(RefreshTable(app_, Variant(1)));
  // The streamed prompt is evaluated only when the expectation fails, that is, when a message
  // exists.
  EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages()[0].prompt;
  EXPECT_EQ(Block(*report_, "B2:C5"),
            (Rows{{"Город", "Итого"}, {"Москва", 15.0}, {"Тула", 20.0}, {"Всего", 35.0}}));
  EXPECT_EQ(RefersTo("Итоги"), "=Отчёт!$B$2:$C$5");
  EXPECT_EQ(report_->Cells(9, 2).Value(), Variant("old"));
}

TEST_F(RefreshTableTest, AttachedQueriesSitSideBySideEachWithItsHeader) {
  book_.GetNames().Add("Итоги", "=Отчёт!$A$1:$A$2");
  AddTable(1, "Итоги", "Итоги");
  SetQuery(1, 1, kByCity, "", "", false, true);
  SetQuery(1, 2, kCodes, "", "", false, true);
  Save();
  // The table is looked up by its name written in lower case, so the lookup ignores case.
  EXPECT_TRUE(RefreshTable(app_, Variant("итоги")));
  // The second block sits to the right of the first, each with its own header. The first block has
  // only two data rows, so its row 4 stays empty and the name covers the taller block, A1:C4.
  EXPECT_EQ(Block(*report_, "A1:C4"), (Rows{{"Город", "Итого", "Код"},
                                            {"Москва", 15.0, "O'Brien"},
                                            {"Тула", 20.0, "007"},
                                            {Variant(), Variant(), "=1+1"}}));
  EXPECT_EQ(RefersTo("Итоги"), "=Отчёт!$A$1:$C$4");
}

// Each field becomes a row, with its name first and one column per record. The first query fills
// A1:C2 and the second fills A3:D3 below it.
TEST_F(RefreshTableTest, HorizontalQueriesTurnRecordsIntoColumns) {
  book_.GetNames().Add("Итоги", "=Отчёт!$A$1:$A$2");
  AddTable(1, "Итоги", "Итоги");
  SetQuery(1, 1, kByCity, "", "", false, false, true);
  SetQuery(1, 2, kCodes, "", "", false, false, true);
  Save();
  EXPECT_TRUE(RefreshTable(app_, Variant(1)));
  EXPECT_EQ(Block(*report_, "A1:D3"), (Rows{{"Город", "Москва", "Тула", Variant()},
                                            {"Итого", 15.0, 20.0, Variant()},
                                            {"Код", "O'Brien", "007", Variant()}}));
  // Texts went through the cell write rule: "007" stays a text, "=1+1" became a formula.
  EXPECT_EQ(report_->Cells(3, 4).Formula(), "=1+1");
  EXPECT_EQ(RefersTo("Итоги"), "=Отчёт!$A$1:$D$3");
}

// Without a header the field names are not written. The second attached block starts right after
// the first block's last column, so COUNT(*) = 3 lands in C1.
TEST_F(RefreshTableTest, AttachedHorizontalBlocksFollowEachOther) {
  book_.GetNames().Add("Итоги", "=Отчёт!$A$1:$A$2");
  AddTable(1, "Итоги", "Итоги", false);
  SetQuery(1, 1, kByCity, "", "", false, true, true);
  SetQuery(1, 2, "SELECT COUNT(*) AS N FROM [Данные$]", "", "", false, true, true);
  Save();
  EXPECT_TRUE(RefreshTable(app_, Variant(1)));
  EXPECT_EQ(Block(*report_, "A1:C2"), (Rows{{"Москва", "Тула", 3.0}, {15.0, 20.0, Variant()}}));
  EXPECT_EQ(RefersTo("Итоги"), "=Отчёт!$A$1:$C$2");
}

TEST_F(RefreshTableTest, AQueryReadingItsOwnDestinationGoesThroughTheScratchSheet) {
  for (bool header : {true, false}) {
    SCOPED_TRACE(header);
    // The name and the destination are reset on each pass, so both header settings start from the
    // same block.
    book_.GetNames().Add("Копия", "=Отчёт!$B$2:$C$6");
    report_->GetRange("B2:C6").SetValues({{"Город", "Итого"}, {"Тула", 1.0}, {"Тула", 2.0}});
    AddTable(1, "Копия", "Копия", header);
    SetQuery(
        1, 1,
        "SELECT Город, SUM(Итого) AS Итого FROM [Копия] WHERE Город IS NOT NULL GROUP BY Город",
        "Копия");
    Save();
    EXPECT_TRUE(RefreshTable(app_, Variant(1)));
    EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages()[0].prompt;
    if (header) {
      EXPECT_EQ(Block(*report_, "B2:C4"),
                (Rows{{"Город", "Итого"}, {"Тула", 3.0}, {Variant(), Variant()}}));
    } else {
      // The data lands one row below the anchor, keeping the destination's first row.
      EXPECT_EQ(Block(*report_, "B2:C4"),
                (Rows{{Variant(), Variant()}, {"Тула", 3.0}, {Variant(), Variant()}}));
    }
    // The scratch sheet is gone after the refresh, and the report sheet is active again.
    EXPECT_EQ(book_.GetWorksheets().Find("_QueryTMP_"), nullptr);
    EXPECT_EQ(app_.ActiveSheet(), report_);
  }
}

// A destination ending in "$" names a sheet. The two result rows are appended below its used range
// (rows 3 and 4), with no second header.
TEST_F(RefreshTableTest, AQueryWithItsOwnSheetDestinationAppendsBelowTheUsedRange) {
  excel::Worksheet& log = book_.GetWorksheets().Add();
  log.SetName("Журнал");
  log.Cells(1, 1).SetValues({{"Город", "Итого"}, {"Было", 1.0}});
  report_->Activate();
  book_.GetNames().Add("Итоги", "=Отчёт!$A$1:$A$2");
  AddTable(1, "Итоги", "Итоги");
  SetQuery(1, 1, kByCity, "", "Журнал$");
  Save();
  EXPECT_TRUE(RefreshTable(app_, Variant(1)));
  EXPECT_EQ(Block(log, "A1:B4"),
            (Rows{{"Город", "Итого"}, {"Было", 1.0}, {"Москва", 15.0}, {"Тула", 20.0}}));
  EXPECT_TRUE(report_->Cells(1, 1).Value().IsEmpty());  // the table block got nothing
}

// The clear flag is set and the own destination is a name. The header and two rows are written at
// E1, and the name is redefined from E1 on.
TEST_F(RefreshTableTest, AQueryWithItsOwnNamedDestinationClearsWritesAHeaderAndRedefines) {
  book_.GetNames().Add("Своё", "=Отчёт!$E$1:$F$2");
  report_->GetRange("E1:F6").SetValue(Variant("мусор"));
  book_.GetNames().Add("Итоги", "=Отчёт!$A$1:$A$2");
  AddTable(1, "Итоги", "Итоги");
  SetQuery(1, 1, kByCity, "", "Своё", true);
  Save();
  EXPECT_TRUE(RefreshTable(app_, Variant(1)));
  EXPECT_EQ(Block(*report_, "E1:F3"), (Rows{{"Город", "Итого"}, {"Москва", 15.0}, {"Тула", 20.0}}));
  EXPECT_EQ(RefersTo("Своё"), "=Отчёт!$E$1:$F$6");  // the region runs into the old rows
}

// Mode 2.0 writes fields into same-named cells. The alias "[ Город клиента ]" reaches the name
// Город_клиента, so its outer spaces are dropped and the inner space matches the underscore. The
// first record by descending Сумма is Тула 20, whose code is "=1+1". The second query's Код does
// not overwrite B3.
TEST_F(RefreshTableTest, NamedCellsTakeTheFirstRecordByFieldName) {
  book_.GetNames().Add("Город_клиента", "=Отчёт!$B$2");
  book_.GetNames().Add("Код", "=Отчёт!$B$3");
  AddTable(1, "Карточка", "", true, Variant(2.0));
  SetQuery(1, 1,
           "SELECT Город AS [ Город клиента ], Код, Сумма FROM [Данные$] ORDER BY Сумма DESC");
  SetQuery(1, 2, "SELECT 'второй' AS Код FROM [Данные$]");
  Save();
  EXPECT_TRUE(RefreshTable(app_, Variant(1)));
  EXPECT_EQ(report_->Cells(2, 2).Value(), Variant("Тула"));
  EXPECT_EQ(report_->Cells(3, 2).Formula(), "=1+1");  // a text starting with "=" is written as is
  SetQuery(1, 1, "SELECT Код FROM [Данные$] WHERE Сумма = 10");
  Save();
  EXPECT_TRUE(RefreshTable(app_, Variant(1)));
  // The record with Сумма 10 carries "007", which must stay a text rather than become the number
  // 7.
  EXPECT_EQ(report_->Cells(3, 2).Value(), Variant("007"));  // the apostrophe keeps it a text
}

TEST_F(RefreshTableTest, NamedCellsTreatNoRowsAndNoRecordsetAsOrdinary) {
  book_.GetNames().Add("Город", "=Отчёт!$B$2");
  book_.GetNames().Add("Код", "=Отчёт!$B$3");
  report_->Cells(2, 2).SetValue(Variant("было"));
  report_->Cells(3, 2).SetValue(Variant("было"));
  report_->Cells(4, 2).SetValue(Variant("соседняя"));
  AddTable(1, "Карточка", "", true, Variant(2.0));
  constexpr const char* kByCode = "SELECT Город, Код FROM [Данные$] WHERE Сумма = 20";
  struct Case {
    const char* what;
    std::vector<std::string> sql;  // queries 1, 2, ...; "" leaves the query empty
    bool first_active;
    Variant city;
  } cases[] = {
      {"a first query without rows empties the named cells",
       {"SELECT Город, Код FROM [Данные$] WHERE Сумма > 100", kByCode},
       true,
       Variant()},
      {"an inactive first query is skipped", {kByCode, kByCode}, false, Variant("Тула")},
      {"an empty first query is skipped", {"", kByCode}, true, Variant("Тула")},
      {"a builder error is skipped", {"ОШИБКА: нет полей", kByCode}, true, Variant("Тула")},
      {"no query at all writes nothing", {}, true, Variant("было")},
      {"only inactive queries write nothing", {kByCode}, false, Variant("было")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui_.Clear();
    report_->Cells(2, 2).SetValue(Variant("было"));
    report_->Cells(3, 2).SetValue(Variant("было"));
    // Both queries are reset to empty and inactive, so no query left from the previous case runs.
    for (int q = 1; q <= 2; ++q) SetQuery(1, q, "", "", "", false, false, false, false);
    for (size_t q = 0; q < c.sql.size(); ++q) {
      // Only the first query's active flag varies; every later query is active.
      SetQuery(1, static_cast<int>(q) + 1, c.sql[q], "", "", false, false, false,
               q > 0 || c.first_active);
    }
    Save();
    EXPECT_TRUE(RefreshTable(app_, Variant(1)));
    EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages()[0].prompt;
    EXPECT_EQ(report_->Cells(2, 2).Value(), c.city);
    // B4 keeps its text in every case, so named-cell output touches only the named cells.
    EXPECT_EQ(report_->Cells(4, 2).Value(), Variant("соседняя"));
  }
}

// Every way of pointing output at the configuration sheet is refused with one message,
// RefreshTable still returns true, and the sheet's used range and the name Настройки stay
// unchanged. For a whole-sheet address the message keeps the case in which the address was
// written.
TEST_F(RefreshTableTest, NothingIsEverWrittenIntoTheConfigurationSheet) {
  book_.GetNames().Add("Настройки", "=_Config_!$A$1:$C$3");
  book_.GetNames().Add("Итоги", "=Отчёт!$A$1:$B$2");
  book_.GetNames().Add("Код", "=_Config_!$Z$1");
  const std::string refused = "> хранит конфигурацию: вывод ";
  struct Case {
    const char* what;
    std::string address;
    Variant mode;
    std::string query_output;
    std::string message;
  } cases[] = {
      {"whole sheet", "_Config_$", Variant(), "",
       "Ошибка вывода данных\rЛист <_Config_" + refused + "таблицы Защита в него запрещён"},
      {"whole sheet in another case", "_CONFIG_$", Variant(), "",
       "Ошибка вывода данных\rЛист <_CONFIG_" + refused + "таблицы Защита в него запрещён"},
      {"a name on the sheet", "Настройки", Variant(), "",
       "Ошибка вывода данных\rЛист <_Config_" + refused + "таблицы Защита в него запрещён"},
      {"the query's own destination", "Итоги", Variant(), "_config_$",
       "Ошибка вывода данных\rЛист <_Config_" + refused + "запроса Запрос1 в него запрещён"},
      {"a named cell on the sheet", "", Variant(2.0), "",
       "Ошибка вывода данных\rЛист <_Config_" + refused + "поля в имя <Код> в него запрещён"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui_.Clear();
    AddTable(1, "Защита", c.address, true, c.mode);
    SetQuery(1, 1, kCodes, "", c.query_output, true);
    config::QueryNameAt(app_, 1, 1);  // the message names the query; its default is stored
    Save();
    // A snapshot of the configuration sheet's values, compared after the refresh to show that
    // nothing was written into it.
    const auto before = config_->UsedRange().Values();
    EXPECT_TRUE(RefreshTable(app_, Variant(1)));
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_EQ(ui_.Messages()[0].prompt, c.message);
    EXPECT_EQ(ui_.Messages()[0].title, "Lumora");
    EXPECT_EQ(config_->UsedRange().Values(), before);
    EXPECT_EQ(RefersTo("Настройки"), "=_Config_!$A$1:$C$3");
  }
  // Interactive output next to a cell of the configuration sheet is refused as well.
  ui_.Clear();
  AddTable(1, "Защита", "", true, Variant(1.0));
  SetTableSetting(1, config::kTableOutputVShiftColumn, Variant(1.0));
  config_->SetVisible(excel::SheetVisibility::Visible);
  config_->Activate();
  const auto before = config_->UsedRange().Values();
  // The target cell lies on the configuration sheet, which is made visible and active first.
  EXPECT_TRUE(RefreshTable(app_, Variant(1), config_->Cells(300, 1)));
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].prompt,
            "Ошибка вывода данных\rЛист <_Config_" + refused + "таблицы Защита в него запрещён");
  EXPECT_EQ(config_->UsedRange().Values(), before);
}

TEST_F(RefreshTableTest, InteractiveOutputIsPlacedRelativeToTheTarget) {
  AddTable(1, "Рядом", "", true, Variant(1.0));
  SetTableSetting(1, config::kTableOutputHShiftColumn, Variant(0.0));
  SetTableSetting(1, config::kTableOutputVShiftColumn, Variant(0.0));
  SetQuery(1, 1, kByCity);
  Save();
  // Mode 1.0 places output relative to a target cell. With both shifts at zero the refresh is
  // refused, and the message title adds the table name.
  EXPECT_TRUE(RefreshTable(app_, Variant(1), report_->Cells(5, 2)));
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].prompt,
            "Ошибка вывода данных\rСмещения интерактивного вывода не задано ");
  EXPECT_EQ(ui_.Messages()[0].title, "Lumora Рядом");

  report_->GetRange("A1:B2").AutoFilter();
  SetTableSetting(1, config::kTableOutputVShiftColumn, Variant(1.0));
  Save();
  // A vertical shift of 1 puts the block at B6, one row under the target B5 in the same column.
  // The sheet's existing autofilter is turned off.
  EXPECT_TRUE(RefreshTable(app_, Variant(1), report_->Cells(5, 2)));
  EXPECT_EQ(Block(*report_, "B6:C8"), (Rows{{"Город", "Итого"}, {"Москва", 15.0}, {"Тула", 20.0}}));
  EXPECT_FALSE(report_->AutoFilterMode());
}

// Border, style and autofilter settings all apply to the written block B2:C4: the inner and bottom
// lines are continuous, the header cell gets a fill, and the filter area matches B2:C4.
TEST_F(RefreshTableTest, GridAutoformatAndAutofilterOnTheBlock) {
  book_.GetNames().Add("Итоги", "=Отчёт!$B$2:$C$3");
  AddTable(1, "Итоги", "Итоги");
  SetTableSetting(1, config::kTableBorderColumn, Variant(true));
  SetTableSetting(1, config::kTableStyleColumn, Variant("7 (цветной)"));
  SetTableSetting(1, config::kTableAutoFilterColumn, Variant(true));
  SetQuery(1, 1, kByCity);
  Save();
  EXPECT_TRUE(RefreshTable(app_, Variant(1)));
  excel::Range block = report_->GetRange("B2:C4");
  EXPECT_EQ(block.BorderLineStyle(excel::BorderIndex::InsideHorizontal),
            excel::LineStyle::Continuous);
  EXPECT_EQ(block.BorderLineStyle(excel::BorderIndex::EdgeBottom), excel::LineStyle::Continuous);
  const auto& header_style = book_.Styles().Get(report_->Store().Find(2, 2)->Style());
  EXPECT_TRUE(header_style.fill_rgb.has_value());
  EXPECT_TRUE(report_->AutoFilterMode());
  EXPECT_EQ(*report_->AutoFilterArea(), (excel::Area{2, 2, 4, 3}));
  EXPECT_TRUE(report_->EnableAutoFilter());
}

// An inactive query leaves the old values and the name as they were, yet the border setting is
// still applied to the destination.
TEST_F(RefreshTableTest, InactiveQueriesWriteNothingButTheFormattingStepsRun) {
  book_.GetNames().Add("Итоги", "=Отчёт!$B$2:$C$3");
  report_->GetRange("B2:C3").SetValue(Variant("keep"));
  AddTable(1, "Итоги", "Итоги");
  SetTableSetting(1, config::kTableBorderColumn, Variant(true));
  SetQuery(1, 1, kByCity, "", "", false, false, false, /*active=*/false);
  Save();
  EXPECT_TRUE(RefreshTable(app_, Variant(1)));
  EXPECT_EQ(report_->Cells(3, 3).Value(), Variant("keep"));
  EXPECT_EQ(RefersTo("Итоги"), "=Отчёт!$B$2:$C$3");
  EXPECT_EQ(report_->Cells(2, 2).BorderLineStyle(excel::BorderIndex::EdgeTop),
            excel::LineStyle::Continuous);
}

// A missing address, a name that does not exist, and a one-cell name all report an error. An
// unknown table name reports a missing address with an empty table name. Every refresh still
// returns true.
TEST_F(RefreshTableTest, ConfigurationMessages) {
  book_.GetNames().Add("Одна", "=Отчёт!$A$1");
  AddTable(1, "БезАдреса", "");
  AddTable(2, "Потерянная", "Нет");
  AddTable(3, "Однострочная", "Одна");
  Save();
  struct Case {
    Variant table;
    std::string message;
  } cases[] = {
      {Variant(1), "Ошибка вывода данных\rАдрес для вывода таблицы БезАдреса не задан"},
      {Variant(2), "Ошибка вывода данных\rИмя <Нет> не найдено"},
      {Variant(3), "Ошибка вывода данных\rИмя <Одна> не найдено"},
      {Variant("нет такой"), "Ошибка вывода данных\rАдрес для вывода таблицы  не задан"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    ui_.Clear();
    EXPECT_TRUE(RefreshTable(app_, c.table));
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_EQ(ui_.Messages()[0].prompt, c.message);
    EXPECT_EQ(ui_.Messages()[0].title, "Lumora");
  }
}

// The failing query's message names the table and the query, and carries the SQL after a blank
// line. The next query then writes its header at A1, because the failed query wrote nothing there.
TEST_F(RefreshTableTest, SqlErrorsAreReportedAndTheNextQueryStillRuns) {
  book_.GetNames().Add("Итоги", "=Отчёт!$A$1:$A$2");
  AddTable(1, "Итоги", "Итоги");
  SetQuery(1, 1, "SELECT Нет FROM [Данные$]");
  SetQuery(1, 2, kCodes);
  Save();
  EXPECT_TRUE(RefreshTable(app_, Variant(1)));
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].title, "Lumora - Итоги - Запрос1");
  EXPECT_EQ(ui_.Messages()[0].prompt.rfind("Error SQL\r\r", 0), 0u);
  EXPECT_NE(ui_.Messages()[0].prompt.find("\r\rSELECT Нет FROM [Данные$]"), std::string::npos);
  EXPECT_EQ(report_->Cells(1, 1).Value(), Variant("Код"));
}

// The sheet name contains a space, so the redefined reference must keep the quotes around it.
TEST_F(RefreshTableTest, NamesOnSheetsThatNeedQuotesAreRedefined) {
  report_->SetName("Лист 1");
  book_.GetNames().Add("Итоги", "='Лист 1'!$A$1:$A$2");
  AddTable(1, "Итоги", "Итоги");
  SetQuery(1, 1, kByCity);
  Save();
  EXPECT_TRUE(RefreshTable(app_, Variant(1)));
  EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages()[0].prompt;
  EXPECT_EQ(RefersTo("Итоги"), "='Лист 1'!$A$1:$B$3");
}

// Output into a merged destination writes the header at B2 but leaves the name unchanged, and no
// bottom border is drawn at row 5.
TEST_F(RefreshTableTest, MergedDestinationsGetTheirRowsButNoNewName) {
  book_.GetNames().Add("Слитая", "=Отчёт!$B$2:$C$3");
  report_->GetRange("B2:C3").Merge();
  AddTable(1, "Слитая", "Слитая");
  SetTableSetting(1, config::kTableBorderColumn, Variant(true));
  SetQuery(1, 1, kCodes);
  Save();
  EXPECT_TRUE(RefreshTable(app_, Variant(1)));
  EXPECT_EQ(report_->Cells(2, 2).Value(), Variant("Код"));
  EXPECT_EQ(RefersTo("Слитая"), "=Отчёт!$B$2:$C$3");
  EXPECT_EQ(report_->Cells(5, 2).BorderLineStyle(excel::BorderIndex::EdgeBottom),
            excel::LineStyle::None);
}

TEST_F(RefreshTableTest, ScreenUpdatingAndEventsAreRestoredOnlyWhenSwitchedOffHere) {
  book_.GetNames().Add("Итоги", "=Отчёт!$A$1:$A$2");
  AddTable(1, "Итоги", "Итоги");
  SetQuery(1, 1, "SELECT broken FROM");
  Save();
  // Even when the only query fails, screen updating and events are back on after the call.
  EXPECT_TRUE(RefreshTable(app_, Variant(1)));
  EXPECT_TRUE(app_.ScreenUpdating());
  EXPECT_TRUE(app_.EnableEvents());
  app_.SetEnableEvents(false);
  // Events were already off before this call, so the refresh leaves them off, while screen
  // updating is back on.
  RefreshTable(app_, Variant(1));
  EXPECT_TRUE(app_.ScreenUpdating());
  EXPECT_FALSE(app_.EnableEvents());
}

// The interactive table 2 is skipped, so only columns A and E get output and the used range ends
// at E4. With the configuration sheet deleted, refreshing the current table reports that no
// configuration exists.
TEST_F(RefreshTableTest, RefreshAllSkipsInteractiveTablesAndNeedsAConfiguration) {
  book_.GetNames().Add("Первая", "=Отчёт!$A$1:$A$2");
  book_.GetNames().Add("Третья", "=Отчёт!$E$1:$E$2");
  AddTable(1, "Первая", "Первая", true, Variant(false));
  AddTable(2, "Вторая", "", true, Variant(1.0));
  SetTableSetting(2, config::kTableOutputVShiftColumn, Variant(1.0));
  AddTable(3, "Третья", "Третья");
  for (int t : {1, 2, 3}) SetQuery(t, 1, kCodes);
  Save();
  host::RefreshAllTables(app_);
  EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages()[0].prompt;
  EXPECT_EQ(report_->Cells(1, 1).Value(), Variant("Код"));
  EXPECT_EQ(report_->Cells(1, 5).Value(), Variant("Код"));
  EXPECT_EQ(report_->UsedRange().Address(), "$A$1:$E$4");  // nothing next to the active cell
  EXPECT_TRUE(app_.EnableEvents());

  // Alerts are switched off before the configuration sheet is deleted.
  app_.SetDisplayAlerts(false);
  config_->SetVisible(excel::SheetVisibility::Visible);
  config_->Delete();
  host::RefreshTable1(app_);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].prompt, "Конфигурация для текущей книги не создана");
}

}  // namespace
}  // namespace lumora::output
