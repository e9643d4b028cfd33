// lumora preview: the header and first 29 records of one query of a table, as the
// configuration form's preview shows them, optionally with SQL from a file in its place.
#include <iostream>

#include "app/cli/book_file.h"
#include "app/cli/commands.h"
#include "app/cli/console.h"
#include "lumora/config/config_layout.h"
#include "lumora/config/query_settings.h"
#include "lumora/config/table_settings.h"
#include "lumora/data/ado.h"
#include "lumora/data/query_execution.h"
#include "platform/adodb/ado_error.h"
#include "platform/adodb/recordset.h"
#include "platform/excel/conversions.h"
#include "platform/excel/range.h"
#include "platform/excel/unicode.h"

namespace app::cli {
namespace {

namespace excel = platform::excel;
namespace config = lumora::config;

std::string QueryCellText(excel::Application& app, int table, int query, config::BlockCell cell) {
  return excel::ToText(
      config::ReadSetting(app, excel::Variant(table), config::QueryColumn(query, cell)));
}

// A query by number (1-16) or by stored name, without regard to case; 0 after reporting
// why there is none.
int ResolveQuery(excel::Application& app, int table, const std::string& reference) {
  const ErrorPlace place = ErrorPlace::Table(table, config::TableNameAt(app, table));
  if (!reference.empty() && reference.find_first_not_of("0123456789") == std::string::npos) {
    const int n = reference.size() > 2 ? 0 : std::stoi(reference);
    if (n >= config::kFirstQuery && n <= config::kQueryCount) return n;
    ReportError("queries are numbered 1 to 16, not " + reference, place);
    return 0;
  }
  for (int q = config::kFirstQuery; q <= config::kQueryCount; ++q) {
    std::string name = QueryCellText(app, table, q, config::BlockCell::QueryName);
    if (name.empty()) name = config::DefaultQueryName(q);
    if (excel::EqualsIgnoreCase(name, reference)) return q;
  }
  ReportError("no query named " + reference, place);
  return 0;
}

}  // namespace

int RunPreview(const PreviewOptions& options) {
  std::string sql;
  if (!options.sql_file.empty() && !ReadSqlText(options.sql_file, &sql)) return kExitUnusable;
  WorkbookSession session;
  if (!OpenBook(session, options.book, true)) return kExitUnusable;
  excel::Application& app = session.App();
  const int table = session.ResolveTable(options.table);
  if (table == 0) return kExitUnusable;
  const int query = ResolveQuery(app, table, options.query);
  if (query == 0) return kExitUnusable;
  ErrorPlace place = ErrorPlace::Table(table, config::TableNameAt(app, table));
  place.query = query;
  place.query_name = QueryCellText(app, table, query, config::BlockCell::QueryName);
  if (place.query_name.empty()) place.query_name = config::DefaultQueryName(query);
  if (!sql.empty()) {
    // In the loaded copy only: preview never saves the workbook.
    config::WriteSetting(app, excel::Variant(table),
                         config::QueryColumn(query, config::BlockCell::Query), excel::Variant(sql));
  }
  if (QueryCellText(app, table, query, config::BlockCell::Query).empty()) {
    ReportError("the query has no SQL to run", place);
    return kExitUnusable;
  }
  session.Ui().SetPlace(place);
  const int errors_before = session.Ui().Errors();
  // The preview shows a few records and counts the rest: a forward-only server-side cursor
  // reads them from the query engine one at a time instead of holding the whole result.
  lumora::data::ADO& ado = lumora::data::SharedAdo(app);
  if (!ado.Recordset) ado.Create();
  ado.Recordset->SetCursorLocation(platform::adodb::CursorLocation::Server);
  auto rows = lumora::data::PreviewQuery(app, table, query);
  if (!rows) {
    if (session.Ui().Errors() == errors_before) {
      ReportError("the query holds the SQL builder's error text and does not run:\n" +
                      QueryCellText(app, table, query, config::BlockCell::Query),
                  place);
    }
    return kExitFailed;
  }
  RowWriter writer(std::cout, options.format, options.dates);
  writer.Begin(rows->field_names);
  for (const auto& record : rows->records) writer.Record(record);
  writer.End();
  long total = static_cast<long>(rows->records.size());
  try {
    for (platform::adodb::Recordset& rs = *ado.Recordset; !rs.Eof(); rs.MoveNext()) ++total;
  } catch (const platform::adodb::AdoError& e) {
    ReportError(std::string("the records after the first ") + std::to_string(rows->records.size()) +
                    " could not be counted: " + e.what(),
                place);
    return kExitFailed;
  }
  if (total > static_cast<long>(rows->records.size())) {
    Console::Get().Note("showing the first " + std::to_string(rows->records.size()) + " of " +
                        std::to_string(total) + " records");
  }
  return kExitOk;
}

}  // namespace app::cli
