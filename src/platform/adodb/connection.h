// Connection: the host's data-access connection. Open selects and opens a provider from a
// connection string; OpenSchema lists the provider's tables.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adodb/provider.h"
#include "platform/excel/variant.h"

namespace platform::excel {
class Workbooks;
}

namespace platform::adodb {

class Recordset;

// The host's object states (adStateClosed, adStateOpen).
enum class ObjectState : int { Closed = 0, Open = 1 };
// The host's schema kinds: the field list and the table list.
enum class SchemaKind : int {
  Columns = 4,  // adSchemaColumns
  Tables = 20,  // adSchemaTables
};

class Connection {
 public:
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Opens with `connection_string` (which becomes ConnectionString). Throws AdoError when
  // the connection is already open, the text is malformed, the provider is not available or
  // cannot open its source; messages never show a password.
  void Open(std::string_view connection_string);
  // The host's open workbooks, for the workbook provider: opened on the file one of them was
  // loaded from, it takes the sheets and names the workbook has not changed since from the
  // object model instead of parsing the file again, with the same results. Only a caller on
  // the thread that owns the object model may hand them in (the model has no locks); they
  // must outlive the connection's opens. nullptr (the default) always reads the file.
  void SetOpenWorkbooks(const excel::Workbooks* workbooks) { open_workbooks_ = workbooks; }
  // Opens on a provider made elsewhere (tests, in-memory workbooks).
  void OpenWith(std::unique_ptr<Provider> provider, std::string_view connection_string);
  // Closes the connection. Throws AdoError when it is not open.
  void Close();

  ObjectState State() const { return provider_ ? ObjectState::Open : ObjectState::Closed; }
  // The text given to Open, as it was given.
  const std::string& ConnectionString() const { return connection_string_; }

  // Tables: the table list as a recordset with the fields TABLE_CATALOG, TABLE_SCHEMA,
  // TABLE_NAME, TABLE_TYPE and DESCRIPTION. `restrictions` filter by catalog, schema, name
  // and type in that order; Empty or Null entries do not filter ({Empty, Empty, Empty,
  // "Table"} lists the tables whose type is TABLE, without regard to case).
  // Columns: the field list with TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME,
  // COLUMN_GUID, COLUMN_PROPID and ORDINAL_POSITION (1-based), filtered by catalog, schema,
  // table and field name. A table restriction names the table as a query would (the
  // workbook provider reads only its header row, not the whole table) and TABLE_NAME then
  // repeats it as given; a table that does not exist has no rows. Throws AdoError when closed
  // or when the provider has no column schema.
  std::unique_ptr<Recordset> OpenSchema(SchemaKind kind,
                                        const std::vector<excel::Variant>& restrictions = {});

  // The open provider. Throws AdoError when the connection is closed.
  Provider& ActiveProvider() const;

 private:
  std::string connection_string_;
  std::unique_ptr<Provider> provider_;
  const excel::Workbooks* open_workbooks_ = nullptr;
};

}  // namespace platform::adodb
