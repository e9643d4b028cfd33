// Workbook names: which names cover several rows, and naming the selection.
#include "lumora/config/workbook_names.h"

#include <gtest/gtest.h>

#include "platform/excel/names.h"
#include "tests/lumora/config/model_workbook.h"

namespace lumora::config {
namespace {

using platform::excel::Area;

class WorkbookNamesTest : public ::testing::Test {
 protected:
  void SetUp() override { model_.Data().SetName("Лист1"); }
  platform::excel::Names& Names() { return model_.Book().GetNames(); }
  testing::ModelWorkbook model_;
  platform::excel::Application& app_ = model_.App();
};

TEST_F(WorkbookNamesTest, MultiRowNamesCases) {
  Names().Add("Продажи", "=Лист1!$A$1:$C$10");
  Names().Add("Шапка", "=Лист1!$A$1:$Z$1");
  Names().Add("Ячейка", "=Лист1!$B$2");
  Names().Add("Ставка", "=0.2");
  Names().Add("Лист1!Местное", "=Лист1!$A$1:$A$2");
  struct Case {
    const char* name;
    bool multi_row;
  } cases[] = {
      {"Продажи", true},       {"ПРОДАЖИ", true},
      {"продажи", true},       {"Шапка", false},    // one row, many columns
      {"Ячейка", false},       {"Ставка", false},   // a constant has no range
      {"Лист1!Местное", true}, {"Местное", false},  // sheet-scoped names carry their sheet
      {"Нет", false},          {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsMultiRowName(app_, c.name), c.multi_row);
  }
}

TEST_F(WorkbookNamesTest, NameSelectionNeedsSeveralRows) {
  model_.Data().SetSelection(Area{2, 1, 6, 3}, 2, 1);
  EXPECT_TRUE(NameSelection(app_, "Отчет"));
  ASSERT_NE(Names().Find("Отчет"), nullptr);
  EXPECT_EQ(Names().Find("Отчет")->RefersTo(), "=Лист1!$A$2:$C$6");
  EXPECT_TRUE(IsMultiRowName(app_, "отчет"));

  // The same text again replaces the reference.
  model_.Data().SetSelection(Area{10, 2, 11, 2}, 10, 2);
  EXPECT_TRUE(NameSelection(app_, "Отчет"));
  EXPECT_EQ(Names().Find("Отчет")->RefersTo(), "=Лист1!$B$10:$B$11");
  EXPECT_EQ(Names().Count(), 1);

  // A single row, however wide, is refused and leaves no name.
  model_.Data().SetSelection(Area{3, 1, 3, 8}, 3, 1);
  EXPECT_FALSE(NameSelection(app_, "Строка"));
  EXPECT_EQ(Names().Find("Строка"), nullptr);

  // A text the host refuses as a name answers false.
  model_.Data().SetSelection(Area{2, 1, 6, 3}, 2, 1);
  EXPECT_FALSE(NameSelection(app_, "Мой отчет"));
  EXPECT_FALSE(NameSelection(app_, "A1"));
  EXPECT_FALSE(NameSelection(app_, ""));
  EXPECT_EQ(Names().Count(), 1);
}

TEST_F(WorkbookNamesTest, SelectionOnASheetNeedingQuotes) {
  model_.Data().SetName("Мой лист");
  model_.Data().SetSelection(Area{1, 1, 2, 1}, 1, 1);
  EXPECT_TRUE(NameSelection(app_, "Блок"));
  EXPECT_EQ(Names().Find("Блок")->RefersTo(), "='Мой лист'!$A$1:$A$2");
  EXPECT_TRUE(IsMultiRowName(app_, "Блок"));
}

TEST(WorkbookNamesWithoutWorkbookTest, AnswerFalse) {
  platform::excel::ScriptedUi ui;
  platform::excel::Application app(&ui);
  EXPECT_FALSE(IsMultiRowName(app, "Продажи"));
  EXPECT_FALSE(NameSelection(app, "Продажи"));
}

}  // namespace
}  // namespace lumora::config
