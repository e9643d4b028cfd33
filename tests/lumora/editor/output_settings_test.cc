// The table output settings, the menu switches and the two output buttons, driven as a
// person drives them.
#include <string>

#include "tests/lumora/editor/editor_fixture.h"

namespace lumora::editor::testing {
namespace {

using config::BlockCell;

// Builds on EditorTest directly, so no config sheet exists until a test writes a table row. Row 1
// of that sheet holds the menu switches, and table t lives on row t + 1.
class OutputSettingsTest : public EditorTest {
 protected:
  // Table t with a manual query that lists the data sheet's cities, output mode `mode`.
  void AddCityTable(int t, const std::string& name, const std::string& address, int mode) {
    // The output mode is the eighth value of the row. The cells below are set directly in query
    // 1's block.
    SetRow(t, {name, address, true, false, t, "", "", mode});
    auto cell = [](BlockCell k) { return config::QueryColumn(1, k); };
    Config().Cells(t + 1, cell(BlockCell::ManualQuery)).SetValues({{true}});
    Config().Cells(t + 1, cell(BlockCell::Query)).SetValues({{"SELECT Город FROM [Данные$]"}});
    Config().Cells(t + 1, cell(BlockCell::QueryActive)).SetValues({{true}});
    // The eighth option field set to True gives the query a header row, as the query page fixture
    // also uses it.
    Config().Cells(t + 1, cell(BlockCell::QueryOptions)).SetValues({{";;;;;;;True"}});
  }
};

// The rule checked: the address box is enabled only in mode 0, and both shift boxes only in mode
// 1. The cases go to modes 1 and 2 and back to 0, so each box is switched both ways.
TEST_F(OutputSettingsTest, ModeButtonsStoreTheModeAndKeepTheInvariant) {
  SetRow(1, {"Т", "Итоги", true, false, 1, "", "", 0});
  Save();
  const struct {
    const char* button;
    const char* stored;
    bool address, shifts;
  } cases[] = {
      {"OptionButtonTableModeOutput2", "1", false, true},
      {"OptionButtonTableModeOutput3", "2", false, false},
      {"OptionButtonTableModeOutput1", "0", true, false},
  };
  Session([&](FormLumora& form, forms::UserActions& act) {
    EXPECT_TRUE(form.Form().Find("ComboBoxAddress")->Enabled());
    EXPECT_FALSE(form.Form().Find("TextBoxTableOutputHShift")->Enabled());
    for (const auto& c : cases) {
      SCOPED_TRACE(c.button);
      act.Click(c.button);
      // Table 1 is on config row 2, where the button's mode is read back as the text 0, 1 or 2.
      EXPECT_EQ(Cell(2, config::kTableModeOutputColumn), c.stored);
      EXPECT_EQ(form.Form().Find("ComboBoxAddress")->Enabled(), c.address);
      EXPECT_EQ(form.Form().Find("TextBoxTableOutputHShift")->Enabled(), c.shifts);
      EXPECT_EQ(form.Form().Find("TextBoxTableOutputVShift")->Enabled(), c.shifts);
    }
  });
}

// The cases run in order in one session, so later ones see earlier edits. The caption is typed
// three times and ends as =Итоги; the style box is set twice and ends at 18.
TEST_F(OutputSettingsTest, EachSettingControlStoresWhatThePersonCommits) {
  SetRow(1, {"Т", "Итоги", true, false, 1, "", "", 1, 1, 0, false, 3, false, "Старое"});
  Save();
  const struct {
    const char* control;
    const char* action;  // "click", "type:<text>" or "choose:<row>"
    int row, column;
    const char* stored;
  } cases[] = {
      {"CheckBoxHeader", "click", 2, config::kHeaderColumn, "False"},
      {"CheckBoxTableInterface", "click", 2, config::kTableInterfaceColumn, "True"},
      {"TextBoxTableCaption", "type:Отчёт по городам", 2, config::kTableCaptionColumn,
       "Отчёт по городам"},
      {"TextBoxTableOutputHShift", "type:-2", 2, config::kTableOutputHShiftColumn, "-2"},
      {"TextBoxTableOutputVShift", "type:abc", 2, config::kTableOutputVShiftColumn, "abc"},
      {"CheckBoxTableAutoFilter", "click", 2, config::kTableAutoFilterColumn, "True"},
      {"CheckBoxTableBorder", "click", 2, config::kTableBorderColumn, "True"},
      {"ComboBoxTableStyle", "choose:0", 2, config::kTableStyleColumn, ""},
      {"TextBoxTableCaption", "type:", 2, config::kTableCaptionColumn, ""},
      {"TextBoxTableCaption", "type:=Итоги", 2, config::kTableCaptionColumn, "=Итоги"},
      {"ComboBoxTableStyle", "choose:18", 2, config::kTableStyleColumn, "18"},
      {"CheckBoxMenuConfig", "click", 1, config::kMenuConfigColumn, "False"},
      {"CheckBoxMenuRefreshAll", "click", 1, config::kMenuRefreshAllColumn, "True"},
  };
  Session([&](FormLumora&, forms::UserActions& act) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.control);
      std::string action = c.action;
      // Controls whose names contain Menu sit on main tab 2, the others on the table tab 1.
      std::string page =
          std::string(c.control).find("Menu") != std::string::npos ? "config" : "table";
      act.ChooseTab("MultiPageMain", page == "config" ? 2 : 1);
      // AutoFilter, Border and the style box are on page 1 of the table parameters, the rest on
      // page 0. The page is turned first, as a person would turn it.
      bool post = action == "click" && (std::string(c.control) == "CheckBoxTableAutoFilter" ||
                                        std::string(c.control) == "CheckBoxTableBorder");
      post = post || std::string(c.control) == "ComboBoxTableStyle";
      if (page == "table") act.ChooseTab("MultiPageTableParameters", post ? 1 : 0);
      // Row 1's refresh-all cell is read before each action, so the check below can show that
      // clicking CheckBoxMenuConfig leaves it alone.
      std::string d1 = Cell(1, config::kMenuRefreshAllColumn);
      if (action == "click") {
        act.Click(c.control);
      } else if (action.rfind("type:", 0) == 0) {
        // The text after type: is typed and committed. choose: is seven characters long, so what
        // follows it parses as the row to select.
        act.TypeAndCommit(c.control, action.substr(5));
      } else {
        act.SelectItem(c.control, std::stoi(action.substr(7)));
      }
      EXPECT_EQ(Cell(c.row, c.column), c.stored);
      if (std::string(c.control) == "CheckBoxMenuConfig") {
        EXPECT_EQ(Cell(1, config::kMenuRefreshAllColumn), d1);  // D1 unchanged
      }
    }
  });
  // Reopen saves and reloads the file, so the checks below see the kinds of values the workbook
  // keeps.
  Reopen();
  EXPECT_EQ(Cell(2, config::kTableCaptionColumn), "=Итоги");  // a text, not a formula
  // The chosen style 18 and the typed -2 come back as numbers, while abc stays text.
  EXPECT_TRUE(Config().Cells(2, config::kTableStyleColumn).Value().Kind() ==
              excel::VariantKind::Number);
  EXPECT_TRUE(Config().Cells(2, config::kTableOutputHShiftColumn).Value().Kind() ==
              excel::VariantKind::Number);
  EXPECT_TRUE(Config().Cells(2, config::kTableOutputVShiftColumn).Value().IsText());
}

// Three tables list the data sheet's cities in modes 0, 1 and 2. Only the mode 1 table counts as
// interactive, and neither output button may write it.
TEST_F(OutputSettingsTest, OutputButtonsSkipInteractiveTables) {
  book_->GetNames().Add("Выход1", "=Отчёт!$A$20:$A$30");
  book_->GetNames().Add("Выход3", "=Отчёт!$C$20:$C$30");
  book_->GetNames().Add("Город", "=Отчёт!$F$20");
  AddCityTable(1, "Первая", "Выход1", 0);
  AddCityTable(2, "Вторая", "Выход3", 1);
  AddCityTable(3, "Третья", "Отчёт$", 2);
  Save();
  Session([&](FormLumora&, forms::UserActions& act) {
    // Row 1 of the tables list is the second table, the mode 1 one, so the single-table button
    // shows a message instead of writing C20:C30.
    act.SelectItem("ListBoxTables", 1);
    act.Click("CommandButtonTableRefresh");
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_EQ(ui_.Messages()[0].prompt, "Таблица может быть выведена только интерактивно");
    EXPECT_EQ(ui_.Messages()[0].style, excel::msgbox::kInformation);
    EXPECT_EQ(excel::ToText(report_->GetRange("C21").Value()), "");
    // Output all writes the other two tables and skips this one without a second message.
    act.Click("CommandButtonTableRefreshAll");
  });
  EXPECT_EQ(ui_.Messages().size(), 1u);
  // Row 20 takes the header Город, so the first city lands in row 21.
  EXPECT_EQ(excel::ToText(report_->GetRange("A21").Value()), "Москва");  // table 1, mode 0
  EXPECT_EQ(excel::ToText(report_->GetRange("C21").Value()), "");        // table 2, interactive
  // The mode 2 table puts its Город value straight into the single cell named Город, F20.
  EXPECT_EQ(excel::ToText(report_->GetRange("F20").Value()), "Москва");  // table 3, by names
}

// The table is switched to a built query while its Query cell still holds the manual SQL from
// AddCityTable. Output must first rebuild that cell from Sources and Columns.
TEST_F(OutputSettingsTest, OutputTableSavesThePendingQueryPagesFirst) {
  book_->GetNames().Add("Выход1", "=Отчёт!$A$20:$A$30");
  AddCityTable(1, "Первая", "Выход1", 0);
  Config().Cells(2, config::QueryColumn(1, BlockCell::ManualQuery)).SetValues({{false}});
  Config().Cells(2, config::QueryColumn(1, BlockCell::Sources)).SetValues({{"Данные$,Д"}});
  Config().Cells(2, config::QueryColumn(1, BlockCell::Columns)).SetValues({{"Д.Сумма,Сумма"}});
  Save();
  // No table is selected here; the click acts on the table the form shows when it opens.
  Session([&](FormLumora&, forms::UserActions& act) { act.Click("CommandButtonTableRefresh"); });
  EXPECT_NE(QueryCellText(1, 1, BlockCell::Query).find("Сумма"), std::string::npos);
  EXPECT_EQ(QueryCellText(1, 1, BlockCell::Columns), "Д.Сумма,Сумма");
  EXPECT_EQ(QueryCellText(1, 1, BlockCell::Sources), "Данные$,Д");
  // A21 holds 10, the first Сумма and not a city, which shows the rebuilt SQL ran rather than the
  // old one.
  EXPECT_EQ(excel::ToText(report_->GetRange("A21").Value()), "10");
  EXPECT_EQ(app_.ActiveSheet()->Name(), "Отчёт");
}

}  // namespace
}  // namespace lumora::editor::testing
