// The ODBC provider: connecting, running statements, fetching rows and listing tables.
#include "platform/adodb/odbc/provider.h"

#include <sqlext.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/odbc/column.h"
#include "platform/adodb/odbc/column_description.h"
#include "platform/adodb/odbc/open_odbc_provider.h"
#include "platform/adodb/odbc/record_reader.h"
#include "platform/adodb/odbc/statement_watchdog.h"

namespace platform::adodb {
namespace {

SQLHANDLE NewEnvironment(OdbcHandle& environment) {
  SQLRETURN rc = SQLSetEnvAttr(environment.Get(), SQL_ATTR_ODBC_VERSION,
                               reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  if (!SQL_SUCCEEDED(rc)) {
    throw AdoError("The ODBC driver manager refused ODBC 3: " +
                   DiagnosticText(SQL_HANDLE_ENV, environment.Get()));
  }
  return environment.Get();
}

SQLPOINTER IntegerAttribute(int value) {
  return reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(value));
}

// The values of a result above which its statement is freed on the releaser's thread: below,
// handing it over costs about what freeing it does.
constexpr size_t kCellsFreedAside = 65536;

std::string TimedOutMessage(int seconds) {
  return "The query ran longer than the Command Timeout of " + std::to_string(seconds) +
         (seconds == 1 ? " second" : " seconds") + " and was cancelled.";
}

}  // namespace

OdbcProvider::Link::Link()
    : environment(SQL_HANDLE_ENV, SQL_NULL_HANDLE),
      connection(SQL_HANDLE_DBC, NewEnvironment(environment)) {}

OdbcProvider::Link::~Link() {
  releaser.Drain();
  if (connected) SQLDisconnect(connection.Get());
}

OdbcProvider::OdbcProvider(OdbcConnectOptions options)
    : options_(std::move(options)), decoder_(options_.charset), link_(std::make_shared<Link>()) {
  SQLHDBC connection = link_->connection.Get();
  // A driver that cannot honour the timeout says so in a warning or an error; either way the
  // connection attempt goes ahead.
  SQLSetConnectAttr(connection, SQL_ATTR_LOGIN_TIMEOUT, IntegerAttribute(options_.login_timeout),
                    0);
  std::string& text = options_.driver_text;
  SQLRETURN rc = SQLDriverConnect(connection, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                  static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr,
                                  SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(rc)) {
    Fail("The ODBC data source could not be opened", SQL_HANDLE_DBC, connection);
  }
  link_->connected = true;
  link_->abilities = AskFetchAbilities(connection);
  char driver_name[256] = {};
  SQLSMALLINT driver_name_length = 0;
  if (options_.fetch.driver_types &&
      SQL_SUCCEEDED(SQLGetInfo(connection, SQL_DRIVER_NAME, driver_name, sizeof driver_name,
                               &driver_name_length))) {
    link_->types = DriverTypesFor(driver_name);
  }
}

OdbcProvider::~OdbcProvider() = default;

std::string OdbcProvider::CharsetName() const {
  return options_.charset.empty() ? "UTF-8" : options_.charset;
}

void OdbcProvider::Fail(const std::string& what, SQLSMALLINT type, SQLHANDLE handle) const {
  std::string detail = DiagnosticText(type, handle);
  std::string message = detail.empty() ? what + "." : what + ": " + detail;
  throw AdoError(HideSecrets(message, options_));
}

template <typename Work>
auto OdbcProvider::Watched(Work work) -> decltype(work(SQLHSTMT{})) {
  auto statement = std::make_unique<OdbcHandle>(SQL_HANDLE_STMT, link_->connection.Get());
  if (options_.query_timeout > 0) {
    SQLSetStmtAttr(statement->Get(), SQL_ATTR_QUERY_TIMEOUT,
                   IntegerAttribute(options_.query_timeout), 0);
  }
  // Some drivers (SQLite's) ignore the attribute: a watchdog cancels the statement itself
  // once the time is up, whether it is still running or still handing over rows.
  StatementWatchdog watchdog(statement->Get(), options_.query_timeout);
  try {
    auto result = work(statement->Get());
    if (watchdog.Stop()) ThrowTimedOut();  // cancelled between the last row and the end
    if constexpr (std::is_same_v<decltype(result), ResultSet>) {
      // The records are the caller's now; a driver's copy of a large result is freed aside.
      if (result.records.size() * result.fields.size() >= kCellsFreedAside) {
        link_->releaser.Release(std::move(statement));
      }
    }
    return result;
  } catch (const AdoError&) {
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
    return FetchAll(statement);
  });
}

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

void OdbcProvider::ThrowTimedOut() const {
  throw AdoError(TimedOutMessage(options_.query_timeout));
}

std::vector<OdbcColumn> OdbcProvider::DescribeColumns(SQLHSTMT statement, ResultSet& result,
                                                      const std::string& failure) {
  SQLSMALLINT count = 0;
  if (!SQL_SUCCEEDED(SQLNumResultCols(statement, &count))) {
    Fail(failure, SQL_HANDLE_STMT, statement);
  }
  std::vector<OdbcColumn> columns;
  for (SQLUSMALLINT number = 1; number <= static_cast<SQLUSMALLINT>(count); ++number) {
    OdbcColumnDescription description;
    if (!(link_->types.describe_from_result
              ? DescribeColumnFromResult(statement, number, &description)
              : DescribeColumn(statement, number, &description))) {
      Fail("The query's fields could not be read", SQL_HANDLE_STMT, statement);
    }
    if (decoder_.Decode(description.name)) {
      result.warnings.push_back("The name of field " + std::to_string(number) + " was not valid " +
                                CharsetName() + "; the invalid bytes were replaced by U+FFFD.");
    }
    columns.push_back(ClassifyColumn(std::move(description.name), description.sql_type,
                                     description.size, description.type_name, link_->types));
    result.fields.push_back({columns.back().name, columns.back().type});
  }
  return columns;
}

namespace {

// A statement executed by OpenCursor and the records it still has to hand over.
class OdbcCursor : public ResultCursor {
 public:
  OdbcCursor(std::shared_ptr<OdbcProvider::Link> link, const OdbcConnectOptions& options)
      : link_(std::move(link)),
        statement_(SQL_HANDLE_STMT, link_->connection.Get()),
        timeout_(options.query_timeout) {
    if (timeout_ > 0) {
      SQLSetStmtAttr(statement_.Get(), SQL_ATTR_QUERY_TIMEOUT, IntegerAttribute(timeout_), 0);
    }
    // The watch lasts until the last record is read, as it does for a whole result.
    watchdog_ = std::make_unique<StatementWatchdog>(statement_.Get(), timeout_);
  }
  ~OdbcCursor() override { watchdog_.reset(); }

  SQLHSTMT Statement() const { return statement_.Get(); }
  void Start(ResultSet described, std::vector<OdbcColumn> columns,
             const OdbcConnectOptions& options) {
    fields_ = std::move(described.fields);
    warnings_ = std::move(described.warnings);
    // Records are read as the caller moves: no block is fetched ahead of its asking.
    reader_ = std::make_unique<OdbcRecordReader>(statement_.Get(), std::move(columns), options,
                                                 link_->abilities, /*read_ahead=*/false);
  }
  // AdoError for a statement the watchdog cancelled, when it did.
  void ThrowIfTimedOut() {
    if (!watchdog_->Stop()) return;
    throw AdoError(TimedOutMessage(timeout_));
  }

  const std::vector<ResultField>& Fields() const override { return fields_; }
  bool Next(std::vector<excel::Variant>& record) override {
    if (done_) return false;
    try {
      if (reader_ && reader_->Next(record)) return true;
    } catch (const AdoError&) {
      done_ = true;
      ThrowIfTimedOut();
      throw;
    }
    done_ = true;
    ThrowIfTimedOut();  // cancelled between the last record and the end
    return false;
  }
  std::vector<std::string> Warnings() const override {
    std::vector<std::string> warnings = warnings_;
    if (reader_) reader_->AddWarnings(warnings);
    return warnings;
  }

 private:
  std::shared_ptr<OdbcProvider::Link> link_;  // outlives the statement
  OdbcHandle statement_;
  int timeout_;
  std::unique_ptr<StatementWatchdog> watchdog_;  // stopped before the statement goes
  std::vector<ResultField> fields_;
  std::vector<std::string> warnings_;
  std::unique_ptr<OdbcRecordReader> reader_;  // unbinds before the statement goes
  bool done_ = false;
};

}  // namespace

ResultSet OdbcProvider::FetchAll(SQLHSTMT statement) {
  ResultSet result;
  OdbcRecordReader reader(statement, DescribeColumns(statement, result, "The query failed"),
                          options_, link_->abilities, /*read_ahead=*/true);
  // Drivers that hold the whole result on the client (PostgreSQL's) know its size: the
  // records are placed once instead of moved as the list grows.
  result.records.reserve(reader.ExpectedRows());
  std::vector<excel::Variant> record;
  while (reader.Next(record)) result.records.push_back(std::move(record));
  reader.AddWarnings(result.warnings);
  return result;
}

std::unique_ptr<ResultCursor> OdbcProvider::OpenCursor(std::string_view sql) {
  auto cursor = std::make_unique<OdbcCursor>(link_, options_);
  try {
    std::string text(sql);
    SQLRETURN rc = SQLExecDirect(cursor->Statement(), reinterpret_cast<SQLCHAR*>(text.data()),
                                 static_cast<SQLINTEGER>(text.size()));
    ResultSet described;
    std::vector<OdbcColumn> columns;
    if (rc != SQL_NO_DATA) {  // SQL_NO_DATA: a statement that touched no rows
      if (!SQL_SUCCEEDED(rc)) Fail("The query failed", SQL_HANDLE_STMT, cursor->Statement());
      columns = DescribeColumns(cursor->Statement(), described, "The query failed");
    }
    cursor->Start(std::move(described), std::move(columns), options_);
  } catch (const AdoError&) {
    cursor->ThrowIfTimedOut();
    throw;
  }
  return cursor;
}

std::vector<TableEntry> OdbcProvider::ListTables() {
  OdbcHandle statement(SQL_HANDLE_STMT, link_->connection.Get());
  if (options_.query_timeout > 0) {
    SQLSetStmtAttr(statement.Get(), SQL_ATTR_QUERY_TIMEOUT,
                   IntegerAttribute(options_.query_timeout), 0);
  }
  SQLRETURN rc = SQLTables(statement.Get(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
  if (!SQL_SUCCEEDED(rc)) Fail("The tables could not be listed", SQL_HANDLE_STMT, statement.Get());
  // TABLE_CAT, TABLE_SCHEM, TABLE_NAME, TABLE_TYPE, REMARKS: names and types are read as text
  // whatever type the driver declares for them.
  ResultSet listing = FetchAll(statement.Get());
  std::vector<TableEntry> tables;
  if (listing.fields.size() < 4) return tables;
  for (const std::vector<excel::Variant>& record : listing.records) {
    if (!record[2].IsText()) continue;
    tables.push_back({record[2].AsText(), record[3].IsText() ? record[3].AsText() : ""});
  }
  return tables;
}

std::vector<ColumnEntry> OdbcProvider::ListColumns(const std::optional<std::string>& table) {
  std::string pattern;
  if (table) {
    // SQLColumns takes a search pattern: "_" and "%" in a name stand for themselves only
    // behind the driver's escape character.
    char escape[8] = {};
    SQLSMALLINT length = 0;
    SQLGetInfo(link_->connection.Get(), SQL_SEARCH_PATTERN_ESCAPE, escape, sizeof escape, &length);
    for (char c : *table) {
      if ((c == '_' || c == '%') && escape[0] != '\0') pattern += escape;
      pattern += c;
    }
  }
  ResultSet listing = Watched([&](SQLHSTMT statement) {
    SQLRETURN rc = SQLColumns(statement, nullptr, 0, nullptr, 0,
                              table ? reinterpret_cast<SQLCHAR*>(pattern.data()) : nullptr,
                              table ? SQL_NTS : 0, nullptr, 0);
    if (!SQL_SUCCEEDED(rc)) Fail("The fields could not be listed", SQL_HANDLE_STMT, statement);
    return FetchAll(statement);
  });
  // TABLE_CAT, TABLE_SCHEM, TABLE_NAME, COLUMN_NAME, ... ORDINAL_POSITION (17th). A name found
  // in several schemas is the first schema's, as a query naming it alone would mostly see.
  std::vector<ColumnEntry> columns;
  if (listing.fields.size() < 17) return columns;
  std::optional<excel::Variant> schema;
  for (const std::vector<excel::Variant>& record : listing.records) {
    if (!record[2].IsText() || !record[3].IsText()) continue;
    if (table) {
      if (!schema) schema = record[1];
      if (!(record[1] == *schema)) continue;
    }
    int ordinal = record[16].IsNumber() ? static_cast<int>(record[16].AsNumber())
                                        : static_cast<int>(columns.size()) + 1;
    columns.push_back({table ? *table : record[2].AsText(), record[3].AsText(), ordinal});
  }
  return columns;
}

std::unique_ptr<Provider> OpenOdbcProvider(const ConnectionString& connection_string) {
  return OpenOdbcProvider(MakeOdbcConnectOptions(connection_string));
}

std::unique_ptr<Provider> OpenOdbcProvider(OdbcConnectOptions options) {
  return std::make_unique<OdbcProvider>(std::move(options));
}

}  // namespace platform::adodb
