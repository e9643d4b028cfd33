// The ODBC provider: external databases named by Driver= or DSN= connection strings.
#pragma once

#include <memory>

#include "platform/adodb/connection_string.h"
#include "platform/adodb/provider.h"

namespace platform::adodb {

// Opens an ODBC connection. Throws AdoError when the driver or data source cannot be
// reached; the message never shows a password.
std::unique_ptr<Provider> OpenOdbcProvider(const ConnectionString& connection_string);

}  // namespace platform::adodb
