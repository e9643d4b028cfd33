// The ODBC provider: connecting, running statements, fetching rows and listing tables.
#include "platform/adodb/odbc_provider.h"

#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/odbc_column.h"

namespace platform::adodb {
namespace {

// Sets ODBC 3 behaviour on the environment and returns its handle, so that connection_ can be
// allocated from it inside the constructor's initializer list. This works because environment_ is
// declared before connection_ and is therefore built first. A refusal throws before any connection
// handle is asked for.
SQLHANDLE NewEnvironment(OdbcHandle& environment) {
  SQLRETURN rc = SQLSetEnvAttr(environment.Get(), SQL_ATTR_ODBC_VERSION,
                               reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  if (!SQL_SUCCEEDED(rc)) {
    throw AdoError("The ODBC driver manager refused ODBC 3: " +
                   DiagnosticText(SQL_HANDLE_ENV, environment.Get()));
  }
  return environment.Get();
}

// Integer attributes travel in the SQLPOINTER argument by value. Widening through intptr_t first
// turns an int such as 30 into a pointer-sized value without casting a smaller integer straight to
// a pointer.
SQLPOINTER IntegerAttribute(int value) {
  return reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(value));
}

}  // namespace

// Members are initialized in declaration order, so options_ is moved in first and decoder_ reads
// options_.charset rather than the moved-from argument. A character set the decoder does not know
// therefore throws before any ODBC handle exists.
OdbcProvider::OdbcProvider(OdbcConnectOptions options)
    : options_(std::move(options)),
      decoder_(options_.charset),
      environment_(SQL_HANDLE_ENV, SQL_NULL_HANDLE),
      connection_(SQL_HANDLE_DBC, NewEnvironment(environment_)) {
  // A driver that cannot honour the timeout says so in a warning or an error; either way the
  // connection attempt goes ahead.
  SQLSetConnectAttr(connection_.Get(), SQL_ATTR_LOGIN_TIMEOUT,
                    IntegerAttribute(options_.login_timeout), 0);
  // SQLDriverConnect takes a non-const SQLCHAR pointer, hence a mutable reference into options_;
  // the length is passed explicitly, so no terminator is relied on.
  std::string& text = options_.driver_text;
  SQLRETURN rc = SQLDriverConnect(connection_.Get(), nullptr,
                                  reinterpret_cast<SQLCHAR*>(text.data()),
                                  static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr,
                                  SQL_DRIVER_NOPROMPT);
  // Fail always throws, so connected_ stays false and the destructor skips SQLDisconnect for a
  // connection that never opened.
  if (!SQL_SUCCEEDED(rc)) {
    Fail("The ODBC data source could not be opened", SQL_HANDLE_DBC, connection_.Get());
  }
  connected_ = true;
}

// Disconnects only an opened connection; after this body the members are destroyed in reverse
// declaration order, connection_ before environment_.
OdbcProvider::~OdbcProvider() {
  if (connected_) SQLDisconnect(connection_.Get());
}

// An empty Charset is read as UTF-8, as the decoder treats it, so warnings name UTF-8 instead of
// an empty string.
std::string OdbcProvider::CharsetName() const {
  return options_.charset.empty() ? "UTF-8" : options_.charset;
}

// Builds "what: detail" from the handle's diagnostics, or "what." when there are none, and filters
// it through HideSecrets with the options before throwing.
void OdbcProvider::Fail(const std::string& what, SQLSMALLINT type, SQLHANDLE handle) const {
  std::string detail = DiagnosticText(type, handle);
  std::string message = detail.empty() ? what + "." : what + ": " + detail;
  throw AdoError(HideSecrets(message, options_));
}

// Runs `work` on a fresh statement handle, with the query timeout set both as the driver attribute
// and as a watchdog. If the watchdog fired, whether work returned or threw AdoError, the outcome
// becomes the timeout message, so the driver's cancel error is replaced. The handle is declared
// before the watchdog, so the watchdog is destroyed first and the handle outlives the watch.
template <typename Work>
auto OdbcProvider::Watched(Work work) -> decltype(work(SQLHSTMT{})) {
  OdbcHandle statement(SQL_HANDLE_STMT, connection_.Get());
  if (options_.query_timeout > 0) {
    SQLSetStmtAttr(statement.Get(), SQL_ATTR_QUERY_TIMEOUT,
                   IntegerAttribute(options_.query_timeout), 0);
  }
  // Some drivers (SQLite's) ignore the attribute: a watchdog cancels the statement itself
  // once the time is up, whether it is still running or still handing over rows.
  StatementWatchdog watchdog(statement.Get(), options_.query_timeout);
  try {
    auto result = work(statement.Get());
    if (watchdog.Stop()) ThrowTimedOut();  // cancelled between the last row and the end
    return result;
  } catch (const AdoError&) {
    // Stop here, before rethrowing, joins any cancel in progress; the destructor's later Stop
    // returns the same answer.
    if (watchdog.Stop()) ThrowTimedOut();
    throw;
  }
}

ResultSet OdbcProvider::Execute(std::string_view sql) {
  return Watched([&](SQLHSTMT statement) {
    std::string text(sql);
    SQLRETURN rc = SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(text.data()),
                                 static_cast<SQLINTEGER>(text.size()));
    if (rc == SQL_NO_DATA) return ResultSet();  // a statement that touched no rows
    if (!SQL_SUCCEEDED(rc)) Fail("The query failed", SQL_HANDLE_STMT, statement);
    // A statement that succeeded may still have no result columns, in which case FetchAll returns
    // a result without fields.
    return FetchAll(statement);
  });
}

// Prepares without executing and reads the column descriptions of the prepared statement. Both the
// prepare failure and the describe failure use the same "refused" wording, so an error reads alike
// whichever call reports it.
std::vector<ResultField> OdbcProvider::Describe(std::string_view sql) {
  return Watched([&](SQLHSTMT statement) {
    std::string text(sql);
    // Drivers that prepare on the server (PostgreSQL's parses and describes the statement
    // there) report syntax errors and unknown tables and fields here or at the latest when
    // asked for the result's columns; nothing runs.
    SQLRETURN rc = SQLPrepare(statement, reinterpret_cast<SQLCHAR*>(text.data()),
                              static_cast<SQLINTEGER>(text.size()));
    const char* refused = "The driver refused the query";
    if (!SQL_SUCCEEDED(rc)) Fail(refused, SQL_HANDLE_STMT, statement);
    ResultSet described;
    DescribeColumns(statement, described, refused);
    return described.fields;
  });
}

// The unit follows the configured value: 1 gives "of 1 second", 30 gives "of 30 seconds".
void OdbcProvider::ThrowTimedOut() const {
  throw AdoError("The query ran longer than the Command Timeout of " +
                 std::to_string(options_.query_timeout) +
                 (options_.query_timeout == 1 ? " second" : " seconds") + " and was cancelled.");
}

// Zero or negative seconds start no thread, so Stop finds nothing joinable and returns false.
// Otherwise the thread waits on done_ for the timeout; the predicate sees stopped_ even when Stop
// ran before the wait began, and the thread then exits without cancelling.
StatementWatchdog::StatementWatchdog(SQLHSTMT statement, int seconds) {
  if (seconds <= 0) return;
  thread_ = std::thread([this, statement, seconds] {
    std::unique_lock<std::mutex> lock(mutex_);
    // wait_for with a predicate returns the predicate's final value, which is false only when the
    // whole time passed with stopped_ unset.
    if (done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return stopped_; })) return;
    fired_ = true;
    SQLCancel(statement);  // the statement's own call then returns "cancelled"
  });
}

StatementWatchdog::~StatementWatchdog() { Stop(); }

// stopped_ is set under the lock before notifying, so the thread cannot test the predicate, miss
// the notification and sleep out the full timeout. Joining before reading fired_ orders that read
// after the thread's write, and it means any SQLCancel has returned, so the caller may free the
// statement afterwards.
bool StatementWatchdog::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  done_.notify_all();
  if (thread_.joinable()) thread_.join();
  return fired_;
}

// Reads each column's name, SQL type and driver type name, decodes the name, and fills
// result.fields alongside the OdbcColumn list that FetchAll reads values with. The two lists stay
// index-aligned: column number n sits at index n-1.
std::vector<OdbcColumn> OdbcProvider::DescribeColumns(SQLHSTMT statement, ResultSet& result,
                                                      const std::string& failure) {
  SQLSMALLINT count = 0;
  if (!SQL_SUCCEEDED(SQLNumResultCols(statement, &count))) {
    Fail(failure, SQL_HANDLE_STMT, statement);
  }
  std::vector<OdbcColumn> columns;
  // ODBC numbers columns from 1; a count of 0 skips the loop and yields no columns.
  for (SQLUSMALLINT number = 1; number <= static_cast<SQLUSMALLINT>(count); ++number) {
    std::vector<SQLCHAR> name(1024);
    SQLSMALLINT name_length = 0, sql_type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    auto describe = [&] {
      if (!SQL_SUCCEEDED(SQLDescribeCol(statement, number, name.data(),
                                        static_cast<SQLSMALLINT>(name.size()), &name_length,
                                        &sql_type, &size, &digits, &nullable))) {
        Fail("The query's fields could not be read", SQL_HANDLE_STMT, statement);
      }
    };
    describe();
    // A name that filled the buffer may have been cut: some drivers report the cut length
    // rather than the whole one, so the buffer grows until the name leaves room.
    constexpr size_t kLongestName = 16384;  // the buffer length is a SQLSMALLINT
    // With the first 1024-byte buffer, a reported length of 1023 or more may mean a cut name. A
    // reported 1023 grows the buffer to max(2048, 1024) = 2048. If the name then reports 1500, it
    // is below 2047 and the loop stops. Growth never exceeds 16384.
    while (name_length >= static_cast<SQLSMALLINT>(name.size() - 1) &&
           name.size() < kLongestName) {
      name.assign(std::min(kLongestName,
                           std::max(name.size() * 2, static_cast<size_t>(name_length) + 1)),
                  0);
      describe();
    }
    char type_name[128] = {};
    SQLSMALLINT type_name_length = 0;
    // When the driver cannot give a type name, ClassifyColumn receives an empty one alongside
    // sql_type.
    if (!SQL_SUCCEEDED(SQLColAttribute(statement, number, SQL_DESC_TYPE_NAME, type_name,
                                       sizeof type_name, &type_name_length, nullptr))) {
      type_name[0] = '\0';
    }
    // A negative length counts as 0, and a length past the buffer is capped at its last usable
    // byte, so a name beyond the 16384 cap keeps its first 16383 bytes.
    size_t name_size = std::min(static_cast<size_t>(std::max<SQLSMALLINT>(name_length, 0)),
                                name.size() - 1);
    std::string field_name(reinterpret_cast<const char*>(name.data()), name_size);
    // Decode rewrites the name to UTF-8 in place; the column is kept under the mended name even
    // when bytes were replaced.
    if (decoder_.Decode(field_name)) {
      result.warnings.push_back("The name of field " + std::to_string(number) + " was not valid " +
                                CharsetName() + "; the invalid bytes were replaced by U+FFFD.");
    }
    columns.push_back(ClassifyColumn(std::move(field_name), sql_type, type_name));
    result.fields.push_back({columns.back().name, columns.back().type});
  }
  return columns;
}

// Describes the columns, then fetches rows until SQL_NO_DATA, reading every value through
// ReadColumn with the shared decoder. Replaced text is counted per column and reported once per
// column after the last row, not once per value.
ResultSet OdbcProvider::FetchAll(SQLHSTMT statement) {
  ResultSet result;
  std::vector<OdbcColumn> columns = DescribeColumns(statement, result, "The query failed");
  // Without result columns there is nothing to fetch, so SQLFetch is never called.
  if (columns.empty()) return result;
  std::vector<size_t> replaced_values(columns.size(), 0);

  for (;;) {
    SQLRETURN rc = SQLFetch(statement);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) Fail("The query's rows could not be read", SQL_HANDLE_STMT, statement);
    std::vector<excel::Variant> record;
    record.reserve(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
      try {
        bool replaced = false;
        record.push_back(ReadColumn(statement, static_cast<SQLUSMALLINT>(i + 1), columns[i],
                                    decoder_, &replaced));
        if (replaced) ++replaced_values[i];
      } catch (const AdoError& error) {
        throw AdoError(HideSecrets(error.what(), options_));
      }
    }
    result.records.push_back(std::move(record));
  }
  // A field named City with 3 mended values gives "in 3 records"; with 1 it gives "in 1 record".
  for (size_t i = 0; i < columns.size(); ++i) {
    if (replaced_values[i] == 0) continue;
    result.warnings.push_back(
        "The text of field '" + columns[i].name + "' was not valid " + CharsetName() + " in " +
        std::to_string(replaced_values[i]) + (replaced_values[i] == 1 ? " record" : " records") +
        "; the invalid bytes were replaced by U+FFFD. Name the source's character set with "
        "Charset= in the connection string.");
  }
  return result;
}

std::vector<TableEntry> OdbcProvider::ListTables() {
  OdbcHandle statement(SQL_HANDLE_STMT, connection_.Get());
  if (options_.query_timeout > 0) {
    SQLSetStmtAttr(statement.Get(), SQL_ATTR_QUERY_TIMEOUT,
                   IntegerAttribute(options_.query_timeout), 0);
  }
  // Null patterns with length 0 ask SQLTables for everything the driver lists by default.
  SQLRETURN rc = SQLTables(statement.Get(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
  if (!SQL_SUCCEEDED(rc)) Fail("The tables could not be listed", SQL_HANDLE_STMT, statement.Get());
  // TABLE_CAT, TABLE_SCHEM, TABLE_NAME, TABLE_TYPE, REMARKS: names and types are read as text
  // whatever type the driver declares for them.
  ResultSet listing = FetchAll(statement.Get());
  std::vector<TableEntry> tables;
  // Fewer than four columns means there is no TABLE_TYPE to read, so an empty list is returned
  // instead of indexing past the record.
  if (listing.fields.size() < 4) return tables;
  for (const std::vector<excel::Variant>& record : listing.records) {
    // Rows whose TABLE_NAME is not text are skipped; a TABLE_TYPE that is not text becomes an
    // empty string.
    if (!record[2].IsText()) continue;
    tables.push_back({record[2].AsText(), record[3].IsText() ? record[3].AsText() : ""});
  }
  return tables;
}

// Builds the connect options from the parsed string and connects at once, so connection errors
// surface from this call.
std::unique_ptr<Provider> OpenOdbcProvider(const ConnectionString& connection_string) {
  return std::make_unique<OdbcProvider>(MakeOdbcConnectOptions(connection_string));
}

}  // namespace platform::adodb
