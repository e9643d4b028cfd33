// desktop_bench load FILE | window FILE: the workbench's figures on one workbook, each mode
// in a process of its own so that times and memory do not mix:
//   load    the loader alone: seconds to a loaded model, and the model's memory;
//   window  start to the first painted screen (window built, file loaded, grid painted), a
//           full 1920x1080 repaint of cells, page-down, Ctrl+End, Ctrl+Home, a screen of
//           32,767-character texts and of the last columns, and the window's memory.
// Prints key=value pairs for run.sh.
#include <QApplication>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/desktop/main_window.h"
#include "platform/excel/range.h"
#include "platform/excel/worksheet.h"
#include "platform/xlsx/workbook_loader.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

long RssBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// Median time of `runs` calls, in milliseconds.
template <typename Fn>
double MedianMs(int runs, Fn fn) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    fn();
    times.push_back(Seconds(start) * 1000);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: desktop_bench load|window FILE\n");
    return 2;
  }
  std::string mode = argv[1], file = argv[2];
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (mode == "load") {
    long before = RssBytes();
    auto start = Clock::now();
    platform::excel::Application app;
    platform::xlsx::LoadWorkbook(file, app);
    double seconds = Seconds(start);
    std::printf("loader_s=%.3f model_bytes=%ld\n", seconds, RssBytes() - before);
    return 0;
  }

  long before = RssBytes();
  auto start = Clock::now();
  QApplication application(argc, argv);
  app::desktop::MainWindow window;
  window.resize(1920 + 60, 1080 + 140);
  window.show();
  if (!window.OpenFile(QString::fromStdString(file))) return 1;
  app::desktop::GridView& grid = window.Grid();
  grid.viewport()->repaint();
  double first_screen = Seconds(start);
  long window_bytes = RssBytes() - before;
  QSize viewport = grid.viewport()->size();

  double paint_ms = MedianMs(15, [&] { grid.viewport()->repaint(); });
  double page_down_ms = MedianMs(15, [&] {
    QTest::keyClick(&grid, Qt::Key_PageDown);
    grid.viewport()->repaint();
  });
  double last_row_ms = MedianMs(5, [&] {
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    grid.viewport()->repaint();
  });
  // Hostile content: a screen of 32,767-character texts, then a screen at column XFD.
  platform::excel::Worksheet& sheet = *window.App().ActiveSheet();
  std::string huge(32767, 'W');
  sheet.GetRange(platform::excel::Area{1, 1, 60, 30}).SetValue(platform::excel::Variant(huge));
  window.SyncFromModel();
  QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
  double huge_ms = MedianMs(5, [&] { grid.viewport()->repaint(); });
  sheet.Cells(1, platform::excel::kMaxColumns).SetValue(platform::excel::Variant("XFD"));
  window.SyncFromModel();
  double last_column_ms = MedianMs(5, [&] {
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ControlModifier);
    grid.viewport()->repaint();
  });
  std::printf(
      "first_screen_s=%.3f window_bytes=%ld viewport=%dx%d paint_ms=%.2f page_down_ms=%.2f "
      "last_row_ms=%.2f huge_texts_paint_ms=%.2f last_column_ms=%.2f\n",
      first_screen, window_bytes, viewport.width(), viewport.height(), paint_ms, page_down_ms,
      last_row_ms, huge_ms, last_column_ms);
  return 0;
}
