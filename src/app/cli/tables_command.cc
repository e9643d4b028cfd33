// lumora tables: the workbook's tables and their queries with every option that changes
// what a query does, as a listing or as one JSON document for scripts.
#include <iostream>

#include "app/cli/book_file.h"
#include "app/cli/commands.h"
#include "app/cli/console.h"
#include "lumora/config/config_layout.h"
#include "lumora/config/query_settings.h"
#include "lumora/config/table_settings.h"
#include "lumora/query/query_options.h"
#include "platform/excel/conversions.h"

namespace app::cli {
namespace {

namespace excel = platform::excel;
namespace config = lumora::config;
using lumora::query::QueryOptionField;

// Reads the setting cell of table `table` at `column` through config::ReadSetting and returns it
// as text through ToText.
std::string Setting(excel::Application& app, int table, int column) {
  return excel::ToText(config::ReadSetting(app, excel::Variant(table), column));
}

// Only "True", "TRUE" and "-1" count as on. Any other text, including "true" or an empty cell,
// reads as off.
bool Flag(const std::string& text) { return text == "True" || text == "TRUE" || text == "-1"; }

// One listed query block. top stays as text and is empty when no limit is set.
struct QueryListing {
  int number = 0;
  std::string name, sql, source, destination, top;
  bool active = false, manual = false, header = false, clear = false, attach = false,
       horizontal = false, distinct = false;
};

// Everything both outputs show for one table. mode already holds ModeText's wording, not the raw
// setting.
struct TableListing {
  int number = 0;
  std::string name, mode, address, caption;
  bool header = false, autofilter = false, border = false;
  std::string style;
  std::vector<QueryListing> queries;
};

// Empty, "0" and "False" mean output to a range or sheet, "1" means next to the edited cell, and
// any other value means named cells. PrintListing tests for the exact words "range or sheet", so
// the two must change together.
std::string ModeText(const std::string& mode) {
  if (mode.empty() || mode == "0" || mode == "False") return "range or sheet";
  if (mode == "1") return "next to the edited cell";
  return "named cells";
}

// Builds one table's listing from its settings. Queries are scanned from kFirstQuery to
// kQueryCount inclusive.
TableListing ReadTable(excel::Application& app, int t) {
  TableListing table;
  table.number = t;
  table.name = config::TableNameAt(app, t);
  table.mode = ModeText(Setting(app, t, config::kTableModeOutputColumn));
  table.address = Setting(app, t, config::kAddressColumn);
  table.caption = Setting(app, t, config::kTableCaptionColumn);
  table.header = Flag(Setting(app, t, config::kHeaderColumn));
  table.autofilter = Flag(Setting(app, t, config::kTableAutoFilterColumn));
  table.border = Flag(Setting(app, t, config::kTableBorderColumn));
  table.style = Setting(app, t, config::kTableStyleColumn);
  for (int q = config::kFirstQuery; q <= config::kQueryCount; ++q) {
    auto cell = [&](config::BlockCell k) { return Setting(app, t, config::QueryColumn(q, k)); };
    // Option values and on/off flags are read through lumora::query's QueryOption and
    // QueryOptionIsOn for query q of table t, not straight from cells.
    auto option = [&](QueryOptionField f) { return lumora::query::QueryOption(app, f, q, t); };
    auto flag = [&](QueryOptionField f) { return lumora::query::QueryOptionIsOn(app, f, q, t); };
    QueryListing query;
    query.number = q;
    query.sql = cell(config::BlockCell::Query);
    query.name = cell(config::BlockCell::QueryName);
    // A block with no SQL, no name and no sources is left out entirely, so query numbers in the
    // output can have gaps.
    if (query.sql.empty() && query.name.empty() && cell(config::BlockCell::Sources).empty()) {
      continue;
    }
    // An unnamed query that still has SQL or sources is listed under DefaultQueryName(q).
    if (query.name.empty()) query.name = config::DefaultQueryName(q);
    query.active = config::QueryIsActive(app, q, t);
    query.manual = Flag(cell(config::BlockCell::ManualQuery));
    query.source = option(QueryOptionField::QuerySource);
    query.header = flag(QueryOptionField::QueryHeader);
    query.destination = option(QueryOptionField::QueryOutput);
    query.clear = flag(QueryOptionField::QueryClearRange);
    query.attach = flag(QueryOptionField::QueryAttach);
    query.horizontal = flag(QueryOptionField::QueryHorz);
    query.distinct = flag(QueryOptionField::QueryDistinct);
    query.top = option(QueryOptionField::QueryTopValue);
    // A top value that is empty or only spaces counts as no limit, so the listing omits it and
    // JSON gives null.
    if (query.top.find_first_not_of(' ') == std::string::npos) query.top.clear();
    table.queries.push_back(std::move(query));
  }
  return table;
}

// Keeps multi-line SQL on the single indented line under its query. Tabs are left as they are.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

void PrintListing(std::ostream& out, const std::string& book,
                  const std::vector<TableListing>& tables) {
  out << tables.size() << " table(s) in " << book << "\n";
  for (const TableListing& t : tables) {
    out << "\n" << t.number << ". " << t.name << "\n   output: " << t.mode;
    // Only the range-or-sheet mode prints its target address, and an empty one shows as "(none)".
    if (t.mode == "range or sheet") out << " -> " << (t.address.empty() ? "(none)" : t.address);
    out << "; header " << (t.header ? "on" : "off");
    if (t.autofilter) out << "; autofilter";
    if (t.border) out << "; grid";
    if (!t.style.empty()) out << "; autoformat " << t.style;
    out << "\n";
    // An empty source is printed as running on the workbook. A destination is followed by whether
    // its range is cleared first or appended to.
    for (const QueryListing& q : t.queries) {
      out << "   " << q.number << " " << (q.active ? "[active]  " : "[inactive]") << " " << q.name
          << " on " << (q.source.empty() ? "the workbook" : "connection " + q.source)
          << (q.header ? " (first row as field names)" : "");
      if (!q.destination.empty())
        out << " -> " << q.destination << (q.clear ? " (cleared)" : " (appended)");
      if (q.attach) out << ", attached to the right";
      if (q.horizontal) out << ", horizontal";
      if (q.distinct) out << ", distinct";
      if (!q.top.empty()) out << ", top " << q.top;
      out << "\n      " << (q.sql.empty() ? "(no SQL)" : OneLine(q.sql)) << "\n";
    }
  }
}

std::string Bool(bool b) { return b ? "true" : "false"; }

// Unlike the listing, the JSON includes each table's caption and each query's manual flag. An
// empty connection, destination or top becomes null rather than "".
void PrintJson(std::ostream& out, const std::string& book,
               const std::vector<TableListing>& tables) {
  auto str = [](const std::string& s) { return RowWriter::JsonString(s); };
  out << "{\"book\": " << str(book) << ", \"tables\": [";
  for (size_t i = 0; i < tables.size(); ++i) {
    const TableListing& t = tables[i];
    out << (i ? ",\n " : "\n ") << "{\"number\": " << t.number << ", \"name\": " << str(t.name)
        << ", \"mode\": " << str(t.mode) << ", \"address\": " << str(t.address)
        << ", \"header\": " << Bool(t.header) << ", \"autofilter\": " << Bool(t.autofilter)
        << ", \"grid\": " << Bool(t.border) << ", \"autoformat\": " << str(t.style)
        << ", \"caption\": " << str(t.caption) << ", \"queries\": [";
    for (size_t k = 0; k < t.queries.size(); ++k) {
      const QueryListing& q = t.queries[k];
      out << (k ? ",\n   " : "\n   ") << "{\"number\": " << q.number
          << ", \"name\": " << str(q.name) << ", \"active\": " << Bool(q.active)
          << ", \"manual\": " << Bool(q.manual)
          << ", \"connection\": " << (q.source.empty() ? "null" : str(q.source))
          << ", \"first_row_names\": " << Bool(q.header)
          << ", \"destination\": " << (q.destination.empty() ? "null" : str(q.destination))
          << ", \"clear\": " << Bool(q.clear) << ", \"attach\": " << Bool(q.attach)
          << ", \"horizontal\": " << Bool(q.horizontal) << ", \"distinct\": " << Bool(q.distinct)
          << ", \"top\": " << (q.top.empty() ? "null" : str(q.top)) << ", \"sql\": " << str(q.sql)
          << "}";
    }
    // An empty query array, and likewise an empty table array below, closes on the same line as
    // "[]".
    out << (t.queries.empty() ? "]}" : "\n  ]}");
  }
  out << (tables.empty() ? "]}\n" : "\n]}\n");
}

}  // namespace

// Opens the book, reads tables 1 to TableCount in order and prints them to stdout. A book that
// cannot be opened ends with kExitUnusable; otherwise the result is kExitOk, and nothing is saved.
int RunTables(const TablesOptions& options) {
  WorkbookSession session;
  if (!OpenBook(session, options.book, true)) return kExitUnusable;
  excel::Application& app = session.App();
  std::vector<TableListing> tables;
  const int count = config::TableCount(app);
  for (int t = 1; t <= count; ++t) tables.push_back(ReadTable(app, t));
  // Any format other than Json, Csv included, gives the text listing.
  if (options.format == OutputFormat::Json) {
    PrintJson(std::cout, session.Book().Name(), tables);
  } else {
    PrintListing(std::cout, session.Book().Name(), tables);
  }
  return kExitOk;
}

}  // namespace app::cli
