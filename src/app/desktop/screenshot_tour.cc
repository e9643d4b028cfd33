// The screenshot tour: main window, another sheet, the validation drop-down, a refresh's
// result, the Define Name dialog, the connection builder, message boxes, the open-file error,
// and the configuration form: every page of its page containers and the preview of a query.
#include "app/desktop/screenshot_tour.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "app/desktop/form_dialog.h"
#include "app/desktop/form_list_model.h"
#include "app/desktop/main_window.h"
#include "platform/excel/workbook.h"
#include "platform/forms/multi_page.h"

namespace app::desktop {
namespace {

void Settle(int ms = 150) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The whole screen around the window, so pop-ups that are windows of their own show too.
bool SaveScreen(MainWindow& window, const QString& path) {
  QScreen* screen = window.screen();
  QPixmap shot =
      screen->grabWindow(0, window.frameGeometry().x(), window.frameGeometry().y(),
                         window.frameGeometry().width(), window.frameGeometry().height());
  if (shot.isNull() || shot.size().isEmpty()) shot = window.grab();
  return shot.save(path);
}

// Presses the row of list `list` whose first column is `text`, as a click on it does.
void PressRow(FormDialog& form, const char* list, const QString& text) {
  auto* view = dynamic_cast<FormListView*>(form.WidgetOf(list));
  for (int row = 0; view != nullptr && row < view->model()->rowCount(); ++row) {
    if (view->model()->index(row, 0).data().toString() == text)
      view->RowPressed(row, Qt::NoModifier, false);
  }
}

// Every page of the configuration form, chosen on its tab as a person would, then the
// preview of the current query; closes the form. Pictures are named after the pages. The
// joins page is offered only for two sources or more: a second source is added for its
// picture and removed again.
void TourConfigurationForm(FormDialog& form, const QString& folder, int& saved) {
  auto click = [&form](const char* button) {
    qobject_cast<QPushButton*>(form.WidgetOf(button))->click();
  };
  const struct {
    int main_page;
    const char* pages;
  } containers[] = {
      {0, "MultiPageConfig"}, {1, "MultiPageTableParameters"}, {2, "MultiPageConfigSettings"}};
  auto* main = qobject_cast<QTabWidget*>(form.WidgetOf("MultiPageMain"));
  for (const auto& container : containers) {
    main->setCurrentIndex(container.main_page);
    auto* tabs = qobject_cast<QTabWidget*>(form.WidgetOf(container.pages));
    if (container.main_page == 0) {
      tabs->setCurrentIndex(0);
      PressRow(form, "ListBoxNames", "Справочник$");
      click("CommandButtonSourceAdd");
    }
    for (int i = 0; i < tabs->count(); ++i) {
      if (!tabs->isTabVisible(i)) continue;
      tabs->setCurrentIndex(i);
      Settle(200);
      const auto& page =
          *form.Form().Get<platform::forms::MultiPage>(container.pages).Children()[i];
      if (form.grab().save(
              QDir(folder).filePath("form_" + QString::fromStdString(page.Name()) + ".png")))
        ++saved;
    }
    if (container.main_page == 0) {
      tabs->setCurrentIndex(0);
      PressRow(form, "ListBoxSources", "[Справочник$]");
      click("CommandButtonSourceDelete");
      // The preview comes up as a dialog of its own; the hook pictures and closes it.
      click("CommandButtonQueryExecute");
      Settle();
    }
  }
  form.close();
}

}  // namespace

int RunScreenshotTour(MainWindow& window, const QString& folder) {
  QDir().mkpath(folder);
  int saved = 0;
  auto file = [&](const char* name) { return QDir(folder).filePath(name); };
  // Every dialog is pictured once it is on screen, then closed.
  // Message boxes are named by the order they come in.
  const QStringList boxes = {"message_box.png", "question_box.png", "save_question.png",
                             "open_error.png"};
  int box_count = 0;
  // The connection builder is pictured once per kind of source.
  const QStringList builders = {"connection_builder_odbc.png", "connection_builder_workbook.png"};
  int builder_count = 0;
  window.Ui().SetDialogHook([&](QWidget& dialog) {
    if (dialog.objectName() == "FormLumora") {
      QTimer::singleShot(600, &dialog, [&saved, &dialog, folder] {
        TourConfigurationForm(static_cast<FormDialog&>(dialog), folder, saved);
      });
      return;
    }
    QString name = dialog.objectName() + ".png";
    if (dialog.objectName() == "messageBox") {
      name = box_count < boxes.size() ? boxes[box_count] : QString("message_%1.png").arg(box_count);
      ++box_count;
    }
    if (dialog.objectName() == "connectionBuilderDialog") {
      name = builders.value(builder_count, QString("connection_builder_%1.png").arg(builder_count));
      ++builder_count;
    }
    QTimer::singleShot(400, &dialog, [&saved, &dialog, name, folder] {
      if (dialog.grab().save(QDir(folder).filePath(name))) ++saved;
      // The question about unsaved changes is answered "Нет", so the next file opens.
      if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
        for (QAbstractButton* button : box->buttons()) {
          if (button->text() == "Нет") {
            button->click();
            return;
          }
        }
      }
      dialog.close();
    });
  });
  window.activateWindow();
  Settle(500);
  if (SaveScreen(window, file("main_window.png"))) ++saved;

  // The validation drop-down of the example's city cell.
  window.NameBox().setEditText("ВыбранныйГород");
  QTest::keyClick(window.NameBox().lineEdit(), Qt::Key_Return);
  Settle();
  window.Grid().OpenValidationList();
  Settle(300);
  if (SaveScreen(window, file("validation_list.png"))) ++saved;
  window.Grid().Popup().hide();

  window.RunMacro("RefreshAllTables");
  Settle();
  if (SaveScreen(window, file("after_refresh.png"))) ++saved;

  for (int i = 0; i < window.SheetTabs().count(); ++i) {
    if (window.SheetTabs().tabText(i) == "Продажи") window.SheetTabs().setCurrentIndex(i);
  }
  Settle();
  if (SaveScreen(window, file("sales_sheet.png"))) ++saved;
  window.SheetTabs().setCurrentIndex(0);
  Settle();

  window.DefineName();
  Settle();
  window.Ui().PromptConnection(std::string(
      "Driver={PostgreSQL Unicode};Server=db.example;Port=5432;Database=sales;Uid=report;"
      "Pwd=secret;sslmode=require"));
  if (platform::excel::Workbook* book = window.App().ActiveWorkbook()) {
    window.Ui().PromptConnection("Provider='Microsoft.ACE.OLEDB.12.0';Data Source='" +
                                 book->FullName() +
                                 "';Extended Properties='Excel 12.0;HDR=Yes;IMEX=1';");
  }
  window.Ui().MsgBox("Версия Lumora 0.5 beta\r\rОтчёты по данным книги\rдля рабочего места Lumora",
                     platform::excel::msgbox::kInformation, "[Lumora]");
  window.Ui().MsgBox("Удалить запрос?",
                     platform::excel::msgbox::kOkCancel | platform::excel::msgbox::kQuestion,
                     "[Lumora]");
  if (QAction* configuration = FindMenuItem(*window.menuBar(), "[Lumora]", "Конфигурация")) {
    configuration->trigger();
    Settle();
  }
  window.OpenFile(QDir(folder).filePath("no-such-file.xlsx"));
  Settle();
  window.Ui().SetDialogHook({});
  return saved;
}

}  // namespace app::desktop
