// OpenProvider: the provider a connection string selects, workbook or ODBC.
#pragma once

#include <memory>

#include "platform/adodb/connection_string.h"
#include "platform/adodb/provider.h"

namespace platform::excel {
class Workbooks;
}

namespace platform::adodb {

// Opens the provider a parsed connection string selects:
// - Provider=Microsoft.Jet.OLEDB.* or Microsoft.ACE.OLEDB.* (any version): the workbook
//   provider, reading the workbook file at Data Source;
// - Driver=... or DSN=..., or Provider=MSDASQL (any version): ODBC;
// - anything else: AdoError "Provider 'X' is not available.".
// `open_workbooks`, when given, are the host's open workbooks (Connection::SetOpenWorkbooks):
// the workbook provider reads the sheets and names of the one loaded from the file at Data
// Source from the object model while they are as loaded. Throws AdoError when the provider
// cannot open its source.
std::unique_ptr<Provider> OpenProvider(const ConnectionString& connection_string,
                                       const excel::Workbooks* open_workbooks = nullptr);

}  // namespace platform::adodb
