// The screenshot tour: main window, another sheet, the validation drop-down, a refresh's
// result, the Define Name dialog, the connection builder, message boxes and the open-file error.
#include "app/desktop/screenshot_tour.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include "app/desktop/main_window.h"
#include "platform/excel/workbook.h"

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
  QPixmap shot = screen->grabWindow(0, window.frameGeometry().x(), window.frameGeometry().y(),
                                    window.frameGeometry().width(), window.frameGeometry().height());
  if (shot.isNull() || shot.size().isEmpty()) shot = window.grab();
  return shot.save(path);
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
                                 book->FullName() + "';Extended Properties='Excel 12.0;HDR=Yes;IMEX=1';");
  }
  window.Ui().MsgBox(
      "Версия Lumora 0.5 beta\r\rОтчёты по данным книги\rдля рабочего места Lumora",
      platform::excel::msgbox::kInformation, "[Lumora]");
  window.Ui().MsgBox("Удалить запрос?", platform::excel::msgbox::kOkCancel |
                                            platform::excel::msgbox::kQuestion, "[Lumora]");
  window.OpenFile(QDir(folder).filePath("no-such-file.xlsx"));
  Settle();
  window.Ui().SetDialogHook({});
  return saved;
}

}  // namespace app::desktop
