// Workbooks and sheets: adding, naming, visibility, activation, deletion; the application's
// active objects, Range, Intersect, user edits, events and message boxes.
#include <gtest/gtest.h>

#include "platform/excel/application.h"
#include "platform/excel/host_error.h"
#include "tests/platform/excel/model_fixture.h"

namespace platform::excel {
namespace {

using testing::RecordingSink;

// Tests use the ModelTest members: book_ with its first sheet sheet_, app_, and ui_, whose queued
// answers and recorded messages the tests read back.
class WorkbookTest : public testing::ModelTest {};

// A new sheet is named from its position ("Sheet2"), appended at index 2, and becomes active in
// both the workbook and the application.
TEST_F(WorkbookTest, AddedSheetsGoLastAndBecomeActive) {
  Worksheet& second = book_.GetWorksheets().Add();
  EXPECT_EQ(second.Name(), "Sheet2");
  EXPECT_EQ(second.Index(), 2);
  EXPECT_EQ(book_.ActiveSheet(), &second);
  EXPECT_EQ(app_.ActiveSheet(), &second);
  second.SetName("_QueryTMP_");
  // Lookup by name ignores case, so "_querytmp_" finds "_QueryTMP_".
  EXPECT_EQ(&book_.GetWorksheets().Item("_querytmp_"), &second);
  EXPECT_THROW(book_.GetWorksheets().Item("Нет"), HostError);
  // Both an unknown name and index 3, past the two sheets, throw rather than return anything.
  EXPECT_THROW(book_.GetWorksheets().Item(3), HostError);
}

// Refused names: empty, containing ":", "/", "[", "]" or "?", starting with an apostrophe, longer
// than 31 characters, or equal ignoring case to another sheet's name. "ОТЧЁТ" clashes with
// "Отчёт", so the case folding covers Cyrillic.
TEST_F(WorkbookTest, SheetNamesTheHostRefuses) {
  book_.GetWorksheets().Add().SetName("Отчёт");
  const std::string too_long(32, 'x');
  for (const std::string& bad :
       std::vector<std::string>{"", "a:b", "a/b", "[x]", "what?", "'quoted", too_long, "ОТЧЁТ"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(sheet_.SetName(bad), HostError);
  }
  EXPECT_NO_THROW(sheet_.SetName(std::string(31, 'x')));
}

TEST_F(WorkbookTest, VisibilityAndActivation) {
  Worksheet& config = book_.GetWorksheets().Add();
  config.SetName("_Config_");
  config.SetVisible(SheetVisibility::VeryHidden);
  EXPECT_EQ(config.Visible(), SheetVisibility::VeryHidden);
  // The new sheet was active after Add; making it very hidden moved activation back to sheet_.
  EXPECT_EQ(book_.ActiveSheet(), &sheet_);  // hiding the active sheet moves on
  EXPECT_THROW(config.Activate(), HostError);
  // The other sheet is very hidden, so sheet_ is the only visible one and cannot be hidden.
  EXPECT_THROW(sheet_.SetVisible(SheetVisibility::Hidden), HostError);  // the last visible one
  config.SetVisible(SheetVisibility::Visible);
  config.Activate();
  EXPECT_EQ(app_.ActiveSheet(), &config);
}

TEST_F(WorkbookTest, DeletingSheets) {
  // Hidden sheets do not count as visible, so deletion is refused in both states.
  EXPECT_THROW(sheet_.Delete(), HostError);  // the only sheet
  Worksheet& hidden = book_.GetWorksheets().Add();
  hidden.SetVisible(SheetVisibility::Hidden);
  EXPECT_THROW(sheet_.Delete(), HostError);  // the last visible one

  Worksheet& data = book_.GetWorksheets().Add();
  data.Cells(1, 1).SetValue(Variant("x"));
  // With alerts on the user is asked; cancelling keeps the sheet.
  ui_.QueueAnswer(msgbox::kCancel);
  data.Delete();
  EXPECT_EQ(book_.GetWorksheets().Count(), 3);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  // With alerts off the sheet goes without a prompt (the message count stays 1), and activation
  // falls back to sheet_.
  app_.SetDisplayAlerts(false);
  data.Delete();
  EXPECT_EQ(book_.GetWorksheets().Count(), 2);
  EXPECT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(book_.ActiveSheet(), &sheet_);
}

TEST_F(WorkbookTest, ApplicationRangeIntersectAndActiveObjects) {
  // Adding "Лист 2" makes it active, so Activate restores sheet_ before the lookups.
  book_.GetNames().Add("Блок", "=Sheet1!$B$2:$D$4");
  Worksheet& other = book_.GetWorksheets().Add();
  other.SetName("Лист 2");
  sheet_.Activate();
  // GetRange resolves a defined name to its area and reads a quoted sheet name with a space. An
  // unknown name throws.
  EXPECT_EQ(app_.GetRange("Блок").Address(), "$B$2:$D$4");
  EXPECT_EQ(&app_.GetRange("'Лист 2'!A1").GetWorksheet(), &other);
  EXPECT_THROW(app_.GetRange("Нет такого"), HostError);

  // Areas A1:C3 and C3:E5 share only C3. Cells that do not overlap, or ranges on different sheets,
  // give no intersection.
  auto common = app_.Intersect(sheet_.GetRange("A1:C3"), sheet_.GetRange("C3:E5"));
  ASSERT_TRUE(common.has_value());
  EXPECT_EQ(common->Address(), "$C$3");
  EXPECT_FALSE(app_.Intersect(sheet_.GetRange("A1"), sheet_.GetRange("B2")).has_value());
  EXPECT_FALSE(app_.Intersect(sheet_.GetRange("A1"), other.GetRange("A1")).has_value());

  EXPECT_EQ(app_.ActiveCell()->Address(), "$A$1");
  // A user selection switches the active sheet to the range's sheet, and the active cell becomes
  // the range's top-left cell.
  app_.UserSelect(other.GetRange("B2:C3"));
  EXPECT_EQ(app_.ActiveSheet(), &other);
  EXPECT_EQ(app_.Selection()->Address(), "$B$2:$C$3");
  EXPECT_EQ(app_.ActiveCell()->Address(), "$B$2");
  // Selecting from code is refused on a sheet that is not active.
  EXPECT_THROW(sheet_.Cells(1, 1).Select(), HostError);  // not the active sheet
}

// Every sink receives each event in the order raised, logged as "Event Sheet!Address". The typed
// text "0042" is stored as the number 42.
TEST_F(WorkbookTest, UserEditsRaiseEventsLikeTheHost) {
  RecordingSink first, second;
  app_.AddEventSink(&first);
  app_.AddEventSink(&second);
  app_.UserSelect(sheet_.GetRange("B2"));
  app_.UserEdit(sheet_.GetRange("B2"), "0042");
  EXPECT_EQ(sheet_.Cells(2, 2).Value(), Variant(42.0));
  app_.RaiseSheetCalculate(sheet_);
  std::vector<std::string> expected{"Select Sheet1!$B$2", "Change Sheet1!$B$2", "Calculate Sheet1"};
  EXPECT_EQ(first.log, expected);
  EXPECT_EQ(second.log, expected);
}

TEST_F(WorkbookTest, MessagesGoThroughTheUiServices) {
  ui_.QueueAnswer(msgbox::kCancel);
  // MsgBox returns the queued answer. With the queue empty, the next call returns kOk. Each call's
  // title and style are recorded in order.
  EXPECT_EQ(app_.Ui().MsgBox("Удалить?", msgbox::kOkCancel | msgbox::kQuestion, "[Lumora]"),
            msgbox::kCancel);
  EXPECT_EQ(app_.Ui().MsgBox("Готово", msgbox::kInformation, "Lumora"), msgbox::kOk);
  ASSERT_EQ(ui_.Messages().size(), 2u);
  EXPECT_EQ(ui_.Messages()[0].title, "[Lumora]");
  EXPECT_EQ(ui_.Messages()[1].style, msgbox::kInformation);
  // ShowDialog reports true and records the dialog id.
  EXPECT_TRUE(app_.Ui().ShowDialog(kDialogDefineName));
  EXPECT_EQ(ui_.Dialogs(), std::vector<int>{kDialogDefineName});
}

TEST(WorkbooksTest, NewWorkbooksAndFullNames) {
  ScriptedUi ui;
  // A fresh Application has no workbook, and so no active workbook and no active cell.
  Application app(&ui);
  EXPECT_EQ(app.ActiveWorkbook(), nullptr);
  EXPECT_FALSE(app.ActiveCell().has_value());
  Workbook& first = app.GetWorkbooks().Add();
  Workbook& second = app.GetWorkbooks().Add();
  EXPECT_EQ(first.Name(), "Book1");
  EXPECT_EQ(second.Name(), "Book2");
  // An unsaved workbook's full name is just its name, here "Book2", with no extension.
  EXPECT_EQ(second.FullName().find('.'), std::string::npos);  // never saved
  second.SetFullName("/tmp/отчёт.xlsx");
  // The name becomes the last path component, and Find matches it ignoring case, Cyrillic
  // included.
  EXPECT_EQ(second.Name(), "отчёт.xlsx");
  EXPECT_EQ(app.GetWorkbooks().Find("ОТЧЁТ.XLSX"), &second);
  app.GetWorkbooks().Close(second);
  // Closing the active workbook makes the remaining one active.
  EXPECT_EQ(app.ActiveWorkbook(), &first);
  EXPECT_EQ(app.Version(), "16.0");
}

}  // namespace
}  // namespace platform::excel
