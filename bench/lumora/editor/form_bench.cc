// Configuration form benchmark: a workbook with 200 tables of 16 visual queries each (3
// sources, 2 joins, 10 columns, criteria, groups, sorts), 2,000 workbook names and a
// 100,000-row data sheet, saved and loaded again; then, through the user-action surface,
// the time of opening the form (activation to the first table loaded), selecting another
// table, switching the query tab, switching each page and editing a setting. Prints the
// median and the worst of each beside the target of one 60 Hz frame (16 ms), and the memory
// the open form holds.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/common/measure.h"
#include "bench/lumora/editor/bench_book.h"
#include "lumora/config/config_layout.h"
#include "lumora/data/ado.h"
#include "lumora/editor/form_lumora.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/adodb/workbook/loaded_database.h"
#include "platform/excel/application.h"
#include "platform/forms/user_actions.h"
#include "platform/xlsx/workbook_loader.h"
#include "platform/xlsx/workbook_saver.h"

namespace {

namespace excel = platform::excel;
namespace forms = platform::forms;
using lumora::config::BlockCell;
using lumora::config::QueryColumn;

using lumora::bench::kNames;
using lumora::bench::kRows;
using lumora::bench::kTables;
constexpr double kFrameMs = 16.0;

struct Timing {
  std::vector<double> ms;
  void Add(double v) { ms.push_back(v); }
};

// The field list of the 100,000-row sheet, the workbook file already read: through the column
// schema (the header row alone), and through "select top 1 *" on a new connection, which loads
// the whole sheet the first time and finds it kept by the closed connection's pool after.
// The peer is openpyxl in read-only mode reading the sheet's header row from the same file.
void FieldListFigures(const std::string& path) {
  const std::string connection_string = "Provider=Microsoft.ACE.OLEDB.12.0;Data Source='" + path +
                                        "';Extended Properties='Excel 12.0;HDR=Yes'";
  auto timed = [](const std::function<void()>& action) {
    auto t0 = std::chrono::steady_clock::now();
    action();
    return bench::MillisecondsSince(t0);
  };
  size_t schema_fields = 0, query_fields = 0;
  std::vector<double> schema_ms;
  for (int i = 0; i < 5; ++i) {
    schema_ms.push_back(timed([&] {
      platform::adodb::Connection connection;
      connection.Open(connection_string);
      auto schema =
          connection.OpenSchema(platform::adodb::SchemaKind::Columns,
                                {excel::Variant(), excel::Variant(), excel::Variant("Данные$")});
      schema_fields = static_cast<size_t>(schema->RecordCount());
    }));
  }
  std::sort(schema_ms.begin(), schema_ms.end());
  auto top1 = [&] {
    platform::adodb::Connection connection;
    connection.Open(connection_string);
    platform::adodb::Recordset rs;
    rs.Open("select top 1 * from [Данные$]", connection);
    query_fields = static_cast<size_t>(rs.FieldCount());
  };
  const double first_ms = timed(top1);
  const double kept_ms = timed(top1);
  const std::string peer =
      "/usr/bin/python3 -c \"import sys,time,openpyxl\n"
      "t=time.perf_counter()\n"
      "wb=openpyxl.load_workbook(sys.argv[1],read_only=True)\n"
      "h=[c.value for c in next(wb['Данные'].iter_rows(max_row=1))]\n"
      "print('%.2f %d' % ((time.perf_counter()-t)*1000, len(h)))\" '" +
      path + "'";
  double peer_ms = -1;
  int peer_fields = 0;
  if (FILE* pipe = popen(peer.c_str(), "r")) {
    if (std::fscanf(pipe, "%lf %d", &peer_ms, &peer_fields) != 2) peer_ms = -1;
    pclose(pipe);
  }
  std::printf("\nfield list of Данные$ (100,000 rows), the workbook file already read:\n");
  std::printf("  column schema, header row only      %8.2f ms median (%zu fields)\n",
              schema_ms[schema_ms.size() / 2], schema_fields);
  std::printf("  select top 1 *, new connection      %8.2f ms (loads the sheet; %zu fields)\n",
              first_ms, query_fields);
  std::printf("  select top 1 *, next connection     %8.2f ms (the sheet kept by the pool)\n",
              kept_ms);
  std::printf("  peer: openpyxl read-only header row %8.2f ms (opens the file; %d fields)\n",
              peer_ms, peer_fields);
  std::printf("  query engine databases kept for closed connections: %lld KB\n",
              platform::adodb::DatabasePool::IdleBytes() / 1024);
}

}  // namespace

int main() {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("lumora-form-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "book.xlsx").string();
  {
    excel::Application builder;
    excel::Workbook& book = builder.GetWorkbooks().Add();
    lumora::bench::BuildFormBenchBook(book);
    platform::xlsx::SaveWorkbook(book, path);
  }
  excel::ScriptedUi ui;
  excel::Application app(&ui);
  auto load_start = std::chrono::steady_clock::now();
  platform::xlsx::LoadWorkbook(path, app);
  double load_ms = bench::MillisecondsSince(load_start);

  std::map<std::string, Timing> timings;
  long before_kb = bench::ResidentBytes() / 1024;
  long form_kb = 0;
  constexpr int kOpenings = 5;
  for (int opening = 0; opening < kOpenings; ++opening) {
    lumora::editor::FormLumora form(app);
    std::chrono::steady_clock::time_point start;
    form.Form().On(forms::Event::Activate, [&] {
      start = std::chrono::steady_clock::now();
      form.UserForm_Activate();
      timings[opening == 0 ? "open (first after loading)" : "open"].Add(
          bench::MillisecondsSince(start));
    });
    ui.SetModalSession([&](excel::ModalForm&) {
      forms::UserActions act(form.Form());
      auto time = [&](const std::string& what, const std::function<void()>& action) {
        auto t0 = std::chrono::steady_clock::now();
        action();
        timings[what].Add(bench::MillisecondsSince(t0));
      };
      if (opening == 0) form_kb = bench::ResidentBytes() / 1024 - before_kb;
      for (int i = 1; i <= 10; ++i) {
        time("select another table",
             [&] { act.SelectItem("ListBoxTables", (i * 37 + opening) % kTables); });
      }
      act.ChooseTab("MultiPageMain", 0);
      for (int i = 1; i <= 10; ++i) {
        time("switch query tab", [&] { act.ChooseTab("TabStripQueries", (i * 5) % 16); });
      }
      for (int page : {7, 4, 3, 5, 2, 6, 0}) {
        time("switch query page", [&] { act.ChooseTab("MultiPageConfig", page); });
      }
      time("switch main page", [&] { act.ChooseTab("MultiPageMain", 1); });
      for (int page : {1, 2, 0}) {
        time("switch table page", [&] { act.ChooseTab("MultiPageTableParameters", page); });
      }
      for (int i = 0; i < 10; ++i) {
        time("edit a setting (caption)",
             [&] { act.TypeAndCommit("TextBoxTableCaption", "Подпись " + std::to_string(i)); });
        time("edit a setting (check box)", [&] { act.Click("CheckBoxHeader"); });
      }
      act.ChooseTab("MultiPageMain", 2);
      for (int page : {1, 2, 0}) {
        time("switch configuration page", [&] { act.ChooseTab("MultiPageConfigSettings", page); });
      }
      if (!form.LastIgnoredFailure().empty()) {
        std::fprintf(stderr, "ignored failure: %s\n", form.LastIgnoredFailure().c_str());
      }
    });
    form.Show();
  }
  std::printf(
      "workbook: %d tables x 16 visual queries, %d names, %d data rows; loaded in %.0f ms\n",
      kTables, kNames, kRows, load_ms);
  std::printf("%-32s %8s %8s %6s   target\n", "operation", "median", "worst", "runs");
  for (auto& [what, t] : timings) {
    std::sort(t.ms.begin(), t.ms.end());
    double median = t.ms[t.ms.size() / 2];
    double worst = t.ms.back();
    std::printf("%-32s %6.2f ms %6.2f ms %6zu   <= %.0f ms %s\n", what.c_str(), median, worst,
                t.ms.size(), kFrameMs, worst <= kFrameMs ? "ok" : "OVER");
  }
  std::printf("memory of the open form (resident, first opening): %ld KB\n", form_kb);
  lumora::data::ReleaseSharedAdo();
  FieldListFigures(path);
  std::filesystem::remove_all(dir);
  return 0;
}
