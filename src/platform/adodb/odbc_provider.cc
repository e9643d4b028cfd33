// The ODBC provider. Not built yet: connection strings that select it fail clearly.
#include "platform/adodb/odbc_provider.h"

#include "platform/adodb/ado_error.h"

namespace platform::adodb {

std::unique_ptr<Provider> OpenOdbcProvider(const ConnectionString&) {
  throw AdoError("ODBC data sources (Driver= or DSN=) are not available yet.");
}

}  // namespace platform::adodb
