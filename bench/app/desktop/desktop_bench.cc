// desktop_bench load FILE | empty | window FILE: the workbench's figures, each mode in a
// process of its own so that times and memory do not mix:
//   load    the loader alone: seconds to a loaded model, and the model's memory;
//   empty   the window's fixed memory: Qt, fonts, widgets, screen buffers, with a blank sheet
//           shown and painted;
//   window  the program's own start-up (StartWorkbench, as lumora-desktop runs it) to the
//           window's first painted screen of the workbook, then, on the real window, a full
//           1920x1080 repaint of the cells, page-down, Ctrl+End, a screen of 32,767-character
//           texts and of the last columns (each from the key to the repainted screen, with
//           every event it causes handled), and the window's memory.
// Times start when the process is started (BENCH_START_NS, nanoseconds of CLOCK_REALTIME, set
// by run.sh just before it starts the program), else when main() starts. Prints key=value
// pairs for run.sh.
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "app/desktop/form_warm_up.h"
#include "app/desktop/main_window.h"
#include "app/desktop/start_up.h"
#include "bench/common/measure.h"
#include "platform/excel/range.h"
#include "platform/excel/worksheet.h"
#include "platform/xlsx/workbook_loader.h"

namespace {

double NowMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Milliseconds since the process was started.
double SinceStartMs() {
  static const double start = [] {
    const char* given = std::getenv("BENCH_START_NS");
    return given != nullptr ? std::strtod(given, nullptr) / 1e6 : NowMs(CLOCK_REALTIME);
  }();
  return NowMs(CLOCK_REALTIME) - start;
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Handles every event waiting, and those they cause, until the grid has been repainted
// (when `repaint` is set) and nothing more is waiting.
void Settle(PaintCounter& counter, bool repaint) {
  int before = counter.paints;
  for (int round = 0; round < 1000; ++round) {
    int painted = counter.paints;
    QApplication::processEvents();
    bool done = !repaint || counter.paints > before;
    if (done && counter.paints == painted) return;
  }
}

struct Timing {
  double wall_ms, cpu_ms;
};

// Median wall-clock and main-thread CPU time of `runs` calls of `fn`, each after an uncounted
// call of `prepare` (on a busy machine the wall clock also counts waiting for a core).
template <typename Prepare, typename Fn>
Timing Median(int runs, Prepare prepare, Fn fn) {
  std::vector<double> wall, cpu;
  for (int i = 0; i < runs; ++i) {
    prepare();
    double wall_start = NowMs(CLOCK_MONOTONIC), cpu_start = NowMs(CLOCK_THREAD_CPUTIME_ID);
    fn();
    cpu.push_back(NowMs(CLOCK_THREAD_CPUTIME_ID) - cpu_start);
    wall.push_back(NowMs(CLOCK_MONOTONIC) - wall_start);
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

void Print(const char* name, Timing t) {
  std::printf(" %s_ms=%.2f %s_cpu_ms=%.2f", name, t.wall_ms, name, t.cpu_ms);
}

}  // namespace

int main(int argc, char** argv) {
  SinceStartMs();
  long before = bench::ResidentBytes();
  std::string mode = argc >= 2 ? argv[1] : "";
  if (!(mode == "empty" ? argc == 2 : argc == 3 && (mode == "load" || mode == "window"))) {
    std::fprintf(stderr, "usage: desktop_bench load FILE | empty | window FILE\n");
    return 2;
  }
  if (mode == "load") {
    platform::excel::Application app;
    platform::xlsx::LoadWorkbook(argv[2], app);
    std::printf("loader_s=%.3f model_bytes=%ld\n", SinceStartMs() / 1000,
                bench::ResidentBytes() - before);
    return 0;
  }

  setenv("QT_QPA_PLATFORM", "offscreen", 0);  // raster painting, as under X without a GPU
  QApplication application(argc, argv);
  platform::excel::Application app;
  std::unique_ptr<app::desktop::MainWindow> window;
  if (mode == "empty") {
    window = app::desktop::StartWorkbench(app, {});
    app.GetWorkbooks().Add();
    window->SyncFromModel();
  } else {
    window = app::desktop::StartWorkbench(app, QString::fromLocal8Bit(argv[2]));
  }
  window->resize(1920 + 60, 1080 + 140);
  app::desktop::GridView& grid = window->Grid();
  PaintCounter counter(*grid.viewport());
  // The first screen: the grid painted with the workbook, by the window's own event loop.
  double cpu_start = NowMs(CLOCK_THREAD_CPUTIME_ID);
  Settle(counter, true);
  double first_screen_ms = SinceStartMs();
  double first_paint_cpu_ms = NowMs(CLOCK_THREAD_CPUTIME_ID) - cpu_start;
  if (mode == "empty") {
    std::printf("empty_window_bytes=%ld\n", bench::ResidentBytes() - before);
    return 0;
  }
  if (app.ActiveWorkbook() == nullptr) return 1;
  long window_bytes = bench::ResidentBytes() - before;
  QSize viewport = grid.viewport()->size();
  std::printf("first_screen_s=%.3f first_paint_cpu_ms=%.2f window_bytes=%ld viewport=%dx%d",
              first_screen_ms / 1000, first_paint_cpu_ms, window_bytes, viewport.width(),
              viewport.height());
  // The form dialogs are warmed a moment after the first screen (StartWorkbench); the figures
  // below are taken after it, as a person's keys come.
  app::desktop::WaitForFormDialogsWarm(30000);

  auto key = [&](int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&grid, static_cast<Qt::Key>(code), modifiers);
    Settle(counter, true);
  };
  auto nothing = [] {};
  auto top = [&] { key(Qt::Key_Home, Qt::ControlModifier); };
  auto repaint = [&] { grid.viewport()->repaint(); };
  // A full repaint of the cells on the real window, through its screen buffer.
  Print("paint", Median(15, nothing, repaint));
  Print("page_down", Median(15, nothing, [&] { key(Qt::Key_PageDown); }));
  Print("last_row", Median(5, top, [&] { key(Qt::Key_End, Qt::ControlModifier); }));
  // Hostile content: a screen of 32,767-character texts, then a screen at column XFD.
  platform::excel::Worksheet& sheet = *app.ActiveSheet();
  sheet.GetRange(platform::excel::Area{1, 1, 60, 30})
      .SetValue(platform::excel::Variant(std::string(32767, 'W')));
  window->SyncFromModel();
  key(Qt::Key_Home, Qt::ControlModifier);
  Print("huge_texts_paint", Median(5, nothing, repaint));
  sheet.Cells(1, platform::excel::kMaxColumns).SetValue(platform::excel::Variant("XFD"));
  window->SyncFromModel();
  Print("last_column", Median(5, top, [&] {
          key(Qt::Key_Right, Qt::ControlModifier);
          key(Qt::Key_Right, Qt::ControlModifier);
        }));
  std::printf("\n");
  return 0;
}
