// OpenProvider: the provider a connection string selects, workbook or ODBC.
#pragma once

#include <memory>

#include "platform/adodb/connection_string.h"
#include "platform/adodb/provider.h"

namespace platform::adodb {

// Opens the provider a parsed connection string selects:
// - Provider=Microsoft.Jet.OLEDB.* or Microsoft.ACE.OLEDB.* (any version): the workbook
//   provider, reading the workbook file at Data Source;
// - Driver=... or DSN=..., or Provider=MSDASQL (any version): ODBC;
// - anything else: AdoError "Provider 'X' is not available.".
// Throws AdoError when the provider cannot open its source.
std::unique_ptr<Provider> OpenProvider(const ConnectionString& connection_string);

}  // namespace platform::adodb
