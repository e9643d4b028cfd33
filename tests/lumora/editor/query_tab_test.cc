// The query tab driven as a person drives it: the option page, the manual switch, clearing,
// copying and the preview of the current query.
#include <string>
#include <vector>

#include "lumora/query/sql_builder.h"
#include "tests/lumora/editor/editor_fixture.h"

namespace lumora::editor::testing {
namespace {

using config::BlockCell;

// Each helper works on table 1, which lives in row 2 of the config sheet. SetQuery writes one cell
// of query q there, and Stored reads the same cell back, so a test can check exactly what a click
// wrote.
class QueryTabTest : public EditorTest {
 protected:
  // Table 1 "Т" whose query 1 lists the data sheet's cities and sums.
  void AddTable() {
    SetRow(1, {"Т", "Итоги", true, false, 1, "", "", 0});
    // Each source entry is "table,alias". Here the alias repeats the bracketed sheet name, so the
    // columns below are qualified as "[Данные$].Город".
    SetQuery(1, BlockCell::Sources, "[Данные$],[Данные$]");
    // Columns are "qualified field,caption" pairs separated by ";". These two make query 1 a plain
    // two-column select over the data sheet.
    SetQuery(1, BlockCell::Columns, "[Данные$].Город,Город;[Данные$].Сумма,Сумма");
    SetQuery(1, BlockCell::QueryActive, true);
    Save();
  }
  void SetQuery(int q, BlockCell cell, const excel::Variant& value) {
    Config().Cells(2, config::QueryColumn(q, cell)).SetValues({{value}});
  }
  // The text is read back from the workbook cell, not from a control, so each check sees what
  // reached _Config_.
  std::string Stored(int q, BlockCell cell) { return QueryCellText(1, q, cell); }
  // Selects the table and turns to the query pages.
  static void OpenTable(forms::UserActions& act) {
    // The table has to be selected before MultiPageMain page 0 is chosen. Until a table is
    // current, that page stays disabled, as the table-list tests show.
    act.SelectItem("ListBoxTables", 0);
    act.ChooseTab("MultiPageMain", 0);
  }
  // The page index is looked up from its caption when the test runs, so a test names the page it
  // means.
  static void ChoosePage(forms::UserActions& act, const char* caption) {
    act.ChooseTab("MultiPageConfig", act.ItemIndex("MultiPageConfig", caption));
  }
  // Tab indexes start at 0, so the caption of query q is at index q - 1.
  static std::string TabCaption(FormLumora& form, int index) {
    return form.Form().Get<forms::TabStrip>("TabStripQueries").TabCaption(index);
  }
};

// QueryOptions holds 30 ";"-separated fields, and the SQL cell is rebuilt after each option that
// feeds it. Field 1 is the distinct flag and field 2 is the top value, both checked in the SQL
// text.
TEST_F(QueryTabTest, OptionControlsStoreTheirFieldAndRebuildWhereTheSqlDependsOnThem) {
  AddTable();
  const std::string padding(27, ';');  // fields 4 to 30 of a 30-field list
  Session([&](FormLumora&, forms::UserActions& act) {
    OpenTable(act);
    ChoosePage(act, "Настройки");
    // The value is stored as typed, leading blank included, yet the SQL reads "TOP 5" with a
    // single blank.
    act.TypeAndCommit("TextBoxQueryTopValue", " 5");
    EXPECT_EQ(Stored(1, BlockCell::QueryOptions), "; 5;" + padding);
    EXPECT_NE(Stored(1, BlockCell::Query).find("SELECT TOP 5 "), std::string::npos);
    // "True" goes into field 1, and DISTINCT is placed before TOP in the rebuilt text.
    act.Click("CheckBoxQueryDistinct");
    EXPECT_EQ(Stored(1, BlockCell::QueryOptions), "True; 5;" + padding);
    EXPECT_NE(Stored(1, BlockCell::Query).find("SELECT DISTINCT TOP 5 "), std::string::npos);
    act.Click("CheckBoxQueryClearRange");
    act.Click("CheckBoxQueryAttach");
    act.Click("CheckBoxQueryHorz");
    act.Click("CheckBoxQueryHeader");
    act.SelectItem("ComboBoxQueryOutput", act.ItemIndex("ComboBoxQueryOutput", "Данные$"));
    // Field 3 takes the chosen output sheet and field 7 stays empty. The four ticked boxes fill
    // fields 4, 5, 6 and 8. Seven separators end field 8, and 22 more bring the list to 30 fields.
    EXPECT_EQ(Stored(1, BlockCell::QueryOptions),
              "True; 5;Данные$;True;True;True;;True" + std::string(22, ';'));
    // Unticking the horizontal box writes "False" into field 6 rather than emptying it. rfind with
    // position 0 is a prefix test, so the fields after it are not checked.
    act.Click("CheckBoxQueryHorz");
    EXPECT_EQ(Stored(1, BlockCell::QueryOptions).rfind("True; 5;Данные$;True;True;False;", 0), 0u);
  });
}

TEST_F(QueryTabTest, NameAndActiveFlagShowInTheTabCaption) {
  AddTable();
  Session([&](FormLumora& form, forms::UserActions& act) {
    OpenTable(act);
    ChoosePage(act, "Настройки");
    act.TypeAndCommit("TextBoxQueryName", "Города");
    EXPECT_EQ(Stored(1, BlockCell::QueryName), "Города");
    EXPECT_EQ(TabCaption(form, 0), "Города");
    // AddTable stored the query as active, so this click unticks it. The caption then gains the
    // "*" that marks an inactive query.
    act.Click("CheckBoxQueryActive");
    EXPECT_EQ(Stored(1, BlockCell::QueryActive), "False");
    EXPECT_EQ(TabCaption(form, 0), "*Города");
    // An emptied name is stored empty; the tab rebuild gives it the default name.
    act.TypeAndCommit("TextBoxQueryName", "");
    EXPECT_EQ(TabCaption(form, 0), "*Запрос1");
    // The default is written back to the cell as well. Name, caption and stored text all follow
    // the query's number.
    EXPECT_EQ(Stored(1, BlockCell::QueryName), "Запрос1");
  });
}

TEST_F(QueryTabTest, ManualSwitchUnlocksTheTextAndUntickingRebuildsIt) {
  AddTable();
  Session([&](FormLumora& form, forms::UserActions& act) {
    OpenTable(act);
    ChoosePage(act, "Запрос");
    auto& text = Get<forms::TextBox>(form, "TextBoxQuery");
    std::string built = Stored(1, BlockCell::Query);
    // While the query is built from its definition, the SQL box stays read-only.
    EXPECT_TRUE(text.Locked());
    act.Click("CheckBoxManualQuery");
    EXPECT_FALSE(text.Locked());
    EXPECT_EQ(Stored(1, BlockCell::ManualQuery), "True");
    act.Type("TextBoxQuery", "SELECT 1");
    EXPECT_EQ(Stored(1, BlockCell::Query), "SELECT 1");  // every keystroke is stored
    act.Click("CheckBoxManualQuery");
    EXPECT_TRUE(text.Locked());
    EXPECT_EQ(Stored(1, BlockCell::ManualQuery), "False");
    // Unticking drops the typed "SELECT 1". The builder restores exactly the text it made before
    // the switch, since the definition did not change.
    EXPECT_EQ(Stored(1, BlockCell::Query), built);
  });
}

// This query has a manual text but no sources. Once it leaves manual mode, the builder has nothing
// to build from and stores its error text in place of "SELECT 1".
TEST_F(QueryTabTest, UntickingManualOnAQueryWithoutSourcesStoresTheErrorText) {
  SetRow(1, {"Т", "Итоги", true, false, 1, "", "", 0});
  SetQuery(1, BlockCell::ManualQuery, true);
  SetQuery(1, BlockCell::Query, "SELECT 1");
  Save();
  Session([&](FormLumora&, forms::UserActions& act) {
    OpenTable(act);
    ChoosePage(act, "Запрос");
    act.Click("CheckBoxManualQuery");
    EXPECT_TRUE(query::IsErrorText(Stored(1, BlockCell::Query))) << Stored(1, BlockCell::Query);
  });
}

TEST_F(QueryTabTest, ClearAsksThenEmptiesTheDefinitionAndLeavesTheQueryInactive) {
  AddTable();
  SetQuery(1, BlockCell::QueryName, "Города");
  SetQuery(1, BlockCell::QueryOptions, "True;5");
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    OpenTable(act);
    // The queued Cancel answers the first confirmation only, so the first click must leave the
    // definition untouched.
    ui_.QueueAnswer(excel::msgbox::kCancel);
    act.Click("CommandButtonQueryClear");
    EXPECT_EQ(Stored(1, BlockCell::Sources), "[Данные$],[Данные$]");
    act.Click("CommandButtonQueryClear");
    // Both confirmations are recorded. The second has no queued answer and goes ahead, as the
    // emptied cells below show.
    ASSERT_EQ(ui_.Messages().size(), 2u);
    EXPECT_EQ(ui_.Messages()[1].prompt, "Очистить запрос {Города}");
    EXPECT_EQ(ui_.Messages()[1].title, "[Lumora]");
    for (BlockCell cell :
         {BlockCell::Sources, BlockCell::Columns, BlockCell::Query, BlockCell::QueryOptions}) {
      EXPECT_EQ(Stored(1, cell), "") << static_cast<int>(cell);
    }
    // Clearing keeps the name and sets the active flag to "False", so the caption shows "*Города".
    EXPECT_EQ(Stored(1, BlockCell::QueryName), "Города");
    EXPECT_EQ(Stored(1, BlockCell::QueryActive), "False");
    EXPECT_EQ(TabCaption(form, 0), "*Города");
    EXPECT_EQ(Get<forms::ListBox>(form, "ListBoxColumns").ListCount(), 0);
  });
}

TEST_F(QueryTabTest, CopyGoesIntoTheFirstEmptyQueryUnderItsOwnName) {
  AddTable();
  SetQuery(1, BlockCell::QueryOptions, "True;5");
  // A manual flag alone makes query 2 count as not empty, so the copy skips it. Query 3, with
  // columns but no sources, is taken.
  SetQuery(2, BlockCell::ManualQuery, true);
  SetQuery(3, BlockCell::Columns, "x,y");  // columns without sources: still empty
  SetQuery(3, BlockCell::QueryName, "Третий");
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    OpenTable(act);
    act.Click("CommandButtonQueryCopy");
    EXPECT_EQ(ui_.Messages().back().prompt,
              "Скопировать запрос {Запрос1} в пустой запрос {Третий}");
    EXPECT_EQ(Stored(3, BlockCell::Sources), "[Данные$],[Данные$]");
    EXPECT_EQ(Stored(3, BlockCell::Columns), Stored(1, BlockCell::Columns));
    EXPECT_EQ(Stored(3, BlockCell::QueryOptions), "True;5");
    // The target keeps its own name while sources, columns and options come from query 1.
    EXPECT_EQ(Stored(3, BlockCell::QueryName), "Третий");
    EXPECT_EQ(TabCaption(form, 2), "Третий");
    // The copy neither moves the current query nor activates another sheet.
    EXPECT_EQ(form.State().CurrentQuery(), 1);
    EXPECT_EQ(app_.ActiveSheet()->Name(), "Отчёт");
  });
}

TEST_F(QueryTabTest, CopyWithoutAnEmptyQueryOnlyTellsSo) {
  AddTable();
  // Queries 2 to 16 all get sources, so no query is left empty.
  for (int q = 2; q <= 16; ++q) SetQuery(q, BlockCell::Sources, "[Данные$],[Данные$]");
  Save();
  Session([&](FormLumora&, forms::UserActions& act) {
    OpenTable(act);
    act.Click("CommandButtonQueryCopy");
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_EQ(ui_.Messages()[0].prompt, "Невозможно сделать копию запроса - нет пустых запросов");
    EXPECT_EQ(ui_.Messages()[0].style, excel::msgbox::kCritical);
  });
}

TEST_F(QueryTabTest, ExecuteShowsTheHeaderAndTheFirstRecordsInThePreview) {
  AddTable();
  // Row 4 adds a record whose sum cell is empty. In the preview that cell shows as an empty
  // string.
  data_->Cells(4, 1).SetValues({{"Орёл", excel::Variant()}});
  SetQuery(1, BlockCell::QueryActive, false);  // the preview runs inactive queries too
  SetQuery(1, BlockCell::Query, "SELECT Город, Сумма FROM [Данные$]");
  SetQuery(1, BlockCell::QueryOptions, ";;;;;;;True");
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    OpenTable(act);
    act.Click("CommandButtonQueryExecute");
    using Rows = std::vector<std::vector<std::string>>;
    EXPECT_EQ(form.LastPreview(),
              (Rows{{"Город", "Сумма"}, {"Москва", "10"}, {"Тула", "20"}, {"Орёл", ""}}));
  });
  // ui_.Forms lists the forms shown, in order. The preview form opens once, after the main form.
  EXPECT_EQ(ui_.Forms(), (std::vector<std::string>{"FormLumora", "FormQueryData"}));
}

// A table with no query definition stores the builder's error text as its SQL. Executing it shows
// no preview form and no message.
TEST_F(QueryTabTest, ExecuteOfAnErrorTextOpensNothing) {
  SetRow(1, {"Т", "Итоги", true, false, 1, "", "", 0});
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    OpenTable(act);
    act.Click("CommandButtonQueryExecute");
    EXPECT_TRUE(form.LastPreview().empty());
  });
  EXPECT_EQ(ui_.Forms(), std::vector<std::string>{"FormLumora"});
  EXPECT_TRUE(ui_.Messages().empty());
}

}  // namespace
}  // namespace lumora::editor::testing
