// OdbcConnectOptions: what the ODBC provider hands to the driver manager, made from a
// connection string in the host's syntax.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/adodb/connection_string.h"

namespace platform::adodb {

struct OdbcConnectOptions {
  // The connection string for SQLDriverConnect, in ODBC syntax (values holding ";", braces,
  // "=" or blanks enclosed in braces). Holds the password when the text had one: never show it.
  std::string driver_text;
  // Seconds to wait for the server while connecting (SQL_ATTR_LOGIN_TIMEOUT).
  int login_timeout = 15;
  // Seconds a statement may run before the driver cancels it (SQL_ATTR_QUERY_TIMEOUT); 0 waits
  // without limit.
  int query_timeout = 30;
  // The character set of the driver's text ("Charset" key, passed on to the driver as well);
  // empty for UTF-8.
  std::string charset;
  // The password values of the text, to be blotted out of the driver's messages.
  std::vector<std::string> secrets;
  // How rows are fetched. No connection string sets these: the defaults suit every driver, and
  // tests narrow them to reach the edges of a block and each way of fetching.
  struct Fetch {
    size_t block_rows = 0;       // rows a block fetch asks for; 0: as many as fit about 1 MiB
    bool block_get_data = true;  // false: as if the driver could not read within a block
    bool bound_get_data = true;  // false: as if it could not finish a bound value
    bool read_ahead = true;      // false: a whole result is fetched on the reader's thread
    bool driver_types = true;    // false: the portable bindings whatever the driver
  } fetch;
};

// Builds the options from a connection string that selects ODBC. The host's own keys are
// taken out: Provider (MSDASQL, any version), "Connect Timeout" and "Command Timeout" (seconds, the
// host's defaults 15 and 30). Under Provider=MSDASQL the host's names of that provider are read as
// well: "Data Source" as DSN, "User ID" as UID, "Password" as PWD, and the pairs of "Extended
// Properties" as pairs of their own. Every other pair goes to the driver as it was written.
// Throws AdoError for a timeout that is not a whole number of seconds from 0 to 86400.
OdbcConnectOptions MakeOdbcConnectOptions(const ConnectionString& connection_string);

// `message` with every password value of `options` (four characters or more, so that a
// one-letter password does not blot out every such letter) replaced by "***", then with
// password pairs masked as MaskPasswords does.
std::string HideSecrets(const std::string& message, const OdbcConnectOptions& options);

}  // namespace platform::adodb
