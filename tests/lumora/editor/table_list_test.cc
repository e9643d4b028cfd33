// The configuration form's opening sequence, navigation and table list, driven as a person
// drives it, with what reached _Config_ read back from the saved workbook.
#include <string>
#include <vector>

#include "tests/lumora/editor/editor_fixture.h"

namespace lumora::editor::testing {
namespace {

using config::BlockCell;

// Reads the first column of every row of a list, in list order.
std::vector<std::string> ListTexts(const forms::ListControl& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.ListCount(); ++i) out.push_back(list.List(i, 0));
  return out;
}

// Reads every tab caption of the query strip. Index q - 1 holds query q.
std::vector<std::string> Tabs(FormLumora& form) {
  auto& strip = form.Form().Get<forms::TabStrip>("TabStripQueries");
  std::vector<std::string> out;
  for (int i = 0; i < strip.TabCount(); ++i) out.push_back(strip.TabCaption(i));
  return out;
}

TEST_F(EditorTest, ANewWorkbookOpensWithAnEmptyListAndPreparedConfig) {
  Session([&](FormLumora& form, forms::UserActions&) {
    for (const char* button : {"CommandButtonDelTable", "CommandButtonTableCopy",
                               "CommandButtonTableRefresh", "CommandButtonTableRefreshAll"}) {
      // Every button that acts on an existing table starts disabled, while adding a table stays
      // possible.
      EXPECT_FALSE(form.Form().Find(button)->Enabled()) << button;
    }
    EXPECT_TRUE(form.Form().Find("CommandButtonAddTable")->Enabled());
    EXPECT_FALSE(form.Form().Find("TabStripQueries")->Visible());
    EXPECT_FALSE(form.Form().Find("MultiPageMain")->Enabled());
    EXPECT_EQ(Get<forms::ListBox>(form, "ListBoxTables").ListCount(), 0);
    EXPECT_FALSE(form.Form().Find("PageJoin")->Visible());
    EXPECT_TRUE(Get<forms::TextBox>(form, "TextBoxQuery").Locked());
    EXPECT_EQ(app_.ActiveSheet()->Name(), "Отчёт");  // creating _Config_ did not move the view
  });
  // Reopen reads the saved workbook, so the checks below see only what the session stored.
  Reopen();
  EXPECT_EQ(Config().Visible(), excel::SheetVisibility::VeryHidden);
  // The two menu flags are kept in config row 1, above the table rows.
  EXPECT_EQ(Cell(1, config::kMenuRefreshAllColumn), "False");
  EXPECT_EQ(Cell(1, config::kMenuConfigColumn), "True");
}

TEST_F(EditorTest, AddingWithATwoRowSelectionNamesItAndStoresTheAddress) {
  report_->GetRange("B5:C7").Select();
  Session([&](FormLumora& form, forms::UserActions& act) {
    // The first free default name "Лум1" is given. The new table becomes current, which enables
    // the pages and shows the query tabs.
    act.Click("CommandButtonAddTable");
    EXPECT_EQ(ListTexts(Get<forms::ListBox>(form, "ListBoxTables")),
              std::vector<std::string>{"Лум1"});
    EXPECT_EQ(form.State().CurrentTable(), 1);
    EXPECT_TRUE(form.Form().Find("MultiPageMain")->Enabled());
    EXPECT_TRUE(form.Form().Find("TabStripQueries")->Visible());
    // A fresh table's tabs were built before its current query became active.
    std::vector<std::string> expected;
    // All 16 captions carry the "*" of an inactive query.
    for (int q = 1; q <= 16; ++q) expected.push_back("*Запрос" + std::to_string(q));
    EXPECT_EQ(Tabs(form), expected);
  });
  Reopen();
  const struct {
    int column;
    const char* text;
  } cells[] = {{config::kTableNameColumn, "Лум1"},
               {config::kAddressColumn, "Лум1"},
               {config::kHeaderColumn, "True"},
               {config::kTableAutoFilterColumn, "False"},
               {config::kOrderColumn, "1"},
               {config::kTableModeOutputColumn, "False"},
               {config::kTableOutputHShiftColumn, "1"},
               {config::kTableOutputVShiftColumn, "0"}};
  for (const auto& c : cells) EXPECT_EQ(Cell(2, c.column), c.text) << c.column;
  EXPECT_EQ(QueryCellText(1, 1, BlockCell::ManualQuery), "False");
  EXPECT_EQ(QueryCellText(1, 1, BlockCell::QueryActive), "True");
  // Default names are written for every query down to 16, not only for query 1.
  EXPECT_EQ(QueryCellText(1, 16, BlockCell::QueryName), "Запрос16");
  EXPECT_EQ(book_->GetNames().Item("Лум1").RefersTo(), "=Отчёт!$B$5:$C$7");
  // The selection's top-left cell gets a default header text.
  EXPECT_EQ(excel::ToText(book_->GetWorksheets().Item("Отчёт").GetRange("B5").Value()), "Поле1");
}

TEST_F(EditorTest, AddressOfAnAddedTableDependsOnSelectionAndExistingName) {
  const struct {
    const char* what;
    const char* selection;
    const char* existing_name_ref;  // a name "Лум1" defined before
    const char* address;
  } cases[] = {
      {"single cell, no name", "B5", nullptr, ""},
      {"single cell, a multi-row name of the table's name", "B5", "=Данные!$A$1:$B$3", "Лум1"},
      {"single cell, a one-row name of the table's name", "B5", "=Данные!$A$1:$B$1", ""},
  };
  // Each case adds a table into config row 2. After the checks, the row and any "Лум1" name are
  // removed, so the next case starts from the same state.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.existing_name_ref != nullptr) book_->GetNames().Add("Лум1", c.existing_name_ref);
    report_->Activate();
    report_->GetRange(c.selection).Select();
    Session([&](FormLumora&, forms::UserActions& act) { act.Click("CommandButtonAddTable"); });
    EXPECT_EQ(Cell(2, config::kAddressColumn), c.address);
    Config().Rows(2).Delete();
    if (excel::Name* n = book_->GetNames().Find("Лум1")) n->Delete();
  }
}

TEST_F(EditorTest, RenameReorderCopyAndDeleteWorkOnConfigRows) {
  // Interactive, so loading it leaves the selection alone and a copy keeps its address.
  SetRow(1, {"Первая", "Итоги", true, false, 1, "", "", 1});
  SetRow(2, {"Вторая", "", true, false, 2});
  SetRow(3, {"Третья", "", true, false, 3});
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    auto& tables = Get<forms::ListBox>(form, "ListBoxTables");
    // Rename to a name with blanks: only the name changes.
    act.SelectItem("ListBoxTables", 0);
    act.TypeAndCommit("ComboBoxNewTable", "Новое имя");
    EXPECT_EQ(ListTexts(tables), (std::vector<std::string>{"Новое имя", "Вторая", "Третья"}));
    // Renaming leaves the table's address cell as it was.
    EXPECT_EQ(Cell(2, config::kAddressColumn), "Итоги");
    // Order 0 on the last table moves it to the top; the first table is then current.
    act.SelectItem("ListBoxTables", 2);
    act.TypeAndCommit("TextBoxOrder", "0");
    EXPECT_EQ(ListTexts(tables), (std::vector<std::string>{"Третья", "Новое имя", "Вторая"}));
    // The current table follows list position. After the move, the first row is table 1.
    EXPECT_EQ(form.State().CurrentTable(), 1);
    EXPECT_EQ(tables.ListIndex(), 0);
    // Copy keeps the source's address with a one-cell selection, takes a free name and the
    // source's order, so the sort puts it right after its source; the last row is selected.
    act.SelectItem("ListBoxTables", 1);
    act.Click("CommandButtonTableCopy");
    EXPECT_EQ(ListTexts(tables),
              (std::vector<std::string>{"Третья", "Новое имя", "Лум1", "Вторая"}));
    // After the copy, the last row is selected and current. The name box shows the name on that
    // row.
    EXPECT_EQ(tables.ListIndex(), 3);
    EXPECT_EQ(form.State().CurrentTable(), 4);
    EXPECT_EQ(Get<forms::ComboBox>(form, "ComboBoxNewTable").Text(), "Вторая");
    // Table 3, in config row 4, is the copy. It holds its source's address because the selection
    // was a single cell.
    EXPECT_EQ(Cell(4, config::kAddressColumn), "Итоги");
    // Delete the copy: its address name goes too, and the pages wait for a selection.
    act.SelectItem("ListBoxTables", 2);
    act.Click("CommandButtonDelTable");
    EXPECT_EQ(ListTexts(tables), (std::vector<std::string>{"Третья", "Новое имя", "Вторая"}));
    EXPECT_EQ(book_->GetNames().Find("Итоги"), nullptr);
    EXPECT_FALSE(form.Form().Find("MultiPageMain")->Enabled());
    EXPECT_FALSE(form.Form().Find("ComboBoxNewTable")->Enabled());
  });
  Reopen();
  EXPECT_EQ(Cell(2, 1), "Третья");
  EXPECT_EQ(Cell(3, 1), "Новое имя");
  EXPECT_EQ(Cell(4, 1), "Вторая");
  // After reopening, the config rows follow the list order, and no row is left past the third
  // table.
  EXPECT_EQ(Cell(5, 1), "");
  EXPECT_TRUE(Config().Visible() == excel::SheetVisibility::VeryHidden);
}

TEST_F(EditorTest, DeletingTheLastTableHidesTheQueryTabs) {
  SetRow(1, {"Одна", "", true, false, 1});
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    // No row is chosen by hand before the click, yet the single table is deleted.
    act.Click("CommandButtonDelTable");
    EXPECT_EQ(Get<forms::ListBox>(form, "ListBoxTables").ListCount(), 0);
    EXPECT_FALSE(form.Form().Find("TabStripQueries")->Visible());
    EXPECT_FALSE(form.Form().Find("CommandButtonDelTable")->Enabled());
  });
}

TEST_F(EditorTest, WithEveryDefaultNameTakenNoTableIsLost) {
  // SetRow(n) fills config row n + 1, so tables Лум1 to Лум1000 take rows 2 to 1001.
  for (int n = 1; n <= 1000; ++n) SetRow(n, {"Лум" + std::to_string(n), "", true, false, n});
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    act.TypeAndCommit("ComboBoxNewTable", "");
    EXPECT_EQ(Get<forms::ComboBox>(form, "ComboBoxNewTable").Text(), "Лум1");
    act.Click("CommandButtonAddTable");
    act.Click("CommandButtonTableCopy");
    // The count is still 1000, so neither the add nor the copy made a table, and none of the
    // existing ones was lost.
    EXPECT_EQ(Get<forms::ListBox>(form, "ListBoxTables").ListCount(), 1000);
  });
  EXPECT_EQ(Cell(2, 1), "Лум1");
  // No row was appended after the last table.
  EXPECT_EQ(Cell(1002, 1), "");
}

TEST_F(EditorTest, QueryTabsKeepTheQueryAcrossTablesAndMarkInactiveQueries) {
  SetRow(1, {"Первая", "", true, false, 1});
  SetRow(2, {"Вторая", "", true, false, 2});
  Config().Cells(2, config::QueryColumn(5, BlockCell::QueryName)).SetValues({{"Итог"}});
  Config().Cells(3, config::QueryColumn(5, BlockCell::QueryActive)).SetValues({{true}});
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    act.ChooseTab("MultiPageMain", 0);
    // Tab index 4 is query 5.
    act.ChooseTab("TabStripQueries", 4);
    EXPECT_EQ(form.State().CurrentQuery(), 5);
    EXPECT_EQ(Get<forms::TextBox>(form, "TextBoxQueryName").Text(), "Итог");
    act.SelectItem("ListBoxTables", 1);
    EXPECT_EQ(form.State().CurrentTable(), 2);
    // Switching tables keeps the query number that was current.
    EXPECT_EQ(form.State().CurrentQuery(), 5);
    EXPECT_EQ(Tabs(form)[4], "Запрос5");
    // Table 2's query 1 has no active flag, and an empty flag shows as inactive. Its query 5 has
    // no name, so it shows the default "Запрос5".
    EXPECT_EQ(Tabs(form)[0], "*Запрос1");
  });
}

TEST_F(EditorTest, TheQueryPageRebuildsAVisualQueryAndKeepsAManualOne) {
  SetRow(1, {"Т", "", true, false, 1});
  const auto query_cell = [](int q, BlockCell k) { return config::QueryColumn(q, k); };
  Config().Cells(2, query_cell(1, BlockCell::ManualQuery)).SetValues({{true}});
  Config().Cells(2, query_cell(1, BlockCell::Query)).SetValues({{"SELECT 1 AS x"}});
  Config().Cells(2, query_cell(2, BlockCell::Sources)).SetValues({{"Данные$,Т1"}});
  Config().Cells(2, query_cell(2, BlockCell::Query)).SetValues({{"old text"}});
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    auto& text = Get<forms::TextBox>(form, "TextBoxQuery");
    act.ChooseTab("MultiPageMain", 0);
    act.ChooseTab("TabStripQueries", 1);
    // A query with sources and no manual flag is rebuilt when shown, replacing "old text", and its
    // box is locked.
    EXPECT_TRUE(text.Locked());
    EXPECT_NE(text.Text(), "old text");
    std::string built = text.Text();
    act.ChooseTab("TabStripQueries", 0);
    EXPECT_FALSE(text.Locked());
    act.ChooseTab("MultiPageConfig", 6);  // "Запрос": a manual text stays
    EXPECT_EQ(text.Text(), "SELECT 1 AS x");
    act.ChooseTab("TabStripQueries", 1);
    EXPECT_EQ(text.Text(), built);
    // The rebuilt text is also written to the query's SQL cell.
    EXPECT_EQ(text.Text(), QueryCellText(1, 2, BlockCell::Query));
  });
}

TEST_F(EditorTest, OpeningTwiceFillsEachFixedListOnce) {
  const struct {
    const char* list;
    std::vector<std::string> items;
    int selected;
  } cases[] = {
      {"ComboBoxCriteriaOperator", {"=", "<>", ">", ">=", "<", "<=", "LIKE", "IN"}, 0},
      {"ComboBoxJoinOperator", {"=", "<>", ">", ">=", "<", "<="}, 0},
      {"ComboBoxCriteriaANDOR", {"И", "ИЛИ"}, 0},
      {"ComboBoxSortMode", {"Возрастание", "Убывание"}, -1},
      {"ComboBoxGroupFunc",
       {"Сумма", "Количество", "Среднее", "Максимальное", "Минимальное", "Первое", "Последнее"},
       -1},
      {"ComboBoxTableStyle",
       {"", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16",
        "17", "18"},
       -1},
  };
  Session([&](FormLumora& form, forms::UserActions&) {
    form.UserForm_Activate();  // as after the name editor
    for (const auto& c : cases) {
      SCOPED_TRACE(c.list);
      auto& combo = Get<forms::ComboBox>(form, c.list);
      // A second activation must not append the fixed items again. Each list holds them exactly
      // once.
      EXPECT_EQ(ListTexts(combo), c.items);
      // Only the two operator lists and the AND/OR list preselect their first item. The rest stay
      // unselected.
      EXPECT_EQ(combo.ListIndex(), c.selected);
    }
  });
}

TEST_F(EditorTest, BadConfigCellsOpenAndOnlyLazyDefaultsAreWritten) {
  std::string long_text;
  for (int i = 0; i < 5000; ++i) long_text += "ж";  // 10,000 bytes
  SetRow(1, {42.0, 7.0, "maybe", long_text, "x", ";;Ввод;;", "Итоги;;;", "abc", "wide", long_text,
             3.5, "style", excel::Variant(), long_text, ";"});
  SetRow(2, {"Вторая", excel::Variant(), excel::Variant(), excel::Variant(), excel::Variant(),
             excel::Variant(), excel::Variant(), 99.0, "2", "3"});
  // A gap: row 4 is empty, so row 5 is no table.
  SetRow(4, {"Потерянная"});
  // Query 1 gets a number for its sources, an option list of 13 fields rather than 30, an
  // over-long column list and an active flag that is not a boolean.
  Config().Cells(2, config::QueryColumn(1, BlockCell::Sources)).SetValues({{12.0}});
  Config().Cells(2, config::QueryColumn(1, BlockCell::QueryOptions)).SetValues({{";;;;;;;;;;;;"}});
  Config().Cells(2, config::QueryColumn(1, BlockCell::Columns)).SetValues({{long_text}});
  Config().Cells(2, config::QueryColumn(1, BlockCell::QueryActive)).SetValues({{"нет"}});
  for (int q = 1; q <= 16; ++q) {
    Config().Cells(2, config::QueryColumn(q, BlockCell::QueryName)).SetValues({{"q"}});
  }
  Save();
  // Config rows 1 to 5 and columns 1 to 242 are snapshotted. Every cell the form is not allowed to
  // write is then compared with the text it had.
  auto before = Config().GetRange(excel::Area{1, 1, 5, 242}).Values();
  Session([&](FormLumora& form, forms::UserActions& act) {
    // Only rows 2 and 3 are tables, so exactly two tables are listed.
    EXPECT_EQ(Get<forms::ListBox>(form, "ListBoxTables").ListCount(), 2);
    EXPECT_TRUE(Get<forms::OptionButton>(form, "OptionButtonTableModeOutput3").Value());
    act.SelectItem("ListBoxTables", 1);
    act.ChooseTab("MultiPageMain", 0);
    for (int page = 0; page < 8; ++page) {
      if (page != 1) act.ChooseTab("MultiPageConfig", page);  // the join page is hidden
    }
    // Tab index 3 shows query 4 of the second table. That is why its active flag in row 2 is in
    // the allowed list.
    act.ChooseTab("TabStripQueries", 3);
    act.SelectItem("ListBoxTables", 0);
  });
  auto after = Config().GetRange(excel::Area{1, 1, 5, 242}).Values();
  // What may change: D1 and E1, empty query names and the empty active flags of the queries
  // loaded, and the SQL text of the queries shown, which the pages rebuild.
  const std::vector<std::pair<int, int>> lazy = {
      {1, 4},
      {1, 5},
      {3, config::QueryColumn(1, BlockCell::QueryActive)},
      {2, config::QueryColumn(4, BlockCell::QueryActive)}};
  // r and c start at 0 here, while rows and columns in lazy and the message start at 1.
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 242; ++c) {
      bool allowed = false;
      for (auto [lr, lc] : lazy) allowed = allowed || (lr == r + 1 && lc == c + 1);
      // k is the cell's 1-based place within its query's 12-column block, compared against the
      // BlockCell value. For example, QueryFirstColumn(1) + 13 gives k = 2.
      const int k = (c + 1 - config::QueryFirstColumn(1)) % 12 + 1;
      // SQL cells may change in any row. Query names may change only in row 3, because row 2's
      // names are all "q" and nothing fills them.
      if ((c + 1) >= config::QueryFirstColumn(1) &&
          ((r == 2 && k == static_cast<int>(BlockCell::QueryName)) ||
           k == static_cast<int>(BlockCell::Query))) {
        allowed = true;
      }
      if (!allowed) {
        EXPECT_EQ(excel::ToText(after[r][c]), excel::ToText(before[r][c]))
            << "row " << r + 1 << " column " << c + 1;
      }
    }
  }
  // Table 2's empty query names are filled with defaults numbered by query.
  EXPECT_EQ(Cell(3, config::QueryColumn(2, BlockCell::QueryName)), "Запрос2");
}

}  // namespace
}  // namespace lumora::editor::testing
