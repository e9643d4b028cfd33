// The configuration form as a window on the 200-table benchmark workbook, opened over the
// workbench window as a person opens it (the workbench started as lumora-desktop starts it,
// its first screen painted and its idle-time warm-up done; then what the menu command runs):
// opening it (from the activation to a painted window) and each table, query tab and page
// switch made on the widgets, with the window painted again; beside the same actions on the
// form's model alone (the user-action surface, no window), in the same process. run.sh runs
// it under Xvfb when there is one (real X painting), else on the offscreen platform. Median
// and worst of each, against the targets: 100 ms to open, one 60 Hz frame (16 ms) per switch.
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/desktop/form_dialog.h"
#include "app/desktop/form_list_model.h"
#include "app/desktop/form_warm_up.h"
#include "app/desktop/qt_ui.h"
#include "app/desktop/start_up.h"
#include "bench/common/measure.h"
#include "bench/lumora/editor/bench_book.h"
#include "lumora/data/ado.h"
#include "lumora/editor/form_lumora.h"
#include "platform/excel/application.h"
#include "platform/forms/user_actions.h"
#include "platform/xlsx/workbook_loader.h"
#include "platform/xlsx/workbook_saver.h"

namespace {

namespace excel = platform::excel;
namespace forms = platform::forms;
using Clock = std::chrono::steady_clock;
using Timings = std::map<std::string, std::vector<double>>;

constexpr int kOpenings = 5;
constexpr double kOpenMs = 100.0;
constexpr double kFrameMs = 16.0;

// One action of the walk through the form: choose row or tab `index` of control `control`;
// timed under `what` unless that is empty.
struct Step {
  std::string what;
  std::string control;
  int index;
};

std::vector<Step> Walk(int opening) {
  std::vector<Step> steps;
  for (int i = 1; i <= 10; ++i) {
    steps.push_back(
        {"select another table", "ListBoxTables", (i * 37 + opening) % lumora::bench::kTables});
  }
  steps.push_back({"", "MultiPageMain", 0});
  for (int i = 1; i <= 10; ++i)
    steps.push_back({"switch query tab", "TabStripQueries", (i * 5) % 16});
  for (int page : {7, 4, 3, 5, 2, 6, 1, 0})
    steps.push_back({"switch query page", "MultiPageConfig", page});
  steps.push_back({"switch main page", "MultiPageMain", 1});
  for (int page : {1, 2, 0})
    steps.push_back({"switch table page", "MultiPageTableParameters", page});
  steps.push_back({"switch main page", "MultiPageMain", 2});
  for (int page : {1, 2, 0})
    steps.push_back({"switch configuration page", "MultiPageConfigSettings", page});
  return steps;
}

// Paints the whole window, every visible widget, now. The offscreen platform does not paint
// on QWidget::repaint, so there the window is rendered as a grab does (a little dearer).
void Paint(app::desktop::FormDialog& dialog) {
  if (QGuiApplication::platformName() == "offscreen") {
    dialog.grab();
  } else {
    dialog.repaint();
  }
}

// The step on the widgets, as a person's press or tab choice reaches them; then the window
// is painted again.
void RunOnWindow(app::desktop::FormDialog& dialog, const Step& step, Timings& timings) {
  QWidget* widget = dialog.WidgetOf(step.control);
  if (auto* list = dynamic_cast<app::desktop::FormListView*>(widget)) {
    list->RowPressed(step.index, Qt::NoModifier, false);
  } else if (auto* pages = qobject_cast<QTabWidget*>(widget)) {
    pages->setCurrentIndex(step.index);
  } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
    tabs->setCurrentIndex(step.index);
  }
  Clock::time_point painting = Clock::now();
  Paint(dialog);
  if (!step.what.empty())
    timings[step.what + ", of which painting"].push_back(bench::MillisecondsSince(painting));
}

void RunOnModel(forms::UserActions& act, const forms::UserForm& form, const Step& step) {
  if (form.Find(step.control)->Kind() == forms::ControlKind::ListBox) {
    act.SelectItem(step.control, step.index);
  } else {
    act.ChooseTab(step.control, step.index);
  }
}

void Timed(Timings& timings, const std::string& what, const std::function<void()>& action) {
  Clock::time_point start = Clock::now();
  action();
  if (!what.empty()) timings[what].push_back(bench::MillisecondsSince(start));
}

std::string OpenLabel(int opening) { return opening == 0 ? "open (first after loading)" : "open"; }

// Counts the paint events of every widget, to show that a repaint painted.
class PaintCounter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return QObject::eventFilter(watched, event);
  }
  long count = 0;
};

// Opens the form kOpenings times in the window and walks it. The opening's model part (the
// activation: the opening sequence of the form) is timed on its own as well.
Timings TimeWindow(excel::Application& app, app::desktop::QtUi& ui) {
  Timings timings;
  PaintCounter paints;
  qApp->installEventFilter(&paints);
  for (int opening = 0; opening < kOpenings; ++opening) {
    lumora::editor::FormLumora form(app);
    Clock::time_point start, built;
    form.Form().On(forms::Event::Activate, [&] {
      Clock::time_point activation = Clock::now();
      form.UserForm_Activate();
      timings[OpenLabel(opening) + ", of which activation"].push_back(
          bench::MillisecondsSince(activation));
      built = Clock::now();
    });
    ui.SetDialogHook([&](QWidget& shown) {
      auto& dialog = static_cast<app::desktop::FormDialog&>(shown);
      timings[OpenLabel(opening) + ", of which widgets built"].push_back(
          bench::MillisecondsSince(built));
      QTimer::singleShot(0, &dialog, [&] {
        // Painted once the window system has mapped and exposed the window.
        if (QGuiApplication::platformName() != "offscreen" &&
            !QTest::qWaitForWindowExposed(&dialog)) {
          std::fprintf(stderr, "the window was not exposed\n");
        }
        Paint(dialog);
        timings[OpenLabel(opening)].push_back(bench::MillisecondsSince(start));
        for (const Step& step : Walk(opening))
          Timed(timings, step.what, [&] { RunOnWindow(dialog, step, timings); });
        dialog.close();
      });
    });
    start = Clock::now();
    form.Show();
  }
  ui.SetDialogHook({});
  qApp->removeEventFilter(&paints);
  std::printf("widgets painted during the window runs: %ld\n", paints.count);
  return timings;
}

// The same on the model alone: opening is the activation up to the modal session.
Timings TimeModel(const std::string& path) {
  Timings timings;
  excel::ScriptedUi ui;
  excel::Application app(&ui);
  platform::xlsx::LoadWorkbook(path, app);
  for (int opening = 0; opening < kOpenings; ++opening) {
    lumora::editor::FormLumora form(app);
    Clock::time_point start;
    ui.SetModalSession([&](excel::ModalForm&) {
      timings[OpenLabel(opening)].push_back(bench::MillisecondsSince(start));
      forms::UserActions act(form.Form());
      for (const Step& step : Walk(opening))
        Timed(timings, step.what, [&] { RunOnModel(act, form.Form(), step); });
    });
    start = Clock::now();
    form.Show();
  }
  lumora::data::ReleaseSharedAdo();
  return timings;
}

}  // namespace

int main(int argc, char** argv) {
  if (getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qapp(argc, argv);
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("lumora-form-window-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "book.xlsx").string();
  {
    excel::Application builder;
    lumora::bench::BuildFormBenchBook(builder.GetWorkbooks().Add());
    platform::xlsx::SaveWorkbook(*builder.ActiveWorkbook(), path);
  }
  Timings window;
  {
    excel::Application app;
    auto workbench = app::desktop::StartWorkbench(app, QString::fromStdString(path));
    // A person opens the form a while after the workbench appeared.
    app::desktop::WaitForFormDialogsWarm(30000);
    window = TimeWindow(app, workbench->Ui());
    lumora::data::ReleaseSharedAdo();
  }
  // The model alone runs second, so its figures profit from whatever the window's runs left
  // warm: the comparison errs against the window.
  Timings model = TimeModel(path);
  std::printf("workbook: %d tables x 16 visual queries, %d names, %d data rows; Qt platform %s\n",
              lumora::bench::kTables, lumora::bench::kNames, lumora::bench::kRows,
              qPrintable(QApplication::platformName()));
  std::printf("%-46s %21s %21s %6s   target\n", "operation", "window median/worst",
              "model median/worst", "runs");
  for (auto& [what, ms] : window) {
    std::vector<double> peer = model.count(what) ? model[what] : std::vector<double>{};
    std::sort(ms.begin(), ms.end());
    std::sort(peer.begin(), peer.end());
    double target = what.rfind("open", 0) == 0 ? kOpenMs : kFrameMs;
    double worst = ms.back();
    char peer_text[64] = "                    -";
    if (!peer.empty()) {
      std::snprintf(peer_text, sizeof peer_text, "%9.2f /%7.2f ms", peer[peer.size() / 2],
                    peer.back());
    }
    std::printf("%-46s %9.2f /%7.2f ms %21s %6zu   <= %.0f ms %s\n", what.c_str(),
                ms[ms.size() / 2], worst, peer_text, ms.size(), target,
                worst <= target ? "ok" : "OVER");
  }
  std::filesystem::remove_all(dir);
  return 0;
}
