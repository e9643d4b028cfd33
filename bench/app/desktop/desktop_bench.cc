// desktop_bench load FILE | window FILE: the workbench's figures on one workbook, each mode
// in a process of its own so that times and memory do not mix:
//   load    the loader alone: seconds to a loaded model, and the model's memory;
//   window  start to the first painted screen (window built, file loaded, grid painted), a
//           full 1920x1080 repaint of cells, page-down, Ctrl+End, Ctrl+Home, a screen of
//           32,767-character texts and of the last columns, and the window's memory.
// Prints key=value pairs for run.sh.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>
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

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Median wall-clock time of `runs` calls, in milliseconds; the median CPU time of the same
// calls lands in *cpu_ms (on a busy machine the wall clock also counts waiting for a core).
template <typename Fn>
double MedianMs(int runs, Fn fn, double* cpu_ms) {
  std::vector<double> times, cpu;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    double cpu_start = ThreadCpuMs();
    fn();
    cpu.push_back(ThreadCpuMs() - cpu_start);
    times.push_back(Seconds(start) * 1000);
  }
  std::sort(times.begin(), times.end());
  std::sort(cpu.begin(), cpu.end());
  *cpu_ms = cpu[cpu.size() / 2];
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
  QApplication::processEvents();
  app::desktop::GridView& grid = window.Grid();
  // Painting into an image runs the grid's whole paint path, on any platform.
  QImage screen(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  screen.fill(0);
  auto paint = [&] {
    QApplication::sendPostedEvents();
    grid.viewport()->render(&screen);
  };
  paint();
  // What the window costs before any workbook: Qt, fonts, widgets, screen buffers.
  long empty_window_bytes = RssBytes() - before;
  if (!window.OpenFile(QString::fromStdString(file))) return 1;
  paint();
  double first_screen = Seconds(start);
  long window_bytes = RssBytes() - before;
  QSize viewport = grid.viewport()->size();

  double paint_cpu = 0, page_down_cpu = 0, last_row_cpu = 0, huge_cpu = 0, last_column_cpu = 0;
  double paint_ms = MedianMs(15, paint, &paint_cpu);
  double page_down_ms = MedianMs(15, [&] {
    QTest::keyClick(&grid, Qt::Key_PageDown);
    paint();
  }, &page_down_cpu);
  // The key's own work (moving, scrolling; the window's repaint waits in the event queue).
  double key_cpu = 0;
  double page_down_key_ms = MedianMs(15, [&] { QTest::keyClick(&grid, Qt::Key_PageDown); }, &key_cpu);
  paint();
  double last_row_ms = MedianMs(5, [&] {
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    paint();
  }, &last_row_cpu);
  // Hostile content: a screen of 32,767-character texts, then a screen at column XFD.
  platform::excel::Worksheet& sheet = *window.App().ActiveSheet();
  std::string huge(32767, 'W');
  sheet.GetRange(platform::excel::Area{1, 1, 60, 30}).SetValue(platform::excel::Variant(huge));
  window.SyncFromModel();
  QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
  double huge_ms = MedianMs(5, paint, &huge_cpu);
  sheet.Cells(1, platform::excel::kMaxColumns).SetValue(platform::excel::Variant("XFD"));
  window.SyncFromModel();
  double last_column_ms = MedianMs(5, [&] {
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ControlModifier);
    paint();
  }, &last_column_cpu);
  std::printf(
      "first_screen_s=%.3f window_bytes=%ld empty_window_bytes=%ld viewport=%dx%d paint_ms=%.2f page_down_ms=%.2f "
      "last_row_ms=%.2f huge_texts_paint_ms=%.2f last_column_ms=%.2f paint_cpu_ms=%.2f "
      "page_down_cpu_ms=%.2f last_row_cpu_ms=%.2f huge_texts_cpu_ms=%.2f last_column_cpu_ms=%.2f "
      "page_down_key_ms=%.2f page_down_key_cpu_ms=%.2f\n",
      first_screen, window_bytes, empty_window_bytes, viewport.width(), viewport.height(), paint_ms, page_down_ms,
      last_row_ms, huge_ms, last_column_ms, paint_cpu, page_down_cpu, last_row_cpu, huge_cpu,
      last_column_cpu, page_down_key_ms, key_cpu);
  return 0;
}
