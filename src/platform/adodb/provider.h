// Provider: what a connection talks to. A provider answers SQL text with a complete result
// (the client-side cursor keeps every record) and lists its tables. OpenProvider picks the
// provider a connection string names (open_provider.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adodb/connection_string.h"
#include "platform/adodb/data_type.h"
#include "platform/excel/variant.h"

namespace platform::adodb {

struct ResultField {
  std::string name;
  DataType type = DataType::VarWChar;
};

// A complete query result: fields and records (each record holds one value per field).
struct ResultSet {
  std::vector<ResultField> fields;
  std::vector<std::vector<excel::Variant>> records;
  // What the provider had to mend on the way and the user should hear about (text in another
  // character set, replaced bytes), one sentence each; the result is complete nonetheless.
  std::vector<std::string> warnings;
};

// A table as a provider lists it.
struct TableEntry {
  std::string name;
  std::string type;  // "TABLE" for every table of a workbook
};

// A field of a table as the column schema lists it.
struct ColumnEntry {
  std::string table;
  std::string name;
  int ordinal = 0;  // 1 for the table's first field
};

// The records of a running statement, read one at a time: a result that is never held
// whole. Fields are known before the first record. A cursor stays valid after its provider
// is gone.
class ResultCursor {
 public:
  virtual ~ResultCursor() = default;
  virtual const std::vector<ResultField>& Fields() const = 0;
  // Reads the next record into `record` (one value per field); false at the end. Throws
  // AdoError when the statement fails on the way.
  virtual bool Next(std::vector<excel::Variant>& record) = 0;
  // Warnings gathered so far (see ResultSet::warnings).
  virtual std::vector<std::string> Warnings() const { return {}; }
};

class Provider {
 public:
  virtual ~Provider() = default;
  // Runs one SELECT statement. Throws AdoError with a message fit for the user.
  virtual ResultSet Execute(std::string_view sql) = 0;
  // The provider's tables, in the order the provider lists them.
  virtual std::vector<TableEntry> ListTables() = 0;

  // The fields of the table called `table` (matched as a query would name it), or of every
  // table when it is not given, in table order and field order; nothing for a table that does
  // not exist. The default: AdoError, the provider has no column schema.
  virtual std::vector<ColumnEntry> ListColumns(const std::optional<std::string>& table);
  // The fields one SELECT statement would return, found without running it: the statement is
  // prepared on the source, so syntax errors and unknown tables, fields and functions throw
  // AdoError as Execute would. The default: AdoError, the provider cannot prepare.
  virtual std::vector<ResultField> Describe(std::string_view sql);
  // Runs one SELECT statement and hands its records out one at a time. The default reads the
  // whole result with Execute and walks it; providers that can stream override it.
  virtual std::unique_ptr<ResultCursor> OpenCursor(std::string_view sql);
};

// True when a Provider value names `base` ("MSDASQL", "Microsoft.ACE.OLEDB"), alone or with
// a version ("MSDASQL.1", "Microsoft.ACE.OLEDB.16.0"), without regard to case: the host's own
// dialogs write the versioned names.
bool IsProviderName(std::string_view provider, std::string_view base);

}  // namespace platform::adodb
