// The ODBC provider on a second real driver that needs no server: the SQLite ODBC driver on
// a scratch database file, named by the driver file's path.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/excel/conversions.h"
#include "tests/platform/adodb/odbc/test_servers.h"

namespace platform::adodb::testing {
namespace {

using excel::DateSerial;
using excel::Variant;

class OdbcSqliteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A missing driver fails the test only in CI; elsewhere the test is skipped. FAIL() returns
    // from SetUp, so the skip below is reached only outside CI.
    if (!std::filesystem::exists(kSqliteOdbcDriver)) {
      if (InCi()) {
        FAIL() << "The SQLite ODBC driver is missing: " << kSqliteOdbcDriver;
      }
      GTEST_SKIP() << "The SQLite ODBC driver is not installed (package libsqliteodbc).";
    }
    // Kept as a member so that tests can open further connections to the same file, some with
    // extra attributes appended such as Charset= or Command Timeout=.
    connection_string_ = std::string("Driver=") + kSqliteOdbcDriver +
                         ";Database=" + folder_.File("склад.db");
    connection_.Open(connection_string_);
    // Row 2 leaves "Артикул" NULL, and row 3 sets only two columns, so its other eight are NULL.
    // The view keeps rows with "Цена" above 100, which is only row 2 at 250.
    for (const char* sql : {
             "CREATE TABLE \"Товары\" (\"Код\" INTEGER, \"Название\" TEXT, \"Цена\" DOUBLE, "
             "\"Вес\" REAL, \"Остаток\" NUMERIC(10,2), \"Поступление\" DATE, "
             "\"Изменено\" TIMESTAMP, \"Время\" TIME, \"Есть\" BOOLEAN, \"Артикул\" VARCHAR(20))",
             "INSERT INTO \"Товары\" VALUES (1, 'Чай зелёный', 99.9, 0.1, 12.5, '2013-12-25', "
             "'2013-12-25 09:30:15', '18:00:00', 1, 'A-1')",
             "INSERT INTO \"Товары\" VALUES (2, 'Кофе', 250, 1.25, -3, '2014-01-01', "
             "'2014-01-01 00:00:00', '00:00:00', 0, NULL)",
             "INSERT INTO \"Товары\" (\"Код\", \"Название\") VALUES (3, 'Ёж')",
             "CREATE VIEW \"Дорогие\" AS SELECT * FROM \"Товары\" WHERE \"Цена\" > 100",
         }) {
      // Each statement goes through a Recordset opened on the shared connection, even though none
      // of these statements returns rows.
      Recordset rs;
      rs.Open(sql, connection_);
    }
  }

  // A client-side cursor, so that RecordCount is known at once. The server-side cursor is
  // exercised separately in ServerCursorFetchesAsItMoves.
  std::unique_ptr<Recordset> Query(const std::string& sql) {
    auto recordset = std::make_unique<Recordset>();
    recordset->SetCursorLocation(CursorLocation::Client);
    recordset->Open(sql, connection_);
    return recordset;
  }

  // Members are destroyed in reverse order, so connection_ is closed before folder_ goes away.
  ScratchFolder folder_;
  std::string connection_string_;
  Connection connection_;
};

// The driver's declared types collapse onto a few ADO types: REAL and NUMERIC(10,2) read as
// Double, and DATE, TIMESTAMP and TIME all read as Date.
TEST_F(OdbcSqliteTest, TypesValuesAndNulls) {
  auto rs = Query("SELECT * FROM \"Товары\" ORDER BY \"Код\"");
  ASSERT_EQ(rs->RecordCount(), 3);
  Fields fields = rs->GetFields();
  // Compared by index, so this order must follow the column order of the CREATE TABLE in SetUp.
  const std::pair<const char*, DataType> types[] = {
      {"Код", DataType::Integer},      {"Название", DataType::VarWChar},
      {"Цена", DataType::Double},      {"Вес", DataType::Double},
      {"Остаток", DataType::Double},   {"Поступление", DataType::Date},
      {"Изменено", DataType::Date},    {"Время", DataType::Date},
      {"Есть", DataType::Boolean},     {"Артикул", DataType::VarWChar},
  };
  ASSERT_EQ(fields.Count(), 10);
  for (int i = 0; i < fields.Count(); ++i) {
    SCOPED_TRACE(types[i].first);
    EXPECT_EQ(fields.Item(i).Name(), types[i].first);
    EXPECT_EQ(fields.Item(i).Type(), types[i].second);
  }
  // Integers come back as doubles (1.0). Traced for row 1: 09:30:15 is 34215 seconds, and
  // 34215/86400 gives the time fraction. The TIME value 18:00:00 has day 0 and fraction 0.75. Row
  // 2's midnight timestamp equals its plain date.
  std::vector<std::vector<Variant>> expected = {
      {1.0, "Чай зелёный", 99.9, 0.1, 12.5, DateSerial{41633},
       DateSerial{41633 + (9 * 3600 + 30 * 60 + 15) / 86400.0}, DateSerial{0.75}, true, "A-1"},
      {2.0, "Кофе", 250.0, 1.25, -3.0, DateSerial{41640}, DateSerial{41640}, DateSerial{0},
       false, Variant::Null()},
      {3.0, "Ёж", Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(),
       Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null()},
  };
  std::vector<std::vector<Variant>> got;
  // The Fields object taken before the loop yields the current record's values after each
  // MoveNext.
  for (; !rs->Eof(); rs->MoveNext()) {
    std::vector<Variant> row;
    for (int i = 0; i < fields.Count(); ++i) row.push_back(fields.Item(i).Value());
    got.push_back(row);
  }
  EXPECT_EQ(got, expected);
}

// The server-side cursor fetches from the driver as it moves: the same records as the
// client-side one, again after MoveFirst, and to the end after the connection is closed.
TEST_F(OdbcSqliteTest, ServerCursorFetchesAsItMoves) {
  const std::string sql = "SELECT \"Код\", \"Название\" FROM \"Товары\" ORDER BY \"Код\"";
  // walk reads from wherever the cursor stands up to EOF, without rewinding first.
  auto walk = [](Recordset& rs) {
    std::vector<std::vector<Variant>> seen;
    for (; !rs.Eof(); rs.MoveNext()) seen.push_back({rs.FieldValue(0), rs.FieldValue(1)});
    return seen;
  };
  auto client = Query(sql);
  const std::vector<std::vector<Variant>> expected = walk(*client);
  ASSERT_EQ(expected.size(), 3u);
  Recordset server;
  server.Open(sql, connection_);
  // The server cursor reports the same type as the client one for INTEGER.
  EXPECT_EQ(server.GetFields().Item(0).Type(), DataType::Integer);
  EXPECT_EQ(walk(server), expected);
  // MoveFirst then MoveNext leaves the cursor on record 2. After the connection closes, walking on
  // must still return records 2 and 3.
  server.MoveFirst();
  server.MoveNext();
  connection_.Close();
  EXPECT_EQ(walk(server),
            std::vector<std::vector<Variant>>(expected.begin() + 1, expected.end()));
  server.Close();
  Recordset failing;
  // connection_ is reopened with the same string. A statement that fails to prepare then throws
  // AdoError from Open.
  connection_.Open(connection_string_);
  EXPECT_THROW(failing.Open("SELECT nope FROM \"Товары\"", connection_), AdoError);
}

TEST_F(OdbcSqliteTest, SqlOfTheDriversDialectWithCyrillicText) {
  // The query uses SQLite's || concatenation and LIKE with Cyrillic text. count(*) arrives as the
  // double 1.0.
  auto rs = Query(
      "SELECT \"Название\" || '!' AS \"Итог\", count(*) AS n FROM \"Товары\" "
      "WHERE \"Название\" LIKE 'Ч%' GROUP BY \"Название\"");
  ASSERT_EQ(rs->RecordCount(), 1);
  EXPECT_EQ(rs->GetFields().Item("Итог").Value(), Variant("Чай зелёный!"));
  EXPECT_EQ(rs->GetFields().Item("n").Value(), Variant(1.0));
  // A field name longer than the first buffer for names comes whole.
  std::string long_name;
  // 1200 copies of "Ж", at two UTF-8 bytes each, give a 2400-byte name.
  for (int i = 0; i < 1200; ++i) long_name += "Ж";
  auto named = Query("SELECT 1 AS \"" + long_name + "\"");
  EXPECT_EQ(named->GetFields().Item(0).Name(), long_name);
  // An empty result: BOF and EOF together, fields still described.
  auto none = Query("SELECT \"Код\" FROM \"Товары\" WHERE \"Код\" > 100");
  EXPECT_TRUE(none->Bof());
  EXPECT_TRUE(none->Eof());
  EXPECT_EQ(none->RecordCount(), 0);
  EXPECT_EQ(none->FieldCount(), 1);
}

// Bytes that are not UTF-8 never pass through unread: a declared character set decodes them,
// otherwise they become U+FFFD and the result carries a warning naming the field.
TEST_F(OdbcSqliteTest, TextThatIsNotUtf8IsDecodedOrReplacedAndSaid) {
  const std::string kPrivet = "CAST(X'CFF0E8E2E5F2' AS TEXT)";  // "Привет" in windows-1251
  struct Case {
    std::string charset;  // appended as Charset=...
    std::string sql;
    Variant value;
    std::vector<std::string> warnings;
  };
  const std::string kReplaced =
      "The text of field 't' was not valid UTF-8 in 1 record; the invalid bytes were replaced "
      "by U+FFFD. Name the source's character set with Charset= in the connection string.";
  // Without a charset, invalid bytes are replaced and the warning appears. In the second case the
  // valid leading text survives and only the rest is replaced. Valid UTF-8 gives no warning, and
  // with windows-1251 declared, both the encoded word and plain ASCII come through with no
  // warning.
  const Case cases[] = {
      {"", "SELECT CAST(X'FFFE41' AS TEXT) AS t", Variant("\uFFFD\uFFFDA"), {kReplaced}},
      {"", "SELECT CAST(X'41C3A9ED' AS TEXT) AS t", Variant("A\u00E9\uFFFD"), {kReplaced}},
      {"", "SELECT 'Ёж' AS t", Variant("Ёж"), {}},
      {"windows-1251", "SELECT " + kPrivet + " AS t", Variant("Привет"), {}},
      {"windows-1251", "SELECT 'plain' AS t", Variant("plain"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset + " " + c.sql);
    Connection connection;
    // A fresh connection for each case, because the charset is a connection attribute.
    connection.Open(connection_string_ + (c.charset.empty() ? "" : ";Charset=" + c.charset));
    Recordset rs;
    rs.Open(c.sql, connection);
    EXPECT_EQ(rs.GetFields().Item(0).Value(), c.value);
    EXPECT_EQ(rs.Warnings(), c.warnings);
  }
  Connection unknown;
  try {
    // An unknown charset name is rejected by Open itself, before any query runs.
    unknown.Open(connection_string_ + ";Charset=klingon-8");
    FAIL() << "opened";
  } catch (const AdoError& error) {
    EXPECT_EQ(std::string(error.what()), "The character set 'klingon-8' (Charset) is not known.");
  }
}

// The SQLite driver ignores the statement's timeout attribute: the watchdog cancels it.
TEST_F(OdbcSqliteTest, CommandTimeoutCancelsAStatementThatRunsOn) {
  Connection connection;
  // Command Timeout is given in seconds, here 1.
  connection.Open(connection_string_ + ";Command Timeout=1");
  Recordset rs;
  try {
    // The recursive CTE has no stopping condition, so only the cancellation ends it.
    rs.Open(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
        "SELECT count(*) FROM c",
        connection);
    FAIL() << "not cancelled";
  } catch (const AdoError& error) {
    EXPECT_EQ(std::string(error.what()),
              "The query ran longer than the Command Timeout of 1 second and was cancelled.");
  }
  // The connection stays usable.
  rs.Open("SELECT 1 AS one", connection);
  EXPECT_EQ(rs.GetFields().Item(0).Value(), Variant(1.0));
}

TEST_F(OdbcSqliteTest, OpenSchemaListsTablesAndViews) {
  // Takes ownership of the schema recordset and sorts the lines, so the test does not depend on
  // the driver's listing order.
  auto listed = [](std::unique_ptr<Recordset> rs) {
    std::vector<std::string> out;
    for (; !rs->Eof(); rs->MoveNext()) {
      out.push_back(excel::ToText(rs->GetFields().Item("TABLE_NAME").Value()) + " " +
                    excel::ToText(rs->GetFields().Item("TABLE_TYPE").Value()));
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(listed(connection_.OpenSchema(SchemaKind::Tables)),
            (std::vector<std::string>{"Дорогие VIEW", "Товары TABLE"}));
  // The fourth restriction filters on table type. "Table" keeps the row listed as TABLE and drops
  // the view.
  EXPECT_EQ(listed(connection_.OpenSchema(SchemaKind::Tables,
                                          {Variant(), Variant(), Variant(), Variant("Table")})),
            (std::vector<std::string>{"Товары TABLE"}));
}

// The column schema through SQLColumns: the fields of a table or view in order, a name with
// "_" taken as itself and not as a pattern, nothing for a table that does not exist.
TEST_F(OdbcSqliteTest, OpenSchemaListsTheFieldsOfATable) {
  // "aXb" also exists, so if "_" were treated as a one-character wildcard, fields("a_b") would
  // also list y:1.
  Recordset made;
  made.Open("CREATE TABLE \"a_b\" (x INTEGER)", connection_);
  Recordset other;
  other.Open("CREATE TABLE \"aXb\" (y INTEGER)", connection_);
  auto fields = [&](const char* table) {
    std::vector<std::string> out;
    // The third restriction entry is the table name. The first two, left empty, do not restrict.
    auto rs = connection_.OpenSchema(SchemaKind::Columns, {Variant(), Variant(), Variant(table)});
    for (; !rs->Eof(); rs->MoveNext()) {
      out.push_back(excel::ToText(rs->GetFields().Item("COLUMN_NAME").Value()) + ":" +
                    excel::ToText(rs->GetFields().Item("ORDINAL_POSITION").Value()));
    }
    return out;
  };
  // The view selects *, so it has all 10 columns of "Товары".
  EXPECT_EQ(fields("Дорогие").size(), 10u);
  const std::vector<std::string> goods = fields("Товары");
  ASSERT_EQ(goods.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(goods.begin(), goods.begin() + 3),
            (std::vector<std::string>{"Код:1", "Название:2", "Цена:3"}));
  EXPECT_EQ(fields("a_b"), (std::vector<std::string>{"x:1"}));
  EXPECT_TRUE(fields("Нет").empty());
}

TEST_F(OdbcSqliteTest, ErrorsCarryTheDriversMessage) {
  try {
    // Query throws from Open, so no recordset is returned.
    Query("SELECT * FROM \"Нет такой\"");
    FAIL() << "no error";
  } catch (const AdoError& error) {
    std::string message = error.what();
    // rfind at position 0 checks that the message starts with the prefix. The driver's own text
    // follows it.
    EXPECT_EQ(message.rfind("The query failed: ", 0), 0u) << message;
    EXPECT_NE(message.find("no such table: Нет такой"), std::string::npos) << message;
  }
  // A failed query leaves the connection open.
  EXPECT_EQ(connection_.State(), ObjectState::Open);
  // A database in a folder that does not exist cannot be opened.
  Connection other;
  // The driver cannot create the database file in a folder that does not exist, and the connection
  // stays Closed.
  EXPECT_THROW(other.Open(std::string("Driver=") + kSqliteOdbcDriver +
                          ";Database=/nonexistent/folder/x.db"),
               AdoError);
  EXPECT_EQ(other.State(), ObjectState::Closed);
}

}  // namespace
}  // namespace platform::adodb::testing
