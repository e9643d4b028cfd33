// Connection: provider selection, state and the table schema.
#include "platform/adodb/connection.h"

#include "platform/adodb/ado_error.h"
#include "platform/adodb/connection_string.h"
#include "platform/adodb/recordset.h"
#include "platform/excel/conversions.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {
namespace {

[[noreturn]] void NotAllowed(const char* what) {
  throw AdoError(std::string("Operation is not allowed when the object is ") + what + ".");
}

}  // namespace

void Connection::Open(std::string_view connection_string) {
  if (provider_) NotAllowed("open");
  adodb::ConnectionString parsed = adodb::ConnectionString::Parse(connection_string);
  provider_ = OpenProvider(parsed);
  connection_string_ = std::string(connection_string);
}

void Connection::OpenWith(std::unique_ptr<Provider> provider, std::string_view connection_string) {
  if (provider_) NotAllowed("open");
  provider_ = std::move(provider);
  connection_string_ = std::string(connection_string);
}

void Connection::Close() {
  if (!provider_) NotAllowed("closed");
  provider_.reset();
}

void Connection::SetConnectionString(std::string_view text) {
  if (provider_) NotAllowed("open");
  connection_string_ = std::string(text);
}

Provider& Connection::ActiveProvider() const {
  if (!provider_) NotAllowed("closed");
  return *provider_;
}

std::unique_ptr<Recordset> Connection::OpenSchema(SchemaKind kind,
                                                  const std::vector<excel::Variant>& restrictions) {
  Provider& provider = ActiveProvider();
  if (kind != SchemaKind::Tables) throw AdoError("Only the table schema is available.");
  auto restriction = [&](size_t index) -> std::optional<std::string> {
    if (index >= restrictions.size()) return std::nullopt;
    const excel::Variant& v = restrictions[index];
    if (v.IsEmpty() || v.IsNull()) return std::nullopt;
    return excel::ToText(v);
  };
  ResultSet result;
  for (const char* name : {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"}) {
    result.fields.push_back({name, DataType::VarWChar});
  }
  result.fields.push_back({"DESCRIPTION", DataType::VarWChar});
  std::optional<std::string> catalog = restriction(0), schema = restriction(1),
                             name = restriction(2), type = restriction(3);
  for (const TableEntry& table : provider.ListTables()) {
    if (catalog && !catalog->empty()) continue;  // the workbook provider has no catalogs
    if (schema && !schema->empty()) continue;
    if (name && !excel::EqualsIgnoreCase(*name, table.name)) continue;
    if (type && !excel::EqualsIgnoreCase(*type, table.type)) continue;
    result.records.push_back({excel::Variant::Null(), excel::Variant::Null(),
                              excel::Variant(table.name), excel::Variant(table.type),
                              excel::Variant::Null()});
  }
  auto recordset = std::make_unique<Recordset>();
  recordset->SetCursorLocation(CursorLocation::Client);
  recordset->OpenResult(std::move(result));
  return recordset;
}

}  // namespace platform::adodb
