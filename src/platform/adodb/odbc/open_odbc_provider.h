// OpenOdbcProvider: the ODBC provider as the rest of the data access sees it. The provider's
// own headers, and unixODBC's, stay inside odbc/.
#pragma once

#include <memory>

#include "platform/adodb/connection_string.h"
#include "platform/adodb/odbc/connect_options.h"
#include "platform/adodb/provider.h"

namespace platform::adodb {

// Opens an ODBC connection (a Driver= or DSN= connection string) through the unixODBC
// driver manager. Throws AdoError "The ODBC data source could not be opened: <driver's
// message>" when the driver or data source cannot be reached, and AdoError for a timeout or
// character set the string gets wrong; the message never shows a password. The provider's
// cursors stay valid after it is gone.
std::unique_ptr<Provider> OpenOdbcProvider(const ConnectionString& connection_string);
// The same from options already made (MakeOdbcConnectOptions), for callers that set the
// fetch options.
std::unique_ptr<Provider> OpenOdbcProvider(OdbcConnectOptions options);

}  // namespace platform::adodb
