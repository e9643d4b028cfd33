// Provider: what a connection talks to. A provider answers SQL text with a complete result
// (the client-side cursor keeps every record) and lists its tables. OpenProvider picks the
// provider a connection string names.
#pragma once

#include <memory>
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

class Provider {
 public:
  virtual ~Provider() = default;
  // Runs one SELECT statement. Throws AdoError with a message fit for the user.
  virtual ResultSet Execute(std::string_view sql) = 0;
  // The provider's tables, in the order the provider lists them.
  virtual std::vector<TableEntry> ListTables() = 0;
};

// Opens the provider a parsed connection string selects:
// - Provider=Microsoft.Jet.OLEDB.4.0 or Microsoft.ACE.OLEDB.12.0: the workbook provider,
//   reading the workbook file at Data Source;
// - Driver=... or DSN=...: ODBC;
// - anything else: AdoError "Provider 'X' is not available.".
// Throws AdoError when the provider cannot open its source.
std::unique_ptr<Provider> OpenProvider(const ConnectionString& connection_string);

}  // namespace platform::adodb
