// lumora refresh: refreshes all or some tables, says which failed and where, and saves the
// workbook atomically unless a table failed (or --keep-partial asks to save anyway).
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/cli/book_file.h"
#include "app/cli/commands.h"
#include "app/cli/console.h"
#include "app/cli/dry_run.h"
#include "app/cli/workbook_session.h"
#include "lumora/config/config_layout.h"
#include "lumora/config/query_settings.h"
#include "lumora/config/table_settings.h"
#include "lumora/data/ado.h"
#include "lumora/host/refresh_commands.h"
#include "lumora/output/refresh_table.h"
#include "platform/adodb/workbook/file_cache.h"
#include "platform/excel/conversions.h"
#include "platform/excel/host_error.h"
#include "platform/excel/names.h"
#include "platform/excel/range.h"
#include "platform/excel/workbook.h"

namespace app::cli {
namespace {

namespace excel = platform::excel;
namespace config = lumora::config;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Seconds(std::chrono::steady_clock::duration d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f s", std::chrono::duration<double>(d).count());
  return buf;
}

// The tables to refresh, in the order asked, each once. Every table when none is named,
// less the interactive ones (refreshed only when cells are edited). Returns false after
// reporting a table that does not exist or cannot be refreshed from here.
bool ChooseTables(WorkbookSession& session, const std::vector<std::string>& references,
                  std::vector<int>* tables, int* skipped) {
  excel::Application& app = session.App();
  if (references.empty()) {
    const int count = config::TableCount(app);
    for (int t = 1; t <= count; ++t) {
      if (lumora::host::IsInteractiveTable(app, t)) {
        Console::Get().Detail("table " + std::to_string(t) + " " +
                              Quoted(config::TableNameAt(app, t)) +
                              " skipped: it writes next to an edited cell");
        ++*skipped;
      } else {
        tables->push_back(t);
      }
    }
    return true;
  }
  for (const std::string& reference : references) {
    const int n = session.ResolveTable(reference);
    if (n == 0) return false;
    if (lumora::host::IsInteractiveTable(app, n)) {
      ReportError("writes next to an edited cell; it is refreshed only when cells are edited",
                  ErrorPlace::Table(n, config::TableNameAt(app, n)));
      return false;
    }
    if (std::find(tables->begin(), tables->end(), n) == tables->end()) tables->push_back(n);
  }
  return true;
}

// The query's name as stored, or its default name, without writing the default.
std::string QueryNameForMessages(excel::Application& app, int table, int query) {
  std::string name = excel::ToText(config::ReadSetting(
      app, excel::Variant(table), config::QueryColumn(query, config::BlockCell::QueryName)));
  return name.empty() ? config::DefaultQueryName(query) : name;
}

// Why the table's destination name, when it exists, cannot take the table: it refers to
// #REF!, to a sheet that is gone, or to a single row. Empty otherwise.
std::string NameTrouble(excel::Application& app, int table) {
  const std::string address =
      excel::ToText(config::ReadSetting(app, excel::Variant(table), config::kAddressColumn));
  if (address.empty() || address.find('$') != std::string::npos) return "";
  excel::Name* name = app.ActiveWorkbook()->GetNames().Find(address);
  if (name == nullptr) return "";
  const std::string& refers_to = name->RefersTo();
  if (refers_to.find("#REF!") != std::string::npos) {
    return "the name " + address + " refers to #REF! (" + refers_to + ")";
  }
  try {
    if (name->RefersToRange().RowsCount() < 2) {
      return "the name " + address + " covers a single row (" + refers_to + ")";
    }
  } catch (const excel::HostError&) {
    return "the name " + address + " refers to no range of an existing sheet (" + refers_to + ")";
  }
  return "";
}

// Keeps the interface's place on the query being run, and the progress line with it.
class PlaceTracker : public lumora::output::RefreshObserver {
 public:
  PlaceTracker(WorkbookSession& session, ErrorPlace table_place, std::string progress)
      : session_(session), table_place_(std::move(table_place)), progress_(std::move(progress)) {}
  void QueryStarting(int query) override {
    ErrorPlace place = table_place_;
    if (query != 0) {
      place.query = query;
      place.query_name = QueryNameForMessages(session_.App(), table_place_.table, query);
      Console::Get().Progress(progress_ + ", query " + std::to_string(query));
    }
    session_.Ui().SetPlace(place);
  }

 private:
  WorkbookSession& session_;
  ErrorPlace table_place_;
  std::string progress_;
};

}  // namespace

int RunRefresh(const RefreshOptions& options) {
  Console& console = Console::Get();
  WorkbookSession session;
  if (!session.ReserveSave(options.book, options.output) ||
      !OpenBook(session, options.book, true)) {
    return kExitUnusable;
  }
  excel::Application& app = session.App();
  if (config::TableCount(app) == 0) {
    console.Note(session.Path() + ": no tables; nothing refreshed, the file is left as it was");
    return kExitOk;
  }
  std::vector<int> tables;
  int skipped = 0;
  if (!ChooseTables(session, options.tables, &tables, &skipped)) return kExitUnusable;
  if (tables.empty()) {
    console.Note(session.Path() +
                 ": no tables to refresh (every table writes next to an edited cell); the file "
                 "is left as it was");
    return kExitOk;
  }

  if (options.dry_run) return RunDryRun(session, tables);

  app.SetScreenUpdating(false);
  app.SetEnableEvents(false);
  std::vector<std::string> failed;
  const int count = static_cast<int>(tables.size());
  for (int i = 0; i < count; ++i) {
    const int t = tables[i];
    const ErrorPlace table_place = ErrorPlace::Table(t, config::TableNameAt(app, t));
    const std::string progress = "table " + std::to_string(i + 1) + "/" + std::to_string(count) +
                                 " " + Quoted(table_place.table_name);
    const int errors_before = session.Ui().Errors();
    const auto start = std::chrono::steady_clock::now();
    console.Progress(progress);
    session.Ui().SetPlace(table_place);
    session.Ui().SetNameTrouble(NameTrouble(app, t));
    PlaceTracker tracker(session, table_place, progress);
    const bool written =
        lumora::output::RefreshTable(app, excel::Variant(t), std::nullopt, &tracker);
    session.Ui().SetPlace({});
    const bool ok = written && session.Ui().Errors() == errors_before;
    if (!ok) failed.push_back(std::to_string(t) + " " + Quoted(table_place.table_name));
    console.Detail("table " + std::to_string(t) + " " + Quoted(table_place.table_name) +
                   (ok ? " refreshed" : " failed") + " in " +
                   Seconds(std::chrono::steady_clock::now() - start));
  }
  app.SetScreenUpdating(true);
  app.SetEnableEvents(true);
  console.EndProgress();

  const int refreshed = count - static_cast<int>(failed.size());
  std::string summary = "refreshed " + std::to_string(refreshed) + " table(s)";
  if (!failed.empty()) {
    summary += ", " + std::to_string(failed.size()) + " failed (";
    for (size_t i = 0; i < failed.size(); ++i) summary += (i ? ", " : "") + failed[i];
    summary += ")";
  }
  if (skipped > 0) summary += ", " + std::to_string(skipped) + " interactive skipped";
  if (!failed.empty() && !options.keep_partial) {
    console.Error(summary + "; not saved: the workbook is unchanged (--keep-partial saves anyway)");
    return kExitFailed;
  }
  // The queries are over: the last one's records and the query databases kept for reuse are
  // released before the save needs their memory.
  lumora::data::ReleaseSharedAdo();
  platform::adodb::ClearWorkbookCache();
  const std::string target = options.output.empty() ? session.Path() : options.output;
  console.Progress("saving " + target);
  const bool saved = session.Save(target);
  console.EndProgress();
  if (!saved) return kExitUnusable;
  console.Note(summary + "; saved " + target);
  return failed.empty() ? kExitOk : kExitFailed;
}

}  // namespace app::cli
