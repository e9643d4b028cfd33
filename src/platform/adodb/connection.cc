// Connection: provider selection, state and the table schema.
#include "platform/adodb/connection.h"

#include "platform/adodb/ado_error.h"
#include "platform/adodb/connection_string.h"
#include "platform/adodb/open_provider.h"
#include "platform/adodb/recordset.h"
#include "platform/excel/conversions.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {
namespace {

// Every state error goes through here, so the message always reads "Operation is not allowed when
// the object is open." or "…closed.".
[[noreturn]] void NotAllowed(const char* what) {
  throw AdoError(std::string("Operation is not allowed when the object is ") + what + ".");
}

}  // namespace

// Parsing comes first, so a malformed text throws before any provider is made. provider_ and
// connection_string_ are set only after OpenProvider returns, so a failed open leaves the
// connection closed and keeps the previous ConnectionString.
void Connection::Open(std::string_view connection_string) {
  if (provider_) NotAllowed("open");
  adodb::ConnectionString parsed = adodb::ConnectionString::Parse(connection_string);
  provider_ = OpenProvider(parsed, open_workbooks_);
  connection_string_ = std::string(connection_string);
}

void Connection::OpenWith(std::unique_ptr<Provider> provider, std::string_view connection_string) {
  if (provider_) NotAllowed("open");
  provider_ = std::move(provider);
  connection_string_ = std::string(connection_string);
}

// connection_string_ is left as it is, so ConnectionString still returns the last opened text
// after Close.
void Connection::Close() {
  if (!provider_) NotAllowed("closed");
  provider_.reset();
}

Provider& Connection::ActiveProvider() const {
  if (!provider_) NotAllowed("closed");
  return *provider_;
}

std::unique_ptr<Recordset> Connection::OpenSchema(SchemaKind kind,
                                                  const std::vector<excel::Variant>& restrictions) {
  Provider& provider = ActiveProvider();
  // The kind is checked after ActiveProvider, so a closed connection reports "closed" even for an
  // unsupported kind.
  if (kind != SchemaKind::Tables && kind != SchemaKind::Columns) {
    throw AdoError("Only the table and column schemas are available.");
  }
  // A missing, Empty or Null restriction means "no filter", and any other value is compared as
  // text. {Empty, Empty, "Sheet1$"} filters only by name.
  auto restriction = [&](size_t index) -> std::optional<std::string> {
    if (index >= restrictions.size()) return std::nullopt;
    const excel::Variant& v = restrictions[index];
    if (v.IsEmpty() || v.IsNull()) return std::nullopt;
    return excel::ToText(v);
  };
  auto matches = [](const std::optional<std::string>& wanted, const std::string& value) {
    return !wanted || excel::EqualsIgnoreCase(*wanted, value);
  };
  std::optional<std::string> catalog = restriction(0), schema = restriction(1),
                             name = restriction(2), fourth = restriction(3);
  // The workbook provider has no catalogs or schemas: a restriction on them leaves nothing.
  const bool none = (catalog && !catalog->empty()) || (schema && !schema->empty());
  ResultSet result;
  const excel::Variant null = excel::Variant::Null();
  if (kind == SchemaKind::Tables) {
    for (const char* field :
         {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE", "DESCRIPTION"}) {
      result.fields.push_back({field, DataType::VarWChar});
    }
    // A catalog or schema restriction with non-empty text skips ListTables and iterates an empty
    // list. An empty-text restriction filters nothing.
    for (const TableEntry& table : none ? std::vector<TableEntry>() : provider.ListTables()) {
      if (!matches(name, table.name) || !matches(fourth, table.type)) continue;
      result.records.push_back(
          {null, null, excel::Variant(table.name), excel::Variant(table.type), null});
    }
  } else {
    for (const char* field : {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME",
                              "COLUMN_GUID", "COLUMN_PROPID"}) {
      result.fields.push_back({field, DataType::VarWChar});
    }
    result.fields.push_back({"ORDINAL_POSITION", DataType::Integer});
    // The table restriction is handed to ListColumns rather than matched here, and the fourth
    // restriction filters column names.
    for (const ColumnEntry& column :
         none ? std::vector<ColumnEntry>() : provider.ListColumns(name)) {
      if (!matches(fourth, column.name)) continue;
      result.records.push_back({null, null, excel::Variant(column.table),
                                excel::Variant(column.name), null, null,
                                excel::Variant(static_cast<double>(column.ordinal))});
    }
  }
  auto recordset = std::make_unique<Recordset>();
  // The cursor location is set before OpenResult hands the rows over.
  recordset->SetCursorLocation(CursorLocation::Client);
  recordset->OpenResult(std::move(result));
  return recordset;
}

}  // namespace platform::adodb
