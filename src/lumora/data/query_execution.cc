// Execute query and the preview rows.
#include "lumora/data/query_execution.h"

#include "lumora/config/config_layout.h"
#include "lumora/config/query_settings.h"
#include "lumora/config/table_settings.h"
#include "lumora/data/ado.h"
#include "lumora/data/macro_parameters.h"
#include "lumora/data/platform_error.h"
#include "lumora/query/query_options.h"
#include "lumora/query/sql_builder.h"
#include "platform/excel/conversions.h"
#include "platform/excel/host_error.h"

namespace lumora::data {
namespace {

namespace excel = platform::excel;

// Carriage return that separates the lines of every message box text shown in this file; two in a
// row leave an empty line.
constexpr char kCr = '\r';
using query::IsErrorText;
using query::QueryOption;
using query::QueryOptionField;
using query::QueryOptionIsOn;

// Builds a caption such as "Lumora - Продажи - Запрос1" from the configured table and query names.
// Reading those names can raise a host error, which the callers treat differently.
std::string Title(excel::Application& app, int table, int query) {
  return "Lumora - " + config::TableNameAt(app, table) + " - " +
         config::QueryNameAt(app, query, table);
}

}  // namespace

platform::adodb::Recordset* ExecuteQuery(excel::Application& app, int table, int query,
                                         const std::optional<excel::Range>& target, bool force) {
  // Declared outside the try so the failure message can show the SQL actually sent; it stays empty
  // when the failure comes before substitution.
  std::string substituted;
  try {
    std::string sql = excel::ToText(config::ReadSetting(
        app, excel::Variant(table), config::QueryColumn(query, config::BlockCell::Query)));
    bool active = config::QueryIsActive(app, query, table);
    // Only PreviewQuery passes force, so an inactive query still runs there. SQL beginning with
    // the error marker is skipped with no message.
    if ((!active && !force) || sql.empty() || IsErrorText(sql)) return nullptr;
    substituted = SubstituteParameters(app, sql, target);
    // SubstituteParameters has already shown its own message, so a second one would be redundant.
    if (substituted.empty()) return nullptr;
    UseConnection(app, QueryOption(app, QueryOptionField::QuerySource, query, table), false,
                  QueryOptionIsOn(app, QueryOptionField::QueryHeader, query, table));
    platform::adodb::Recordset& recordset = SharedAdo(app).Query(substituted);
    // The rows came, but mended (text in another character set): the user hears of it.
    if (!recordset.Warnings().empty()) {
      std::string notice;
      for (const std::string& warning : recordset.Warnings()) {
        // Joins the warnings with a CR between them: ["a", "b"] gives "a\rb", with no leading
        // separator.
        notice += (notice.empty() ? "" : std::string(1, kCr)) + warning;
      }
      app.Ui().MsgBox(notice, excel::msgbox::kInformation, Title(app, table, query));
    }
    return &recordset;
  } catch (...) {
    // Called before anything else in the handler, so an exception that is not a platform error is
    // rethrown from here and leaves ExecuteQuery with no message shown.
    const std::string error = PlatformErrorMessage();
    std::string title;
    // The caption lookup may itself fail on the host; the plain "Lumora" keeps the error message
    // from being lost.
    try {
      title = Title(app, table, query);
    } catch (const excel::HostError&) {
      title = "Lumora";
    }
    app.Ui().MsgBox(std::string("Error SQL") + kCr + kCr + error + kCr + kCr + substituted,
                    excel::msgbox::kCritical, title);
    return nullptr;
  }
}

std::optional<PreviewRows> PreviewQuery(excel::Application& app, int table, int query) {
  // A nullptr means ExecuteQuery either skipped the query or already reported the failure, so
  // nothing more is shown here.
  platform::adodb::Recordset* rs = ExecuteQuery(app, table, query, std::nullopt, true);
  if (rs == nullptr) return std::nullopt;
  try {
    PreviewRows rows;
    for (int i = 0; i < rs->FieldCount(); ++i) {
      rows.field_names.push_back(rs->GetFields().Item(i).Name());
    }
    // AtEnd is checked before each record is read and MoveNext runs after it. An empty result
    // therefore gives only the header, and a 100-row result stops at 29.
    for (int n = 0; n < kPreviewRecords && !rs->AtEnd(); ++n, rs->MoveNext()) {
      std::vector<excel::Variant> record;
      for (int i = 0; i < rs->FieldCount(); ++i) {
        excel::Variant v = rs->FieldValue(i);
        // Null becomes an empty Variant, so the preview shows an empty cell.
        record.push_back(v.IsNull() ? excel::Variant() : v);
      }
      rows.records.push_back(std::move(record));
    }
    return rows;
  } catch (...) {
    // Only platform errors reach the report; any other exception is rethrown by
    // PlatformErrorMessage.
    ReportPreviewFailure(app, table, query, PlatformErrorMessage());
    return std::nullopt;
  }
}

void ReportPreviewFailure(excel::Application& app, int table, int query,
                          const std::string& description) {
  // Title is not guarded here, so a host error while reading the names passes to the caller.
  app.Ui().MsgBox(std::string("Ошибка вывода запроса") + kCr + kCr + description,
                  excel::msgbox::kCritical, Title(app, table, query));
}

}  // namespace lumora::data
