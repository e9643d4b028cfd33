// lumora check: reads a workbook's configuration and reports, without writing anything,
// what a refresh would stumble on and what the interactive parts would miss.
#include <iostream>
#include <map>
#include <memory>
#include <optional>

#include "app/cli/book_file.h"
#include "app/cli/cli_ui.h"
#include "app/cli/commands.h"
#include "app/cli/console.h"
#include "lumora/config/config_layout.h"
#include "lumora/config/config_sheet.h"
#include "lumora/config/connection_list.h"
#include "lumora/config/query_settings.h"
#include "lumora/config/separated_list.h"
#include "lumora/config/table_settings.h"
#include "lumora/config/workbook_names.h"
#include "lumora/data/ado.h"
#include "lumora/data/macro_parameters.h"
#include "lumora/data/platform_error.h"
#include "lumora/query/query_options.h"
#include "platform/adodb/ado_error.h"
#include "platform/adodb/connection.h"
#include "platform/excel/conversions.h"
#include "platform/excel/host_error.h"
#include "platform/excel/names.h"
#include "platform/excel/range.h"
#include "platform/excel/unicode.h"
#include "platform/excel/workbook.h"

namespace app::cli {
namespace {

namespace excel = platform::excel;
namespace config = lumora::config;
using lumora::query::QueryOptionField;

// One finding: where it lies (table, query and setting cell) and the message printed after it.
struct Problem {
  ErrorPlace where;
  std::string text;
};

// A block some output writes: a sheet, and an area of it (none: the whole sheet).
struct Block {
  std::string sheet;
  std::optional<excel::Area> area;
  std::string owner;  // "table 2 "Итоги"" or with its query
};

// Blocks on different sheets never overlap; sheet names are compared without letter case. A
// whole-sheet block overlaps everything on its sheet. Otherwise both the row spans and the column
// spans must intersect: rows 8–9 and 9–12 share row 9.
bool Overlap(const Block& a, const Block& b) {
  if (!excel::EqualsIgnoreCase(a.sheet, b.sheet)) return false;
  if (!a.area || !b.area) return true;
  return a.area->first_row <= b.area->last_row && b.area->first_row <= a.area->last_row &&
         a.area->first_column <= b.area->last_column && b.area->first_column <= a.area->last_column;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Checks every table of the configuration sheet in one pass. The per-table checks record problems
// and collect the output blocks that passed. Captions and overlaps are then compared across
// tables. Connections opened to prepare queries stay cached for the checker's lifetime.
class Checker {
 public:
  // Holds references to the session and its application, so the session must outlive the checker.
  Checker(WorkbookSession& session, bool connect)
      : session_(session), app_(session.App()), connect_(connect) {}

  // Table names are compared in upper case, so "Итоги" and "ИТОГИ" count as duplicates. The map
  // keeps the first table's number for the message. Each table is checked in full even when its
  // name is a duplicate.
  std::vector<Problem> Run() {
    const int count = config::TableCount(app_);
    std::map<std::string, int> names;
    for (int t = 1; t <= count; ++t) {
      const std::string name = config::TableNameAt(app_, t);
      auto [it, fresh] = names.emplace(excel::UpperCase(name), t);
      if (!fresh) {
        Add(Setting(t, "TableName", config::kTableNameColumn),
            "the same name as table " + std::to_string(it->second) +
                "; a refresh by name reaches only the first");
      }
      CheckTable(t);
    }
    CheckCaptions(count);
    CheckOverlaps();
    return std::move(problems_);
  }

 private:
  std::string Text(int table, int column) {
    return excel::ToText(config::ReadSetting(app_, excel::Variant(table), column));
  }
  // Builds the location shown with a message: the table number and name; for a query, also its
  // number and name, with the default name when the name cell is empty; and the setting name
  // followed by its configuration cell in parentheses.
  ErrorPlace Setting(int table, const std::string& setting, int column, int query = 0) {
    ErrorPlace where = ErrorPlace::Table(table, config::TableNameAt(app_, table));
    if (query != 0) {
      where.query = query;
      where.query_name = Text(table, config::QueryColumn(query, config::BlockCell::QueryName));
      if (where.query_name.empty()) where.query_name = config::DefaultQueryName(query);
    }
    where.setting = setting + " (" + ConfigCell(table, column) + ")";
    return where;
  }
  void Add(const ErrorPlace& where, const std::string& text) { problems_.push_back({where, text}); }

  // What is wrong with a workbook name used as a destination, or nothing. Also returns the
  // block it covers.
  std::optional<std::string> NameProblem(const std::string& name, bool need_rows, Block* block) {
    excel::Workbook* book = app_.ActiveWorkbook();
    excel::Name* found = book->GetNames().Find(name);
    if (found == nullptr) return "no workbook name " + name;
    const std::string& refers_to = found->RefersTo();
    // A name whose target was deleted keeps "#REF!" in its formula. This is reported before
    // RefersToRange is tried.
    if (refers_to.find("#REF!") != std::string::npos) {
      return "the name " + name + " refers to #REF! (" + refers_to + ")";
    }
    // RefersToRange throws HostError when the formula is not a range on an existing sheet, which
    // gives the last message below.
    try {
      excel::Range range = found->RefersToRange();
      if (need_rows && range.RowsCount() < 2) {
        return "the name " + name + " covers a single row (" + refers_to +
               "); a table needs at least two";
      }
      // The block is filled before the configuration-sheet test. Callers keep it only when no
      // problem is returned.
      block->sheet = range.GetWorksheet().Name();
      block->area = range.GetArea();
      if (config::IsConfigSheetName(block->sheet)) {
        return "the name " + name + " lies on the configuration sheet, which output never writes";
      }
    } catch (const excel::HostError&) {
      return "the name " + name + " refers to no range of an existing sheet (" + refers_to + ")";
    }
    return std::nullopt;
  }

  // Callers send any address containing '$' here. Its last character is dropped to get the sheet
  // name, e.g. "Товары$" gives "Товары". The area stays empty, so the block covers the whole
  // sheet.
  std::optional<std::string> SheetProblem(const std::string& address, Block* block) {
    block->sheet = address.substr(0, address.size() - 1);
    if (config::IsConfigSheetName(block->sheet)) {
      return "the configuration sheet is no destination; output never writes there";
    }
    if (!config::SheetExists(app_, block->sheet)) return "no sheet " + block->sheet;
    return std::nullopt;
  }

  void CheckTable(int t) {
    const std::string table_name = config::TableNameAt(app_, t);
    // mode stays 0 when the cell is no number. After that problem is reported, the table is still
    // checked as an address-mode table.
    int mode = 0;
    try {
      mode = excel::ToInt16(
          config::ReadSetting(app_, excel::Variant(t), config::kTableModeOutputColumn));
    } catch (const excel::HostError&) {
      Add(Setting(t, "TableModeOutput", config::kTableModeOutputColumn),
          "the output mode " + Text(t, config::kTableModeOutputColumn) + " is no number");
    }
    const std::string address = Text(t, config::kAddressColumn);
    // Mode 0 writes to the Address setting, which is either a sheet ("…$") or a workbook name.
    // Only a destination without a problem joins blocks_ for the overlap check.
    if (mode == 0) {
      const ErrorPlace where = Setting(t, "Address", config::kAddressColumn);
      Block block{"", std::nullopt, "table " + std::to_string(t) + " " + Quoted(table_name)};
      std::optional<std::string> problem;
      if (address.empty()) {
        problem = "no destination: the output address is empty";
      } else if (address.find('$') != std::string::npos) {
        problem = SheetProblem(address, &block);
      } else {
        problem = NameProblem(address, true, &block);
      }
      if (problem) {
        Add(where, *problem);
      } else {
        blocks_.push_back(block);
      }
    } else if (mode == 1 &&
               Text(t, config::kTableOutputHShiftColumn).find_first_not_of("0") ==
                   std::string::npos &&
               Text(t, config::kTableOutputVShiftColumn).find_first_not_of("0") ==
                   std::string::npos) {
      Add(Setting(t, "TableOutputHShift", config::kTableOutputHShiftColumn),
          "interactive output with both offsets 0 writes nothing");
    }
    CheckList(t, "TableActiveRanges", config::kTableActiveRangesColumn, "active area");
    CheckList(t, "TableActiveMenu", config::kTableActiveMenuColumn, "active menu");
    CheckList(t, "TableActivePopup", config::kTableActivePopupColumn, "table menu area");
    // A non-empty active menu list makes the table a data menu. Its named destination and every
    // query must then yield a single column.
    const bool data_menu = !Text(t, config::kTableActiveMenuColumn).empty();
    if (data_menu && mode == 0) CheckDataMenuAddress(t, address);
    // fields is 0 for an empty, failed or unprepared query, so only a prepared query with more
    // than one column is reported here.
    for (int q = config::kFirstQuery; q <= config::kQueryCount; ++q) {
      const int fields = CheckQuery(t, q);
      if (data_menu && fields > 1) {
        Add(Setting(t, "Query", config::QueryColumn(q, config::BlockCell::Query), q),
            "the table is a data menu, whose entries come from a single column, but the query "
            "returns " +
                std::to_string(fields) + " columns");
      }
    }
  }

  // A data menu offers the cells of the table's output range: a range of several columns
  // would offer the first column's cells and the rest too, mixed.
  void CheckDataMenuAddress(int t, const std::string& address) {
    // Empty addresses and sheet addresses are skipped, because only a named range has a column
    // count to check.
    if (address.empty() || address.find('$') != std::string::npos) return;
    excel::Name* found = app_.ActiveWorkbook()->GetNames().Find(address);
    if (found == nullptr) return;  // reported as a missing destination
    try {
      const int columns = found->RefersToRange().ColumnsCount();
      if (columns > 1) {
        Add(Setting(t, "Address", config::kAddressColumn),
            "the table is a data menu, whose entries come from a single column, but its "
            "output name " +
                address + " covers " + std::to_string(columns) + " columns");
      }
    } catch (const excel::HostError&) {
      // reported as a destination that refers to no range
    }
  }

  // Field 0 of the list text is read as the entry count. Entries 1 to that count are
  // ';'-separated. Empty entries are skipped, and every other entry must be an existing workbook
  // name.
  void CheckList(int t, const char* setting, int column, const std::string& what) {
    const std::string list = Text(t, column);
    if (list.empty()) return;
    const int fields = std::stoi(config::ListField(0, list, ";"));
    for (int i = 1; i <= fields; ++i) {
      const std::string entry = config::ListField(i, list, ";");
      if (entry.empty() || lumora::data::NameExists(app_, entry)) continue;
      Add(Setting(t, setting, column), "the " + what + " " + entry + " is no workbook name");
    }
  }

  // Checks one query; returns how many fields it would return (0 when unknown).
  int CheckQuery(int t, int q) {
    const std::string sql = Text(t, config::QueryColumn(q, config::BlockCell::Query));
    if (sql.empty()) return 0;
    const int query_cell = config::QueryColumn(q, config::BlockCell::Query);
    const int options_cell = config::QueryColumn(q, config::BlockCell::QueryOptions);
    // Only the first 32 characters are upper-cased. rfind with position 0 tests whether the text
    // starts with the marker.
    if (excel::UpperCase(sql.substr(0, 32)).rfind("ОШИБКА", 0) == 0) {
      Add(Setting(t, "Query", query_cell, q), "the SQL builder's error text, never run: " + sql);
      return 0;
    }
    // Macro parameters by name: "{name}"; "{row,column}" is a position.
    const size_t problems_before = problems_.size();
    // Scans each "{…}" pair, and an unmatched '{' ends the scan. Inner text that is empty or
    // contains ',' (a row,column position) or '{' is skipped. For example, "{{x}" first gives
    // "{x", which is skipped; the next '{' gives "x", which is checked.
    for (size_t open = sql.find('{'); open != std::string::npos; open = sql.find('{', open + 1)) {
      const size_t close = sql.find('}', open);
      if (close == std::string::npos) break;
      const std::string inner = sql.substr(open + 1, close - open - 1);
      if (inner.empty() || inner.find_first_of("{,") != std::string::npos) continue;
      if (!lumora::data::NameExists(app_, inner)) {
        Add(Setting(t, "Query", query_cell, q),
            "the macro parameter {" + inner + "} names no workbook name");
      }
    }
    const auto option = [&](QueryOptionField f) {
      return lumora::query::QueryOption(app_, f, q, t);
    };
    const std::string output = option(QueryOptionField::QueryOutput);
    // A query's own destination is checked like a table address. When usable, it joins the overlap
    // check under an owner that names the query.
    if (!output.empty()) {
      Block block{"", std::nullopt,
                  "table " + std::to_string(t) + " " + Quoted(config::TableNameAt(app_, t)) +
                      " query " + std::to_string(q)};
      std::optional<std::string> problem = output.find('$') != std::string::npos
                                               ? SheetProblem(output, &block)
                                               : NameProblem(output, true, &block);
      if (problem) {
        Add(Setting(t, "QueryOutput", options_cell, q), *problem);
      } else {
        blocks_.push_back(block);
      }
    }
    const std::string source = option(QueryOptionField::QuerySource);
    // A query whose parameters name no workbook name cannot be filled in to prepare it.
    const bool parameters_named = problems_.size() == problems_before;
    platform::adodb::Connection* connection = nullptr;
    // A source found in the connection list is prepared only there, and only with --connect.
    // Without --connect its column count stays unknown (0). A source missing from the list is
    // reported, and the query falls through to the workbook connection.
    if (!source.empty() && !config::LookupConnectionString(app_, source).empty()) {
      // A query on a connection of the list prepares there, once it opens (--connect).
      if (connect_) connection = SourceConnection(t, q, source);
      if (connection == nullptr) return 0;
    } else if (!source.empty()) {
      Add(Setting(t, "QuerySource", options_cell, q),
          "the connection " + source +
              " is not in the connection list; the query runs on "
              "the workbook itself");
    }
    if (!parameters_named) return 0;
    const bool header = lumora::query::QueryOptionIsOn(app_, QueryOptionField::QueryHeader, q, t);
    // Queries without a list connection are prepared on the workbook itself, with the header flag
    // taken from their QueryHeader option.
    if (connection == nullptr) connection = WorkbookConnection(t, q, header);
    return connection == nullptr ? 0 : Prepare(t, q, sql, *connection);
  }

  // The workbook's own connection with the header flag, opened once; nullptr after reporting
  // why it does not open.
  platform::adodb::Connection* WorkbookConnection(int t, int q, bool header) {
    // operator[] creates an empty slot for each header flag on first use. An open failure is
    // reported only for the query that triggered it. Later queries with the same flag find the
    // connection not Open and get nullptr without a new message.
    auto& connection = workbook_connections_[header];
    if (!connection) {
      connection = std::make_unique<platform::adodb::Connection>();
      try {
        connection->Open(
            lumora::data::WorkbookConnectionString(app_.Version(), session_.Path(), header));
      } catch (const platform::adodb::AdoError& e) {
        Add(Setting(t, "Query", config::QueryColumn(q, config::BlockCell::Query), q),
            std::string("the workbook cannot be opened to prepare the query: ") + e.what());
      }
    }
    return connection->State() == platform::adodb::ObjectState::Open ? connection.get() : nullptr;
  }

  // Prepares the query on its connection without running it: the provider resolves every
  // table, field and function it names (the workbook provider) or the driver checks it (ODBC).
  // Returns how many fields it would return; 0 after reporting why it does not prepare.
  int Prepare(int t, int q, const std::string& sql, platform::adodb::Connection& connection) {
    const ErrorPlace where =
        Setting(t, "Query", config::QueryColumn(q, config::BlockCell::Query), q);
    // Capture is switched on only around substitution, so that messages the UI would show are
    // collected instead. It is switched off before anything else runs.
    session_.Ui().SetCapture(true);
    const std::string substituted = lumora::data::SubstituteParameters(app_, sql, std::nullopt);
    const std::vector<std::string> messages = session_.Ui().Captured();
    session_.Ui().SetCapture(false);
    // An empty result means substitution failed. With no captured message, nothing is added.
    // Otherwise the first message is flattened to one line: each CR or LF becomes one space unless
    // the text is empty or already ends in a space, so "a\r\nb" becomes "a b".
    if (substituted.empty()) {
      if (messages.empty()) return 0;
      std::string message;
      for (char c : messages.front()) {
        const bool line_break = c == '\r' || c == '\n';
        if (!line_break)
          message += c;
        else if (!message.empty() && message.back() != ' ')
          message += ' ';
      }
      Add(where, "the macro parameters cannot be filled in: " + message);
      return 0;
    }
    try {
      // Describe lists the fields the query would return. Their count is what CheckTable compares
      // against a data menu's single column.
      return static_cast<int>(connection.ActiveProvider().Describe(substituted).size());
    } catch (const platform::adodb::AdoError& e) {
      Add(where, std::string("the query does not prepare: ") + e.what());
    }
    return 0;
  }

  // The connection `source` of the list, opened once; nullptr after reporting (for every query
  // that uses it) why it does not open.
  platform::adodb::Connection* SourceConnection(int t, int q, const std::string& source) {
    // emplace inserts only for the first query naming this source, and later queries reuse the
    // stored state.
    auto [it, fresh] = connections_.emplace(source, SourceState());
    SourceState& state = it->second;
    if (fresh) {
      state.connection = std::make_unique<platform::adodb::Connection>();
      try {
        state.connection->Open(config::LookupConnectionString(app_, source));
      } catch (...) {
        state.failure = lumora::data::PlatformErrorMessage();
      }
    }
    if (state.failure.empty()) return state.connection.get();
    Add(Setting(t, "QuerySource", config::QueryColumn(q, config::BlockCell::QueryOptions), q),
        "the connection " + source + " does not open: " + state.failure);
    return nullptr;
  }

  // Only tables offered in a table menu (a non-empty popup setting) need captions. Captions are
  // compared exactly, letter case included, and each duplicate points back to the first table that
  // has it.
  void CheckCaptions(int count) {
    std::map<std::string, int> captions;
    for (int t = 1; t <= count; ++t) {
      if (Text(t, config::kTableActivePopupColumn).empty()) continue;
      const std::string caption = Text(t, config::kTableCaptionColumn);
      const ErrorPlace where = Setting(t, "TableCaption", config::kTableCaptionColumn);
      if (caption.empty()) {
        Add(where, "a table menu lists this table with an empty caption");
        continue;
      }
      auto [it, fresh] = captions.emplace(caption, t);
      if (!fresh) {
        Add(where, "table " + std::to_string(it->second) + " has the same caption " +
                       Quoted(caption) + "; choosing it refreshes both");
      }
    }
  }

  // Each pair is tested once (j > i), so n blocks take n(n−1)/2 tests: 4 blocks take 6. The later
  // block is named as writing where the earlier one writes.
  void CheckOverlaps() {
    for (size_t i = 0; i < blocks_.size(); ++i) {
      for (size_t j = i + 1; j < blocks_.size(); ++j) {
        if (!Overlap(blocks_[i], blocks_[j])) continue;
        ErrorPlace where;
        where.setting = "destination";
        Add(where, blocks_[j].owner + " writes where " + blocks_[i].owner + " writes (sheet " +
                       blocks_[j].sheet + ")");
      }
    }
  }

  WorkbookSession& session_;
  excel::Application& app_;
  bool connect_;
  // Workbook connections by header flag, to prepare queries on.
  std::map<bool, std::unique_ptr<platform::adodb::Connection>> workbook_connections_;
  // Filled in table order, then by the caption and overlap checks, and moved out by Run.
  std::vector<Problem> problems_;
  std::vector<Block> blocks_;
  struct SourceState {
    std::unique_ptr<platform::adodb::Connection> connection;
    std::string failure;  // why it did not open
  };
  // Keyed by the source text as written in the query options, so each distinct source is opened at
  // most once.
  std::map<std::string, SourceState> connections_;  // by connection name
};

}  // namespace

// Returns the unusable code when the workbook or its configuration sheet cannot be used. Otherwise
// it returns ok for no problems and failed for any problem.
int RunCheck(const CheckOptions& options) {
  WorkbookSession session;
  if (!OpenBook(session, options.book, true)) return kExitUnusable;
  const std::vector<Problem> problems = Checker(session, options.connect).Run();
  // Prints a JSON array with one object per problem. A table or query number of 0 and an empty
  // text print as null, and an empty list prints "[]".
  if (options.format == OutputFormat::Json) {
    std::cout << "[";
    for (size_t i = 0; i < problems.size(); ++i) {
      const Problem& p = problems[i];
      auto text_or_null = [](const std::string& s) {
        return s.empty() ? std::string("null") : RowWriter::JsonString(s);
      };
      std::cout << (i ? ",\n " : "\n ")
                << "{\"table\": " << (p.where.table ? std::to_string(p.where.table) : "null")
                << ", \"table_name\": " << text_or_null(p.where.table_name)
                << ", \"query\": " << (p.where.query ? std::to_string(p.where.query) : "null")
                << ", \"query_name\": " << text_or_null(p.where.query_name)
                << ", \"setting\": " << text_or_null(p.where.setting)
                << ", \"problem\": " << RowWriter::JsonString(p.text) << "}";
    }
    std::cout << (problems.empty() ? "]\n" : "\n]\n");
  } else {
    for (const Problem& p : problems) std::cout << p.where.Text() << ": " << p.text << "\n";
  }
  // The summary goes through Console, separately from the problem lines written to standard
  // output.
  Console::Get().Note(problems.empty() ? "no problems found"
                                       : std::to_string(problems.size()) + " problem(s) found");
  return problems.empty() ? kExitOk : kExitFailed;
}

}  // namespace app::cli
