// The ODBC provider: external databases named by Driver= or DSN= connection strings, reached
// through the unixODBC driver manager.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/adodb/connection_string.h"
#include "platform/adodb/odbc_connect_options.h"
#include "platform/adodb/odbc_handle.h"
#include "platform/adodb/odbc_text_decoder.h"
#include "platform/adodb/provider.h"

namespace platform::adodb {

// One open ODBC connection. SQL text goes to the driver as written (the dialect is the
// server's), every row of a result is fetched at once, and text travels as UTF-8 through the
// narrow API: drivers on this platform take and give UTF-8 there, while the wide API would
// make the driver manager convert through the process's locale. A source that holds text in
// another character set names it with the Charset key; bytes that are not valid in the
// character set are replaced by U+FFFD and the result carries a warning that says so.
class OdbcProvider : public Provider {
 public:
  // Connects with SQLDriverConnect, waiting at most options.login_timeout seconds. Throws
  // AdoError "The ODBC data source could not be opened: <driver's message>" when the driver
  // is unknown, the server cannot be reached or refuses the login; the message never shows a
  // password.
  explicit OdbcProvider(OdbcConnectOptions options);
  ~OdbcProvider() override;

  // Runs `sql` as one statement with the query timeout; a statement that returns no rows gives
  // a result without fields. Throws AdoError with the driver's message.
  ResultSet Execute(std::string_view sql) override;
  // Tables and views as SQLTables lists them (TABLE_NAME, TABLE_TYPE); system tables only when
  // the driver lists them by default.
  std::vector<TableEntry> ListTables() override;

 private:
  [[noreturn]] void Fail(const std::string& what, SQLSMALLINT type, SQLHANDLE handle) const;
  ResultSet FetchAll(SQLHSTMT statement);
  // The character set the driver's text is read in, for messages.
  std::string CharsetName() const;

  OdbcConnectOptions options_;
  OdbcTextDecoder decoder_;
  OdbcHandle environment_;
  OdbcHandle connection_;
  bool connected_ = false;
};

// Opens an ODBC connection. Throws AdoError when the driver or data source cannot be
// reached; the message never shows a password.
std::unique_ptr<Provider> OpenOdbcProvider(const ConnectionString& connection_string);

}  // namespace platform::adodb
