// lumora tables, preview and sql: read-only looks at a workbook.
#include <filesystem>
#include <iostream>

#include "app/cli/commands.h"
#include "app/cli/workbook_session.h"
#include "lumora/config/config_layout.h"
#include "lumora/config/config_sheet.h"
#include "lumora/config/query_settings.h"
#include "lumora/config/table_settings.h"
#include "lumora/data/ado.h"
#include "lumora/data/query_execution.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/excel/conversions.h"
#include "platform/excel/unicode.h"

namespace app::cli {
namespace {

namespace excel = platform::excel;
namespace config = lumora::config;

std::string SettingText(excel::Application& app, int table, int column) {
  return excel::ToText(config::ReadSetting(app, excel::Variant(table), column));
}

// A query's cell is a setting of the table at the column QueryColumn works out for that query and
// cell, so it is read like any other setting.
std::string QueryCellText(excel::Application& app, int table, int query, config::BlockCell cell) {
  return SettingText(app, table, config::QueryColumn(query, cell));
}

// An empty, "0" or "False" mode all mean range-or-sheet output, "1" means next to the edited cell,
// and any other value falls through to named cells.
std::string ModeText(const std::string& mode) {
  if (mode.empty() || mode == "0" || mode == "False") return "range or sheet";
  if (mode == "1") return "next to the edited cell";
  return "named cells";
}

// A query by number (1-16) or by name, without regard to case; 0 after printing why not.
int ResolveQuery(excel::Application& app, int table, const std::string& reference) {
  if (!reference.empty() && reference.find_first_not_of("0123456789") == std::string::npos) {
    // More than two digits is never a valid query number, so it becomes 0 and is refused; this
    // also keeps stoi from overflowing on a long digit string. "07" gives 7, while "007" is
    // refused.
    int n = reference.size() > 2 ? 0 : std::stoi(reference);
    if (n >= config::kFirstQuery && n <= config::kQueryCount) return n;
    Complain("queries are numbered 1 to 16, not " + reference);
    return 0;
  }
  // Each query's name from QueryNameAt is compared in turn, so when two queries share a name the
  // lower-numbered one wins.
  for (int q = config::kFirstQuery; q <= config::kQueryCount; ++q) {
    if (excel::EqualsIgnoreCase(config::QueryNameAt(app, q, table), reference)) return q;
  }
  Complain("table " + config::TableNameAt(app, table) + " has no query named " + reference);
  return 0;
}

}  // namespace

int RunTables(const std::string& book) {
  WorkbookSession session;
  if (!session.Open(book)) return kExitUsage;
  excel::Application& app = session.App();
  // Without the configuration sheet there are no settings to list, so the command stops before
  // reading any.
  if (!config::SheetExists(app, config::kConfigSheetName)) {
    Complain(session.Path() + " has no Lumora configuration (no _Config_ sheet)");
    return kExitReported;
  }
  int count = config::TableCount(app);
  std::cout << count << " table(s) in " << session.Book().Name() << "\n";
  for (int t = 1; t <= count; ++t) {
    std::string address = SettingText(app, t, config::kAddressColumn);
    std::string mode = SettingText(app, t, config::kTableModeOutputColumn);
    std::cout << "\n" << t << ". " << config::TableNameAt(app, t) << "\n"
              << "   output: " << ModeText(mode);
    // The address only means something for range-or-sheet output, so it is shown for that mode
    // alone, with "(none)" when it is empty.
    if (ModeText(mode) == "range or sheet") std::cout << " -> " << (address.empty() ? "(none)" : address);
    std::cout << "; header " << SettingText(app, t, config::kHeaderColumn) << "\n";
    for (int q = config::kFirstQuery; q <= config::kQueryCount; ++q) {
      std::string sql = QueryCellText(app, t, q, config::BlockCell::Query);
      std::string name = QueryCellText(app, t, q, config::BlockCell::QueryName);
      std::string sources = QueryCellText(app, t, q, config::BlockCell::Sources);
      // A query slot with no SQL, name or sources is left out of the listing; a slot with any one
      // of them is shown, even when it has no SQL.
      if (sql.empty() && name.empty() && sources.empty()) continue;
      bool active = config::QueryIsActive(app, q, t);
      std::string connection = config::QueryOption(app, 7, q, t);
      std::string destination = config::QueryOption(app, 3, q, t);
      // Line breaks become blanks so that each query's SQL prints on a single indented line.
      for (char& c : sql) {
        if (c == '\r' || c == '\n') c = ' ';
      }
      std::cout << "   " << q << " " << (active ? "[active]  " : "[inactive]") << " "
                << (name.empty() ? config::DefaultQueryName(q) : name)
                << " on " << (connection.empty() ? "the workbook" : connection)
                << (destination.empty() ? "" : " -> " + destination) << "\n"
                << "      " << (sql.empty() ? "(no SQL)" : sql) << "\n";
    }
  }
  return kExitOk;
}

int RunPreview(const PreviewOptions& options) {
  WorkbookSession session;
  if (!session.Open(options.book)) return kExitUsage;
  int table = session.ResolveTable(options.table);
  if (table == 0) return kExitUsage;
  int query = ResolveQuery(session.App(), table, options.query);
  if (query == 0) return kExitUsage;
  auto rows = lumora::data::PreviewQuery(session.App(), table, query);
  if (!rows) {
    // The complaint is added only when nothing was reported during the run, so an error already
    // explained is not followed by this message.
    if (session.Ui().Errors() == 0) Complain("the query has no SQL to run");
    return kExitReported;
  }
  PrintRows(std::cout, options.format, rows->field_names, rows->records);
  return kExitOk;
}

int RunSql(const SqlOptions& options) {
  // The workbook provider reads the file itself; the object model is not needed here.
  std::error_code ec;
  // The error_code overload keeps a bad path from throwing; an error, or a path that is not a
  // regular file, ends the command before any connection is made.
  std::string path = std::filesystem::absolute(options.book, ec).lexically_normal().string();
  if (ec || !std::filesystem::is_regular_file(path)) {
    Complain("cannot read " + options.book + ": no such file");
    return kExitUsage;
  }
  platform::excel::Application app;
  try {
    platform::adodb::Connection connection;
    connection.Open(lumora::data::WorkbookConnectionString(app.Version(), path, true));
    platform::adodb::Recordset rs;
    // A client-side cursor is used, and every record is gathered into memory before anything is
    // printed.
    rs.SetCursorLocation(platform::adodb::CursorLocation::Client);
    rs.Open(options.sql, connection);
    std::vector<std::string> fields;
    for (int i = 0; i < rs.FieldCount(); ++i) fields.push_back(rs.GetFields().Item(i).Name());
    std::vector<std::vector<excel::Variant>> records;
    for (; !rs.AtEnd(); rs.MoveNext()) {
      std::vector<excel::Variant> record;
      for (int i = 0; i < rs.FieldCount(); ++i) record.push_back(rs.FieldValue(i));
      records.push_back(std::move(record));
    }
    PrintRows(std::cout, options.format, fields, records);
    return kExitOk;
  } catch (const std::exception& e) {
    // Any standard exception from opening, running or reading becomes one complaint and the
    // reported exit code.
    Complain(e.what());
    return kExitReported;
  }
}

}  // namespace app::cli
