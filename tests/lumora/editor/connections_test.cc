// The connections page, the objects page, the name editor and the active-area lists, driven
// as a person drives them.
#include <string>
#include <vector>

#include "tests/lumora/editor/editor_fixture.h"

namespace lumora::editor::testing {
namespace {

// Drives the editor form the way a user would and checks the stored config cells, the workbook's
// names and sheets, and the form's lists after each step. Each test fills config rows with SetRow
// and calls Save before acting inside Session, with tabs chosen before the controls on them are
// used. Answers for ui_ (a connection string, nullopt for a cancelled builder, a define-name
// callback) are queued before the click that uses them. The helper here collects one column of a
// list control, rows 0 to ListCount()-1, for comparison with an expected vector.
std::vector<std::string> Column(const forms::ListControl& list, int column = 0) {
  std::vector<std::string> out;
  for (int i = 0; i < list.ListCount(); ++i) out.push_back(list.List(i, column));
  return out;
}

TEST_F(EditorTest, ConnectionsAreAddedEditedRenamedAndDeletedThroughC1) {
  SetRow(1, {"Т", "", true, false, 1, "", "", 1});  // without tables the pages are disabled
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    act.ChooseTab("MultiPageMain", 2);
    act.ChooseTab("MultiPageConfigSettings", 1);
    // The builder returns DSN=first, and the connection takes the default name Источник1 and is
    // stored as name^string.
    ui_.QueueConnection("DSN=first");
    act.Click("CommandButtonConAdd");
    EXPECT_EQ(Cell(1, config::kConnectionsColumn), "Источник1^DSN=first");
    EXPECT_EQ(Get<forms::TextBox>(form, "TextBoxConName").Text(), "Источник1");
    EXPECT_EQ(Column(Get<forms::ComboBox>(form, "ComboBoxQuerySource")),
              (std::vector<std::string>{"Эта книга", "Источник1"}));
    // Renamed, the default name is free again.
    act.SelectItem("ListBoxConnections", 0);
    act.TypeAndCommit("TextBoxConName", "Склад");
    ui_.QueueConnection("DSN=second");
    act.Click("CommandButtonConAdd");
    // After the rename to Склад, the next add reuses Источник1, and the entries are joined with
    // commas in list order.
    EXPECT_EQ(Cell(1, config::kConnectionsColumn), "Склад^DSN=first,Источник1^DSN=second");
    // Cancelled builders change nothing.
    ui_.QueueConnection(std::nullopt);
    act.Click("CommandButtonConAdd");
    act.SelectItem("ListBoxConnections", 1);
    ui_.QueueConnection(std::nullopt);
    act.Click("CommandButtonConEdit");
    EXPECT_EQ(Cell(1, config::kConnectionsColumn), "Склад^DSN=first,Источник1^DSN=second");
    ui_.QueueConnection("DSN=third");
    act.Click("CommandButtonConEdit");
    // The three adds passed an empty string, and both edits of row 1 passed its current string,
    // the cancelled edit included.
    EXPECT_EQ(ui_.ConnectionPrompts(),
              (std::vector<std::string>{"", "", "", "DSN=second", "DSN=second"}));
    EXPECT_EQ(Cell(1, config::kConnectionsColumn), "Склад^DSN=first,Источник1^DSN=third");
    // Typing into the string box commits to the selected connection without opening the builder.
    act.TypeAndCommit("TextBoxConStr", "DSN=typed");
    EXPECT_EQ(Cell(1, config::kConnectionsColumn), "Склад^DSN=first,Источник1^DSN=typed");
    EXPECT_TRUE(form.Has_Con("Склад"));
    // The lookup is case-sensitive, so the lowercase name is not found.
    EXPECT_FALSE(form.Has_Con("склад"));
    // This removes the selected row 1, so row 0 must be selected again before the second deletion.
    act.Click("CommandButtonConDel");
    act.SelectItem("ListBoxConnections", 0);
    act.Click("CommandButtonConDel");
    EXPECT_EQ(Cell(1, config::kConnectionsColumn), "");
    EXPECT_EQ(Column(Get<forms::ComboBox>(form, "ComboBoxQuerySource")),
              std::vector<std::string>{"Эта книга"});
    EXPECT_EQ(Get<forms::TextBox>(form, "TextBoxConStr").Text(), "");
  });
}

TEST_F(EditorTest, ObjectsPageHidesNamesAndSheets) {
  book_->GetNames().Add("Отчёт!_FilterDatabase", "=Отчёт!$A$1:$B$2", false);
  book_->GetNames().Add("Скрытое", "=Данные!$A$1", false);
  SetRow(1, {"Т", "", true, false, 1, "", "", 1});
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    auto& names = Get<forms::ListBox>(form, "ListBoxHideNames");
    auto& sheets = Get<forms::ListBox>(form, "ListBoxHideSheets");
    // The system name _FilterDatabase is left out, and the name added hidden is listed ticked.
    EXPECT_EQ(Column(names), (std::vector<std::string>{"Ввод", "Итоги", "Скрытое"}));
    EXPECT_TRUE(names.Selected(2));
    EXPECT_EQ(Column(sheets),
              (std::vector<std::string>{"Данные", "Отчёт"}));  // _Config_ is very hidden
    act.ChooseTab("MultiPageMain", 2);
    act.ChooseTab("MultiPageConfigSettings", 2);
    // Each tick changes the name's visibility at once: ticking hides it and unticking shows it.
    act.Tick("ListBoxHideNames", 0, true);
    act.Tick("ListBoxHideNames", 2, false);
    EXPECT_FALSE(book_->GetNames().Item("Ввод").Visible());
    EXPECT_TRUE(book_->GetNames().Item("Скрытое").Visible());
    act.Tick("ListBoxHideSheets", 0, true);
    EXPECT_EQ(data_->Visible(), excel::SheetVisibility::Hidden);
    act.Tick("ListBoxHideSheets", 1, true);  // the last visible sheet stays visible
    EXPECT_EQ(report_->Visible(), excel::SheetVisibility::Visible);
    // The list still shows row 1 ticked even though the sheet stayed visible.
    EXPECT_TRUE(sheets.Selected(1));
  });
  // The hidden name and sheet must survive a save and reopen.
  Reopen();
  EXPECT_FALSE(book_->GetNames().Item("Ввод").Visible());
  EXPECT_EQ(book_->GetWorksheets().Item("Данные").Visible(), excel::SheetVisibility::Hidden);
}

TEST_F(EditorTest, NameEditorReopensTheFormWithTheNewNames) {
  SetRow(1, {"Первая", "", true, false, 1});
  SetRow(2, {"Вторая", "", true, false, 2});
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    act.SelectItem("ListBoxTables", 1);
    act.ChooseTab("MultiPageMain", 0);
    act.ChooseTab("TabStripQueries", 3);
    // Runs when the define-name dialog opens; it adds a name and returns true, as a confirmed
    // dialog would.
    ui_.QueueDefineName([](excel::Names& names) {
      names.Add("Новое", "=Данные!$A$1:$B$3");
      return true;
    });
    act.Click("CommandButtonNameAdd");
    EXPECT_EQ(ui_.Dialogs(), std::vector<int>{excel::kDialogDefineName});
    EXPECT_TRUE(form.Form().Visible());
    // Table 1 and query 1, chosen before the dialog, are still current when the form comes back.
    EXPECT_EQ(form.State().CurrentTable(), 1);
    EXPECT_EQ(form.State().CurrentQuery(), 1);
    auto hidden = Column(Get<forms::ListBox>(form, "ListBoxHideNames"));
    EXPECT_NE(std::find(hidden.begin(), hidden.end(), "Новое"), hidden.end());
    // The source tables come from the provider, which reads the saved file; the output
    // areas come from the workbook itself and offer the new name at once.
    auto& outputs = Get<forms::ComboBox>(form, "ComboBoxQueryOutput");
    EXPECT_GE(act.ItemIndex("ComboBoxQueryOutput", "Новое"), 0);
    EXPECT_GT(outputs.ListCount(), 1);
  });
  EXPECT_EQ(ui_.Forms().size(), 1u);
}

TEST_F(EditorTest, ActiveAreaListsOfferNamesAndStoreTicks) {
  book_->GetNames().Add("Скрытое", "=Данные!$A$1", false);
  book_->GetNames().Add("Свод", "=Отчёт!$H$1:$H$4");
  // The table address "итоги" and the popup entry "СВОД" differ in case from the names Итоги and
  // Свод.
  SetRow(1, {"Т", "итоги", true, false, 1, "ввод;Пропавшее", "", 1, 1, 0, "", "", "", "", "СВОД"});
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    auto& ranges = Get<forms::ListBox>(form, "ListBoxTableActiveRanges");
    auto& popup = Get<forms::ListBox>(form, "ListBoxTableActivePopup");
    // Visible names but the table's own address (compared without regard to case).
    EXPECT_EQ(Column(ranges), (std::vector<std::string>{"Ввод", "Свод"}));
    EXPECT_TRUE(ranges.Selected(0));
    // The stored "СВОД" ticks Свод at index 1, so matching the stored entries ignores case.
    EXPECT_TRUE(popup.Selected(1));
    // Loading wrote nothing; the first change drops the entry no longer offered.
    EXPECT_EQ(Cell(2, config::kTableActiveRangesColumn), "ввод;Пропавшее");
    act.ChooseTab("MultiPageTableParameters", 2);
    act.Tick("ListBoxTableActiveRanges", 1, true);
    // The cell is rewritten from the list: Пропавшее is dropped and "ввод" is stored as "Ввод".
    EXPECT_EQ(Cell(2, config::kTableActiveRangesColumn), "Ввод;Свод");
    act.Tick("ListBoxTableActiveMenu", 0, true);
    EXPECT_EQ(Cell(2, config::kTableActiveMenuColumn), "Ввод");
    act.Tick("ListBoxTableActivePopup", 1, false);
    // Unticking the only popup entry leaves the cell empty.
    EXPECT_EQ(Cell(2, config::kTableActivePopupColumn), "");
  });
}

}  // namespace
}  // namespace lumora::editor::testing
