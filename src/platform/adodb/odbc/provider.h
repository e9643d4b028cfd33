// The ODBC provider: external databases named by Driver= or DSN= connection strings, reached
// through the unixODBC driver manager. Private to odbc/: others open it through
// open_odbc_provider.h.
#pragma once

#include <sql.h>

#include <memory>
#include <string_view>
#include <vector>

#include "platform/adodb/odbc/column.h"
#include "platform/adodb/odbc/connect_options.h"
#include "platform/adodb/odbc/fetch_block.h"
#include "platform/adodb/odbc/handle.h"
#include "platform/adodb/odbc/statement_releaser.h"
#include "platform/adodb/odbc/text_decoder.h"
#include "platform/adodb/provider.h"

namespace platform::adodb {

// One open ODBC connection. SQL text goes to the driver as written (the dialect is the
// server's), rows are fetched in blocks (OdbcFetchBlock), and text travels as UTF-8 through the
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
  // a result without fields. Throws AdoError with the driver's message, or "The query ran
  // longer than the Command Timeout of N seconds and was cancelled." when the watchdog had to
  // cancel it (for drivers that ignore the timeout attribute).
  ResultSet Execute(std::string_view sql) override;
  // Tables and views as SQLTables lists them (TABLE_NAME, TABLE_TYPE); system tables only when
  // the driver lists them by default.
  std::vector<TableEntry> ListTables() override;
  // SQLPrepare, then SQLNumResultCols and SQLDescribeCol, without executing: AdoError "The
  // driver refused the query: <driver's message>" for what the driver finds wrong. How much a
  // driver checks at prepare time is its own (SQLite's and PostgreSQL's check tables and
  // fields).
  std::vector<ResultField> Describe(std::string_view sql) override;
  // The fields as SQLColumns lists them (a table's name is matched as a name, not a pattern);
  // for a name several schemas hold, the first schema's.
  std::vector<ColumnEntry> ListColumns(const std::optional<std::string>& table) override;
  // Reads the records as they are asked for, under the query timeout until the last one.
  // The cursor keeps the connection open after the provider is gone.
  std::unique_ptr<ResultCursor> OpenCursor(std::string_view sql) override;

  // The environment and the connection, disconnected and freed when the provider and every
  // cursor that reads through them are gone.
  struct Link {
    Link();
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;
    OdbcHandle environment;
    OdbcHandle connection;
    bool connected = false;
    OdbcFetchAbilities abilities;  // of the connected driver
    OdbcDriverTypes types;         // the bindings that suit it
    StatementReleaser releaser;    // drained before the connection is closed
  };

 private:
  [[noreturn]] void Fail(const std::string& what, SQLSMALLINT type, SQLHANDLE handle) const;
  // Runs work(statement) on a new statement under the query timeout and its watchdog; the
  // statement of a large result is freed by the link's releaser.
  template <typename Work>
  auto Watched(Work work) -> decltype(work(SQLHSTMT{}));
  // AdoError: the statement ran past the Command Timeout and was cancelled.
  [[noreturn]] void ThrowTimedOut() const;
  ResultSet FetchAll(SQLHSTMT statement);
  // The columns of a prepared or executed statement, also added to result.fields (with
  // result.warnings for names that were not valid text). A driver that finds the statement
  // wrong only now throws AdoError "<failure>: <driver's message>".
  std::vector<OdbcColumn> DescribeColumns(SQLHSTMT statement, ResultSet& result,
                                          const std::string& failure);
  // The character set the driver's text is read in, for messages.
  std::string CharsetName() const;

  OdbcConnectOptions options_;
  OdbcTextDecoder decoder_;
  std::shared_ptr<Link> link_;
};

}  // namespace platform::adodb
