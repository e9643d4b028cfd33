// The workbench window on real widgets: opening the example workbook, sheet tabs, keys and
// selection events, typed edits through the object model, the validation drop-down, copy
// and paste, the refresh macros, saving and reloading, files that cannot be opened, and the
// start-up that reads the first workbook while the window is built.
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabBar>
#include <clocale>
#include <cstdlib>
#include <fstream>

#include "app/desktop/form_warm_up.h"
#include "app/desktop/start_up.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/excel/conversions.h"
#include "platform/excel/names.h"
#include "platform/excel/workbook.h"
#include "tests/app/desktop/desktop_fixture.h"
#include "tests/platform/excel/variant_printer.h"

namespace app::desktop::testing {
namespace {

namespace excel = platform::excel;

TEST_F(DesktopTest, OpensTheExampleWithItsVisibleSheetsOnly) {
  OpenExample();
  std::vector<std::string> tabs;
  for (int i = 0; i < window_->SheetTabs().count(); ++i)
    tabs.push_back(window_->SheetTabs().tabText(i).toStdString());
  EXPECT_EQ(tabs, (std::vector<std::string>{"Отчёт", "Продажи", "Справочник", "Товары", "Журнал"}));
  EXPECT_EQ(window_->windowTitle().toStdString(), "report.xlsx[*] — Lumora");
  EXPECT_FALSE(window_->isWindowModified());
  EXPECT_EQ(
      window_->Grid().Model().data(window_->Grid().Model().index(2, 1), Qt::DisplayRole).toString(),
      "Москва");
  // Switching tabs shows that sheet.
  window_->SheetTabs().setCurrentIndex(2);
  Settle();
  EXPECT_EQ(Sheet().Name(), "Справочник");
  EXPECT_EQ(window_->Grid().Model().Sheet(), &Sheet());
}

TEST_F(DesktopTest, KeysMoveTheSelectionAndRaiseSelectionEvents) {
  OpenExample();
  window_->SheetTabs().setCurrentIndex(1);  // Продажи: a block from A1
  Settle();
  Key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(Active(), "$A$1");
  events_.selections.clear();
  Key(Qt::Key_Down);
  Key(Qt::Key_Tab);
  EXPECT_EQ(Active(), "$B$2");
  EXPECT_EQ(events_.selections, (std::vector<std::string>{"Продажи!$A$2", "Продажи!$B$2"}));
  Key(Qt::Key_Down, Qt::ControlModifier);  // to the block's last row
  excel::Area used = Sheet().UsedRange().GetArea();
  EXPECT_EQ(Sheet().ActiveCellRow(), used.last_row);
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(Sheet().ActiveCellRow(), used.last_row);
  EXPECT_EQ(Sheet().ActiveCellColumn(), used.last_column);
  Key(Qt::Key_Home, Qt::ControlModifier);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Sheet().GetRange(Sheet().SelectionArea()).Address(), "$A$1:$B$2");
  EXPECT_EQ(Active(), "$A$1");
  EXPECT_EQ(events_.selections.back(), "Продажи!$A$1:$B$2");
  EXPECT_EQ(window_->NameBox().currentText(), "A1");
  // Below the data Ctrl+Down runs to the sheet's last row, which the grid then reaches.
  Key(Qt::Key_Right, Qt::ControlModifier);
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  Key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(Sheet().ActiveCellRow(), excel::kMaxRows);
}

TEST_F(DesktopTest, TypedInputGoesThroughTheObjectModelAsUserEdits) {
  OpenExample();
  window_->SheetTabs().setCurrentIndex(4);  // Журнал
  Settle();
  Key(Qt::Key_Home, Qt::ControlModifier);
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  events_.changes.clear();
  Type("42");
  Type("25.12.2013");
  Type("=A3*2");
  Type("'007");
  Type("текст");
  EXPECT_EQ(Sheet().Cells(3, 1).Value(), excel::Variant(42.0));
  EXPECT_EQ(Sheet().Cells(4, 1).Value(),
            excel::Variant(excel::DateSerial{excel::SerialFromYmd(2013, 12, 25)}));
  EXPECT_EQ(Sheet().Cells(5, 1).Formula(), "=A3*2");
  EXPECT_EQ(Sheet().Cells(6, 1).Value(), excel::Variant("007"));
  EXPECT_EQ(Sheet().Cells(7, 1).Value(), excel::Variant("текст"));
  EXPECT_EQ(events_.changes, (std::vector<std::string>{"Журнал!$A$3", "Журнал!$A$4", "Журнал!$A$5",
                                                       "Журнал!$A$6", "Журнал!$A$7"}));
  EXPECT_EQ(Active(), "$A$8");
  EXPECT_TRUE(window_->isWindowModified());
  // The grid shows the date as the cell's format says; the editor offers the typed form.
  EXPECT_EQ(window_->Grid().Model().EditText(6, 1), "'007");
  EXPECT_EQ(window_->Grid().Model().EditText(4, 1), "25.12.2013");

  // Escape cancels, Delete clears contents (one event), the formula bar edits too.
  Key(Qt::Key_Up);
  QTest::keyClicks(&window_->Grid(), "x");
  Settle();
  auto* editor = window_->Grid().findChild<QLineEdit*>("cellEditor");
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_Escape);
  Settle();
  EXPECT_EQ(Sheet().Cells(7, 1).Value(), excel::Variant("текст"));
  events_.changes.clear();
  Key(Qt::Key_Up, Qt::ShiftModifier);
  Key(Qt::Key_Delete);
  EXPECT_TRUE(Sheet().Cells(6, 1).Value().IsEmpty());
  EXPECT_TRUE(Sheet().Cells(7, 1).Value().IsEmpty());
  EXPECT_EQ(events_.changes, (std::vector<std::string>{"Журнал!$A$6:$A$7"}));
  window_->FormulaBar().setText("из строки формул");
  QTest::keyClick(&window_->FormulaBar(), Qt::Key_Return);
  Settle();
  // The active cell stayed where the selection began (A7).
  EXPECT_EQ(Sheet().Cells(7, 1).Value(), excel::Variant("из строки формул"));
}

TEST_F(DesktopTest, ChoosingFromAValidationDropDownIsAUserEdit) {
  OpenExample();
  window_->NameBox().setEditText("ВыбранныйГород");
  QTest::keyClick(window_->NameBox().lineEdit(), Qt::Key_Return);
  Settle();
  EXPECT_EQ(Active(), "$B$3");
  EXPECT_EQ(window_->NameBox().currentText(), "ВыбранныйГород");
  ASSERT_TRUE(window_->Grid().ValidationButton().isVisible());
  events_.changes.clear();
  QTest::mouseClick(&window_->Grid().ValidationButton(), Qt::LeftButton);
  Settle();
  ValidationPopup& popup = window_->Grid().Popup();
  ASSERT_TRUE(popup.isVisible());
  ASSERT_GE(popup.count(), 2);
  EXPECT_EQ(popup.currentItem()->text(), "Москва");
  QString second = popup.item(1)->text();
  popup.setCurrentRow(1);
  QTest::keyClick(&popup, Qt::Key_Return);
  Settle();
  EXPECT_FALSE(popup.isVisible());
  EXPECT_EQ(Sheet().Cells(3, 2).Value(), excel::Variant(second.toStdString()));
  EXPECT_EQ(events_.changes, (std::vector<std::string>{"Отчёт!$B$3"}));
  // A cell without a validation has no button.
  Key(Qt::Key_Down);
  EXPECT_FALSE(window_->Grid().ValidationButton().isVisible());
}

TEST_F(DesktopTest, CopiesAndPastesTabSeparatedText) {
  OpenExample();
  window_->SheetTabs().setCurrentIndex(4);  // Журнал: "Строк", "Сумма" in A1:B1
  Settle();
  Key(Qt::Key_Home, Qt::ControlModifier);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  window_->Grid().CopySelection();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Строк\tСумма\n");
  QApplication::clipboard()->setText("1\t2.5\nтекст\t01.02.2020\n");
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  events_.changes.clear();
  window_->Grid().PasteAtSelection();
  Settle();
  EXPECT_EQ(Sheet().Cells(3, 1).Value(), excel::Variant(1.0));
  EXPECT_EQ(Sheet().Cells(3, 2).Value(), excel::Variant(2.5));
  EXPECT_EQ(Sheet().Cells(4, 1).Value(), excel::Variant("текст"));
  EXPECT_TRUE(Sheet().Cells(4, 2).Value().IsDate());
  EXPECT_EQ(events_.changes, (std::vector<std::string>{"Журнал!$A$3:$B$4"}));
}

TEST_F(DesktopTest, RefreshMacrosWriteTheTablesAndReportErrors) {
  OpenExample();
  window_->RunMacro("RefreshAllTables");
  EXPECT_EQ(script_->messages, std::vector<std::string>{});
  // The first table lists the cities by sales.
  excel::Range totals =
      window_->App().ActiveWorkbook()->GetNames().Item("ИтогиГорода").RefersToRange();
  EXPECT_GT(totals.RowsCount(), 2);
  EXPECT_EQ(window_->StatusText().text(), "Готово");
  EXPECT_TRUE(window_->isWindowModified());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // A workbook without configuration: the command's own message, and the window stays usable.
  window_->App().GetWorkbooks().Close(*window_->App().ActiveWorkbook());
  window_->App().GetWorkbooks().Add();
  window_->SyncFromModel();
  window_->RunMacro("RefreshTable1");
  EXPECT_EQ(script_->messages,
            std::vector<std::string>{"Lumora: Конфигурация для текущей книги не создана"});
  Type("5");
  EXPECT_EQ(window_->App().ActiveSheet()->Cells(1, 1).Value(), excel::Variant(5.0));
}

TEST_F(DesktopTest, SavesAndReloads) {
  OpenExample();
  window_->SheetTabs().setCurrentIndex(4);
  Settle();
  Key(Qt::Key_Home, Qt::ControlModifier);
  Key(Qt::Key_Down);
  Type("сохранено");
  EXPECT_TRUE(window_->isWindowModified());
  std::string copy = folder_ + "/copy.xlsx";
  ASSERT_TRUE(window_->SaveTo(QString::fromStdString(copy)));
  EXPECT_FALSE(window_->isWindowModified());
  EXPECT_EQ(window_->windowTitle().toStdString(), "copy.xlsx[*] — Lumora");

  ASSERT_TRUE(window_->OpenFile(QString::fromStdString(copy)));
  excel::Worksheet& log = window_->App().ActiveWorkbook()->GetWorksheets().Item("Журнал");
  EXPECT_EQ(log.Cells(2, 1).Value(), excel::Variant("сохранено"));
  // The very hidden configuration sheet came back hidden.
  EXPECT_EQ(window_->SheetTabs().count(), 5);

  // Closing with unsaved changes asks; Cancel keeps the workbook, No drops the changes.
  window_->SheetTabs().setCurrentIndex(4);
  Settle();
  Type("ещё");
  script_->QueueButton("Отмена");
  EXPECT_FALSE(window_->CloseWorkbook());
  EXPECT_NE(window_->App().ActiveWorkbook(), nullptr);
  script_->QueueButton("Нет");
  EXPECT_TRUE(window_->CloseWorkbook());
  EXPECT_EQ(window_->App().ActiveWorkbook(), nullptr);
  EXPECT_EQ(script_->messages.size(), 2u);
  EXPECT_EQ(script_->messages[0], "Lumora: Сохранить изменения в файле \"copy.xlsx\"?");
  EXPECT_EQ(window_->windowTitle().toStdString(), "Lumora");
}

TEST_F(DesktopTest, RefusesFilesThatCannotBeReadAndStaysUsable) {
  OpenExample();
  std::vector<std::string> files = {folder_ + "/missing.xlsx"};
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(LUMORA_CORPUS_DIR) + "/_malformed")) {
    files.push_back(entry.path().string());
  }
  int refused = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    script_->messages.clear();
    bool opened = window_->OpenFile(QString::fromStdString(file));
    if (!opened) {
      ++refused;
      ASSERT_FALSE(script_->messages.empty());
      EXPECT_EQ(script_->messages.back().rfind("Lumora: Не удаётся открыть файл", 0), 0u);
    }
    // Whatever happened, the window answers: it paints and takes an edit.
    window_->grab();
    if (window_->App().ActiveWorkbook() != nullptr) {
      Type("1");
      script_->QueueButton("Нет");
    }
  }
  EXPECT_GE(refused, static_cast<int>(files.size()) / 2);
}

TEST_F(DesktopTest, StartsWithTheWorkbookReadWhileTheWindowIsBuilt) {
  excel::Application app;
  std::unique_ptr<MainWindow> window = StartWorkbench(app, QString::fromStdString(example_));
  Settle();
  ASSERT_NE(app.ActiveWorkbook(), nullptr);
  EXPECT_EQ(&window->App(), &app);
  EXPECT_EQ(window->windowTitle().toStdString(), "report.xlsx[*] — Lumora");
  EXPECT_FALSE(window->isWindowModified());
  EXPECT_EQ(window->Grid().Model().Sheet(), app.ActiveSheet());
  EXPECT_EQ(
      window->Grid().Model().data(window->Grid().Model().index(2, 1), Qt::DisplayRole).toString(),
      "Москва");
  EXPECT_EQ(window->SheetTabs().count(), 5);
  // The add-in connected with the workbook open: its pop-up is in the menu bar.
  QStringList menus;
  for (QAction* action : window->menuBar()->actions()) menus << action->text();
  EXPECT_TRUE(menus.contains("[Lumora]"));
  // A moment after the first screen the form dialogs are warmed, off screen.
  EXPECT_TRUE(WaitForFormDialogsWarm(10000));
  for (QWidget* top : QApplication::topLevelWidgets()) {
    EXPECT_FALSE(qobject_cast<QDialog*>(top) != nullptr && top->isVisible())
        << top->objectName().toStdString();
  }
}

// Qt hands the environment's locale to the C library. Under a Russian one the C library reads
// "1.5" as 1 and the PostgreSQL driver writes numerics as "1250,75": the workbench keeps the C
// library's numbers in their C form.
TEST_F(DesktopTest, NumbersKeepTheirPointUnderACommaLocale) {
  const std::string locales = folder_ + "/locales";
  std::filesystem::create_directories(locales);
  if (std::system(
          ("localedef -i ru_RU -f UTF-8 '" + locales + "/ru_RU.UTF-8' >/dev/null 2>&1").c_str()) !=
      0) {
    GTEST_SKIP() << "no Russian locale can be built here (localedef, Debian's locales)";
  }
  struct Restore {
    ~Restore() {
      setlocale(LC_ALL, "C");
      unsetenv("LOCPATH");
    }
  } restore;
  setenv("LOCPATH", locales.c_str(), 1);
  // What QApplication does when the environment says LANG=ru_RU.UTF-8.
  ASSERT_NE(setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr);
  ASSERT_STREQ(localeconv()->decimal_point, ",");
  excel::Application app;
  std::unique_ptr<MainWindow> window = StartWorkbench(app, QString::fromStdString(example_));
  Settle();
  EXPECT_STREQ(localeconv()->decimal_point, ".");
  EXPECT_EQ(std::strtod("1.5", nullptr), 1.5);
  platform::adodb::Connection connection;
  connection.Open("Provider='Microsoft.ACE.OLEDB.12.0';Data Source='" + example_ +
                  "';Extended Properties='Excel 12.0;HDR=Yes;IMEX=1';");
  platform::adodb::Recordset rs;
  rs.Open("SELECT 1.5 * 2 AS x", connection);
  EXPECT_EQ(rs.GetFields().Item("x").Value(), excel::Variant(3.0));
}

TEST_F(DesktopTest, StartingWithAFileThatCannotBeReadSaysWhyAndStaysUsable) {
  std::filesystem::path bad = folder_ + "/broken.xlsx";
  std::ofstream(bad) << "not a zip";
  excel::Application app;
  // The message box comes up inside the start-up; it is read and closed from its own loop.
  QString shown;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = box->text();
      box->reject();
    }
  });
  closer.start(10);
  std::unique_ptr<MainWindow> window = StartWorkbench(app, QString::fromStdString(bad.string()));
  closer.stop();
  EXPECT_EQ(shown.toStdString().rfind("Не удаётся открыть файл \"broken.xlsx\".", 0), 0u)
      << shown.toStdString();
  EXPECT_EQ(app.ActiveWorkbook(), nullptr);
  EXPECT_EQ(window->windowTitle().toStdString(), "Lumora");
  EXPECT_TRUE(window->OpenFile(QString::fromStdString(example_)));
}

}  // namespace
}  // namespace app::desktop::testing
