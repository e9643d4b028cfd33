// lumora-desktop [BOOK.xlsx]: the workbench window; without a file it opens the example
// workbook that comes with the program.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "app/desktop/screenshot_tour.h"
#include "app/desktop/start_up.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Lumora");
  QStringList args = QApplication::arguments();
  // --screenshots FOLDER: saves pictures of the window and its dialogs, then quits.
  QString shots;
  if (int at = args.indexOf("--screenshots"); at > 0 && at + 1 < args.size()) {
    shots = args[at + 1];
    args.remove(at, 2);
  }
  QString path;
  if (args.size() > 1) {
    path = args[1];
  } else {
    // build/lumora-desktop finds examples/report.xlsx beside the build folder.
    QString beside = QDir(QApplication::applicationDirPath()).filePath("../examples/report.xlsx");
    if (QFileInfo::exists(beside)) path = QFileInfo(beside).canonicalFilePath();
  }
  platform::excel::Application app;  // outlives the window
  std::unique_ptr<app::desktop::MainWindow> window = app::desktop::StartWorkbench(app, path);
  if (!shots.isEmpty()) {
    int saved = app::desktop::RunScreenshotTour(*window, shots);
    std::printf("%d pictures in %s\n", saved, qPrintable(shots));
    return saved > 0 ? 0 : 1;
  }
  return QApplication::exec();
}
