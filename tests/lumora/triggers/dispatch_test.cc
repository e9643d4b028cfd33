// The sheet events end to end on a saved workbook: the user selects and types through the
// object model, the sink dispatches, tables refresh and menus appear on the cells.
#include "lumora/triggers/dispatch.h"

#include <gtest/gtest.h>

#include "lumora/triggers/drop_down_menus.h"
#include "tests/lumora/triggers/triggers_fixture.h"

namespace lumora::triggers {
namespace {

namespace excel = platform::excel;
using excel::Variant;
using Rows = std::vector<std::vector<Variant>>;

constexpr const char* kCities = "SELECT DISTINCT Город FROM [Данные$] ORDER BY Город";

class DispatchTest : public testing::TriggersTest {
 protected:
  DispatchTest() {
    auto& names = book_.GetNames();
    names.Add("Ввод", "=Отчёт!$B$2:$B$5");
    names.Add("Вход2", "=Отчёт!$B$4:$C$6");
    names.Add("Меню", "=Отчёт!$F$2:$F$5");
    names.Add("Города", "=Отчёт!$H$1:$H$2");
    names.Add("Чужое", "=Данные!$B$2:$B$5");  // same cells, other sheet
    // Table 1: the cities, one column without a header, a data menu over "Меню".
    AddTable(1, "Города", "Города", false);
    SetQuery(1, 1, kCities);
    SetTableSetting(1, config::kTableCaptionColumn, Variant("Список городов"));
  }
};

TEST_F(DispatchTest, SelectingADataMenuCellRefreshesTheTableAndOffersItsRows) {
  Lists(1, "", "меню", "");
  AddCountingTable(2, "Слушает", "");
  Lists(2, "Города", "", "");  // the refresh writes into its area: must not trigger it
  Save();
  Select("F3");
  EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages()[0].prompt;
  EXPECT_EQ(Block(*report_, "H1:H2"), (Rows{{"Москва"}, {"Тула"}}));
  EXPECT_EQ(ListOn("F3"), "=Города");
  EXPECT_EQ(ListOn("F2"), "");
  EXPECT_TRUE(app_.ScreenUpdating());
  EXPECT_TRUE(app_.EnableEvents());
  // A later menu replaces the validation; selecting outside every name changes nothing.
  Select("F3:F4");
  EXPECT_EQ(ListOn("F4"), "=Города");
  Select("A1");
  EXPECT_EQ(ListOn("A1"), "");
  EXPECT_EQ(Refreshes("Слушает"), 0);
}

TEST_F(DispatchTest, ChangesRefreshOncePerMatchingPairWithTheChangedCellsAsTarget) {
  AddCountingTable(2, "Счёт");
  Save();
  struct Case {
    const char* ranges;
    const char* cell;
    int refreshes;
  } cases[] = {
      {"ввод;Вход2", "B2", 1},                         // one name, compared without regard to case
      {"ввод;Вход2", "B4", 2},                         // two listed names meet the cell
      {"ввод;Вход2", "B4:C4", 2},                      // several cells at once: one event
      {"Ввод;ВВОД", "B3", 2},                          // a name listed twice
      {"Вход2", "B2", 0},         {"Чужое", "B2", 0},  // a name on another sheet never counts
      {"Нет;;Меню", "C2", 0},                          // unknown names and empty entries
      {"Ввод", "A1", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ranges) + " at " + c.cell);
    ui_.Clear();
    Lists(2, c.ranges, "", "");
    Type(c.cell, "5");
    EXPECT_EQ(Refreshes("Счёт"), c.refreshes);
    EXPECT_EQ(ui_.Messages().size(), static_cast<size_t>(c.refreshes));
  }
}

TEST_F(DispatchTest, TableMenuOffersCaptionsAndTheChosenCaptionRefreshesItsTables) {
  AddCountingTable(2, "Вторая", "Коды");
  AddCountingTable(3, "Третья", "Коды");  // a shared caption
  AddCountingTable(4, "Четвёртая", "Итоги");
  AddCountingTable(5, "Пятая", "");  // no caption yet
  Lists(1, "", "", "Меню");
  Lists(2, "", "", "меню");
  Lists(4, "", "", "МЕНЮ;Ввод");
  Lists(5, "", "", "Меню");
  Save();
  Select("F2");
  EXPECT_EQ(ListOn("F2"), "Список городов;Коды;Итоги;");
  Select("B2");
  EXPECT_EQ(ListOn("B2"), "Итоги");  // an area listed by one table offers one caption
  EXPECT_TRUE(ui_.Messages().empty());

  struct Case {
    const char* typed;
    int second, third, fourth, fifth;
  } cases[] = {
      {"Коды", 4, 4, 0, 0},  // four tables list the area: each captioned table refreshes 4 times
      {"Итоги", 0, 0, 4, 0},
      {"коды", 0, 0, 0, 0},  // the caption comparison is exact
      {"Нечто", 0, 0, 0, 0},
      {"", 0, 0, 0, 0},  // an emptied cell chooses no table, not the uncaptioned one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ui_.Clear();
    Type("F2", c.typed);
    EXPECT_EQ(Refreshes("Вторая"), c.second);
    EXPECT_EQ(Refreshes("Третья"), c.third);
    EXPECT_EQ(Refreshes("Четвёртая"), c.fourth);
    EXPECT_EQ(Refreshes("Пятая"), c.fifth);
  }
}

TEST_F(DispatchTest, EventsAreIgnoredWhileOffWithoutConfigurationOrWithoutSink) {
  AddCountingTable(2, "Счёт");
  Lists(2, "Ввод", "", "");
  Save();
  app_.SetEnableEvents(false);
  Type("B2", "1");
  app_.SetEnableEvents(true);
  sink_.reset();
  Type("B2", "2");
  EXPECT_EQ(Refreshes("Счёт"), 0);
  sink_ = std::make_unique<ActiveRange>();
  Type("B2", "3");
  EXPECT_EQ(Refreshes("Счёт"), 1);

  app_.SetDisplayAlerts(false);
  config_->Delete();
  ui_.Clear();
  Type("B2", "4");
  Select("F2");
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_EQ(ListOn("F2"), "");
}

TEST_F(DispatchTest, AnInteractiveTableAsDataMenuWritesBesideTheSelectedCell) {
  AddTable(2, "Рядом", "", false, Variant(1.0));
  SetTableSetting(2, config::kTableOutputHShiftColumn, Variant(1.0));
  SetTableSetting(2, config::kTableOutputVShiftColumn, Variant(0.0));
  SetQuery(2, 1, kCities);
  Lists(2, "", "Меню", "");
  Save();
  Select("F3");
  EXPECT_EQ(Block(*report_, "G3:G4"), (Rows{{"Москва"}, {"Тула"}}));
  EXPECT_TRUE(app_.ScreenUpdating());
  EXPECT_TRUE(app_.EnableEvents());
  // Its Address is empty, so no drop-down can be built; nothing is said.
  EXPECT_EQ(ListOn("F3"), "");
  EXPECT_TRUE(ui_.Messages().empty()) << ui_.Messages()[0].prompt;
}

TEST_F(DispatchTest, BadMenusAndTargetsFailSilently) {
  auto& names = book_.GetNames();
  names.Add("Широкая", "=Данные!$A$1:$B$4");
  names.Add("Спрятанное", "=Отчёт!$J$1:$J$9", false);
  names.Add("Число", "=42");
  AddTable(2, "Лист", "Данные$");     // a whole sheet as Address
  AddTable(3, "Широкая", "Широкая");  // several columns
  for (int t : {2, 3}) SetQuery(t, 1, "SELECT Город, Сумма FROM [Данные$]");
  Lists(2, "", "Спрятанное;Число;Нет", "");
  Lists(3, "", "Спрятанное", "");
  SetQuery(1, 1, kCities);
  Lists(1, "", "Меню", "");
  report_->GetRange("F4:F5").Merge();
  Save();
  struct Case {
    const char* select;
    const char* list;  // on the selection's first cell
  } cases[] = {
      {"J2", ""},            // hidden names count, but both tables' menus are refused
      {"F:F", "=Города"},    // a whole column as target
      {"F4:F5", "=Города"},  // merged cells
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.select);
    Select(c.select);
    EXPECT_EQ(report_->GetRange(c.select).GetValidation().Formula1(), c.list);
  }
  for (const auto& m : ui_.Messages()) ADD_FAILURE() << m.title << ": " << m.prompt;
}

TEST_F(DispatchTest, ShowTableMenuBuildsTheSameListWhateverTheCaseOfTheArea) {
  AddCountingTable(2, "Вторая", "Б");
  Lists(1, "", "", "меню;Меню");
  Lists(2, "", "", "МЕНЮ");
  Save();
  excel::Range cell = report_->GetRange("F5");
  ShowTableMenu(app_, cell, "мЕнЮ");
  EXPECT_EQ(cell.GetValidation().Formula1(), "Список городов;Список городов;Б");
  ShowTableMenu(app_, cell, "Нет");  // no table lists it: an empty list is refused
  EXPECT_EQ(cell.GetValidation().Formula1(), "");
  EXPECT_TRUE(ui_.Messages().empty());
}

}  // namespace
}  // namespace lumora::triggers
