// lumora refresh: refreshes all or some tables and saves the workbook atomically, unless a
// table reported an error.
#include <unistd.h>

#include <chrono>
#include <iostream>

#include "app/cli/commands.h"
#include "app/cli/workbook_session.h"
#include "lumora/config/table_settings.h"
#include "lumora/host/refresh_commands.h"
#include "lumora/output/refresh_table.h"
#include "platform/excel/conversions.h"

namespace app::cli {
namespace {

namespace excel = platform::excel;

// Progress lines on a terminal, once a refresh has run for more than a moment.
class Progress {
 public:
  Progress() : enabled_(isatty(STDERR_FILENO) == 1), start_(std::chrono::steady_clock::now()) {}
  void Table(int n, int count, const std::string& name) {
    if (!enabled_) return;
    if (std::chrono::steady_clock::now() - start_ < std::chrono::milliseconds(500)) return;
    std::cerr << "lumora: refreshing table " << n << " of " << count << ": " << name << "\n";
  }

 private:
  bool enabled_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace

int RunRefresh(const RefreshOptions& options) {
  WorkbookSession session;
  if (!session.Open(options.book)) return kExitUsage;
  excel::Application& app = session.App();
  Progress progress;
  int refreshed = 0;
  if (options.tables.empty()) {
    lumora::host::RefreshAllTables(app, [&](int n, int count, const std::string& name) {
      progress.Table(n, count, name);
      ++refreshed;
    });
  } else {
    std::vector<int> tables;
    for (const std::string& reference : options.tables) {
      int n = session.ResolveTable(reference);
      if (n == 0) return kExitUsage;
      if (lumora::host::IsInteractiveTable(app, n)) {
        Complain("table " + reference +
                 " writes next to an edited cell; it is refreshed only when cells are edited");
        return kExitUsage;
      }
      tables.push_back(n);
    }
    int count = static_cast<int>(tables.size());
    for (int i = 0; i < count; ++i) {
      progress.Table(i + 1, count, lumora::config::TableNameAt(app, tables[i]));
      lumora::output::RefreshTable(app, excel::Variant(tables[i]));
      ++refreshed;
    }
  }
  return session.SaveUnlessErrors(options.output, options.keep_partial,
                                  "refreshed " + std::to_string(refreshed) + " table(s)");
}

}  // namespace app::cli
