// AreasAtTarget with 10,000 workbook names, half of them on the active sheet: the indexed
// lookup beside the plain scan of every name (straight_scan.h), for an event that meets no
// name, one that meets a name, a whole dispatch that meets none, and the index rebuild that
// follows a change of the names. Prints microseconds per call and the ratio.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "bench/lumora/triggers/straight_scan.h"
#include "lumora/config/config_layout.h"
#include "lumora/triggers/areas_at_target.h"
#include "lumora/triggers/dispatch.h"
#include "platform/excel/application.h"

namespace {

namespace excel = platform::excel;

constexpr int kNames = 10000;

double MicrosPerCall(int calls, const std::function<void()>& call) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) call();
  std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / calls;
}

}  // namespace

int main() {
  excel::ScriptedUi ui;
  excel::Application app(&ui);
  excel::Workbook& book = app.GetWorkbooks().Add();
  excel::Worksheet& report = *book.ActiveSheet();
  report.SetName("Отчёт");
  excel::Worksheet& other = book.GetWorksheets().Add();
  other.SetName("Данные");
  excel::Worksheet& config = book.GetWorksheets().Add();
  config.SetName(std::string(lumora::config::kConfigSheetName));
  config.Cells(2, 1).SetValues({{"Таблица"}});
  report.Activate();
  // Half the names on the active sheet, half on another, each on a block of two rows.
  for (int i = 0; i < kNames; ++i) {
    std::string sheet = i % 2 == 0 ? "Отчёт" : "Данные";
    int row = 2 * (i / 2) + 1;
    book.GetNames().Add("Область" + std::to_string(i), "=" + sheet + "!$A$" + std::to_string(row) +
                                                           ":$C$" + std::to_string(row + 1));
  }
  excel::Range miss = report.GetRange("Z5000");
  excel::Range hit = report.GetRange("B5001");

  std::string indexed = lumora::triggers::AreasAtTarget(app, hit);
  std::string plain = lumora::bench::AreasAtTargetByScan(app, hit);
  if (indexed != plain || indexed.empty()) {
    std::fprintf(stderr, "results differ: [%s] vs [%s]\n", indexed.c_str(), plain.c_str());
    return 1;
  }

  struct Row {
    const char* what;
    double indexed;
    double plain;
  };
  Row rows[] = {
      {"event meeting no name",
       MicrosPerCall(20000, [&] { lumora::triggers::AreasAtTarget(app, miss); }),
       MicrosPerCall(20, [&] { lumora::bench::AreasAtTargetByScan(app, miss); })},
      {"event meeting one name",
       MicrosPerCall(20000, [&] { lumora::triggers::AreasAtTarget(app, hit); }),
       MicrosPerCall(20, [&] { lumora::bench::AreasAtTargetByScan(app, hit); })},
      {"selection dispatch, no name",
       MicrosPerCall(20000, [&] { lumora::triggers::DispatchSelectionChange(app, miss); }),
       MicrosPerCall(20, [&] { lumora::bench::AreasAtTargetByScan(app, miss); })},
  };
  std::printf("AreasAtTarget, %d names (half on the active sheet), microseconds per call\n",
              kNames);
  std::printf("%-30s %12s %12s %10s\n", "", "indexed", "plain scan", "ratio");
  for (const Row& r : rows) {
    std::printf("%-30s %12.2f %12.1f %9.0fx\n", r.what, r.indexed, r.plain, r.plain / r.indexed);
  }
  // The first event after a change of the names rebuilds the index.
  excel::Name& moved = book.GetNames().Item(1);
  double rebuild = MicrosPerCall(20, [&] {
    moved.SetRefersTo(moved.RefersTo());
    lumora::triggers::AreasAtTarget(app, miss);
  });
  std::printf("%-30s %12.1f\n", "first event after a name change", rebuild);
  return 0;
}
