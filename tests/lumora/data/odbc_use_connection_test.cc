// External connections of a workbook: a connection string stored in the Connections list of
// _Config_ puts the shared data-access instance on a real ODBC data source (the SQLite ODBC
// driver, the PostgreSQL test server); stored queries run there through their connection
// option; a connection that cannot be opened is reported once and leaves the instance closed.
#include <gtest/gtest.h>

#include "lumora/config/config_layout.h"
#include "lumora/data/ado.h"
#include "lumora/data/query_execution.h"
#include "platform/adodb/ado_error.h"
#include "platform/adodb/recordset.h"
#include "platform/excel/conversions.h"
#include "platform/excel/names.h"
#include "tests/lumora/config/model_workbook.h"
#include "tests/platform/adodb/odbc/test_servers.h"

namespace lumora::data {
namespace {

namespace adodb = platform::adodb;
namespace excel = platform::excel;
using adodb::ObjectState;
using adodb::testing::kSqliteOdbcDriver;
using excel::Variant;

// A model workbook whose table "Отчёт" has query 1 on the connection the test names, and a
// SQLite database reached through the SQLite ODBC driver.
class OdbcWorkbook {
 public:
  OdbcWorkbook() {
    model_.Data().SetName("Лист1");
    model_.SetTableNames({"Отчёт"});
    sqlite_ = std::string("Driver=") + kSqliteOdbcDriver + ";Database=" + folder_.File("книга.db");
    adodb::Connection connection;
    connection.Open(sqlite_);
    for (const char* sql : {"CREATE TABLE \"Города\" (\"Город\" TEXT, \"Население\" INTEGER)",
                            "INSERT INTO \"Города\" VALUES ('Москва', 13000000), ('Тула', 470000), "
                            "('O''Brien', NULL)"}) {
      adodb::Recordset rs;
      rs.Open(sql, connection);
    }
  }
  ~OdbcWorkbook() { ReleaseSharedAdo(); }

  void SetConnections(const std::string& list) {
    model_.Put(1, config::kConnectionsColumn, Variant(list));
  }
  // Query 1 of table 1: its SQL, active, on connection `source` with the header flag.
  void SetQuery(const std::string& sql, const std::string& source) {
    model_.Put(2, config::QueryColumn(1, config::BlockCell::Query), Variant(sql));
    model_.Put(2, config::QueryColumn(1, config::BlockCell::QueryActive), Variant(true));
    model_.Put(2, config::QueryColumn(1, config::BlockCell::QueryOptions),
               Variant("False;;;False;False;False;" + source + ";True" + std::string(22, ';')));
  }
  ADO& Shared() { return SharedAdo(model_.App()); }
  ObjectState State() { return Shared().Connection->State(); }
  // The records of the shared instance's recordset, Null kept.
  static std::vector<std::vector<Variant>> Rows(adodb::Recordset& rs) {
    std::vector<std::vector<Variant>> rows;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
      std::vector<Variant> row;
      for (int i = 0; i < rs.FieldCount(); ++i) row.push_back(rs.FieldValue(i));
      rows.push_back(row);
    }
    return rows;
  }

  testing::ModelWorkbook model_;
  adodb::testing::ScratchFolder folder_;
  std::string sqlite_;
};

class OdbcUseConnectionTest : public ::testing::Test, public OdbcWorkbook {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kSqliteOdbcDriver)) {
      if (adodb::testing::InCi())
        FAIL() << "The SQLite ODBC driver is missing: " << kSqliteOdbcDriver;
      GTEST_SKIP() << "The SQLite ODBC driver is not installed (package libsqliteodbc).";
    }
  }
};

TEST_F(OdbcUseConnectionTest, StoredConnectionPutsTheSharedInstanceOnTheDataSource) {
  SetConnections("Склад^DSN=lumora_unused,Книга^" + sqlite_);
  UseConnection(model_.App(), "Книга", false, true);
  EXPECT_EQ(Shared().ConnectionName, "Книга");
  EXPECT_EQ(Shared().Connection->ConnectionString(), sqlite_);
  EXPECT_EQ(State(), ObjectState::Open);
  adodb::Recordset& rs =
      Shared().Query("SELECT \"Город\", \"Население\" FROM \"Города\" ORDER BY \"Население\" DESC");
  EXPECT_EQ(rs.RecordCount(), 3);
  EXPECT_EQ(Rows(rs),
            (std::vector<std::vector<Variant>>{
                {"Москва", 13000000.0}, {"Тула", 470000.0}, {"O'Brien", Variant::Null()}}));
  // The listing of a connection's tables, as the sources page asks for it.
  auto schema = Shared().Connection->OpenSchema(
      adodb::SchemaKind::Tables, {Variant(), Variant(), Variant(), Variant("Table")});
  ASSERT_FALSE(schema->Eof());
  EXPECT_EQ(schema->GetFields().Item("TABLE_NAME").Value(), Variant("Города"));
}

TEST_F(OdbcUseConnectionTest, StoredQueryRunsOnItsConnectionWithMacroParameters) {
  SetConnections("Книга^" + sqlite_);
  model_.Data().Cells(1, 1).SetValues({{"O'Brien"}});
  model_.Book().GetNames().Add("Фамилия", "=Лист1!$A$1");
  // The parameter lands inside a literal: its quote is doubled, so the value cannot change
  // what the statement does on the server.
  SetQuery("SELECT \"Город\" FROM \"Города\" WHERE \"Город\" = '{Фамилия}'", "Книга");
  adodb::Recordset* rs = ExecuteQuery(model_.App(), 1, 1, std::nullopt, false);
  ASSERT_NE(rs, nullptr) << (model_.Ui().Messages().empty() ? ""
                                                            : model_.Ui().Messages()[0].prompt);
  EXPECT_EQ(Rows(*rs), (std::vector<std::vector<Variant>>{{"O'Brien"}}));
  EXPECT_EQ(Shared().ConnectionName, "Книга");

  // The preview shows Null as an empty cell.
  SetQuery("SELECT \"Город\", \"Население\" FROM \"Города\" ORDER BY 2", "Книга");
  std::optional<PreviewRows> preview = PreviewQuery(model_.App(), 1, 1);
  ASSERT_TRUE(preview.has_value());
  EXPECT_EQ(preview->field_names, (std::vector<std::string>{"Город", "Население"}));
  ASSERT_EQ(preview->records.size(), 3u);
  EXPECT_EQ(preview->records[0], (std::vector<Variant>{"O'Brien", Variant()}));
  EXPECT_TRUE(model_.Ui().Messages().empty());
}

// Text that is not UTF-8 reaches the sheet replaced, and the query says so in a notice titled
// with the table and the query; the rows are still returned.
TEST_F(OdbcUseConnectionTest, TextThatIsNotUtf8IsReportedInANotice) {
  SetConnections("Книга^" + sqlite_);
  SetQuery("SELECT CAST(X'FFFE41' AS TEXT) AS t", "Книга");
  adodb::Recordset* rs = ExecuteQuery(model_.App(), 1, 1, std::nullopt, false);
  ASSERT_NE(rs, nullptr);
  EXPECT_EQ(Rows(*rs), (std::vector<std::vector<Variant>>{{"\uFFFD\uFFFDA"}}));
  ASSERT_EQ(model_.Ui().Messages().size(), 1u);
  EXPECT_EQ(model_.Ui().Messages()[0].style, excel::msgbox::kInformation);
  EXPECT_EQ(model_.Ui().Messages()[0].title, "Lumora - Отчёт - Запрос1");
  EXPECT_EQ(model_.Ui().Messages()[0].prompt,
            "The text of field 't' was not valid UTF-8 in 1 record; the invalid bytes were "
            "replaced by U+FFFD. Name the source's character set with Charset= in the "
            "connection string.");
}

// A connection that fails, whatever the cause, is reported once by the query and leaves the
// shared instance closed; once the cause is gone the same connection name opens again.
TEST_F(OdbcUseConnectionTest, FailedConnectionLeavesTheInstanceClosedUntilItOpens) {
  adodb::testing::ClosedPort down;
  const std::string secret = "Тайный-пароль-7";
  const std::pair<const char*, std::string> failures[] = {
      {"unknown driver", "Driver={Нет такого драйвера};Database=x;Pwd=" + secret},
      {"server down", "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" +
                          std::to_string(down.Port()) + ";Database=x;Uid=u;Pwd=" + secret},
      {"unreadable database",
       std::string("Driver=") + kSqliteOdbcDriver + ";Database=/nonexistent/x.db;Pwd=" + secret},
  };
  SetQuery("SELECT count(*) AS n FROM \"Города\"", "Книга");
  for (const auto& [what, text] : failures) {
    SCOPED_TRACE(what);
    // First on the good string, so that the failure has an open connection to replace.
    SetConnections("Книга^" + sqlite_);
    ASSERT_NE(ExecuteQuery(model_.App(), 1, 1, std::nullopt, false), nullptr);
    model_.Ui().Clear();

    SetConnections("Книга^" + text);
    EXPECT_THROW(UseConnection(model_.App(), "Книга", true, true), adodb::AdoError);
    EXPECT_EQ(State(), ObjectState::Closed);
    // The query's own run reports the failure once, with the driver's words and no password.
    EXPECT_EQ(ExecuteQuery(model_.App(), 1, 1, std::nullopt, false), nullptr);
    ASSERT_EQ(model_.Ui().Messages().size(), 1u);
    const std::string& prompt = model_.Ui().Messages()[0].prompt;
    EXPECT_NE(prompt.find("The ODBC data source could not be opened: "), std::string::npos)
        << prompt;
    EXPECT_EQ(prompt.find(secret), std::string::npos) << prompt;
    EXPECT_EQ(model_.Ui().Messages()[0].title, "Lumora - Отчёт - Запрос1");
    EXPECT_EQ(State(), ObjectState::Closed);
    model_.Ui().Clear();

    // The name still matches the instance's, but a closed connection is not reused: the
    // query reconnects instead of running on the workbook itself.
    SetConnections("Книга^" + sqlite_);
    adodb::Recordset* rs = ExecuteQuery(model_.App(), 1, 1, std::nullopt, false);
    ASSERT_NE(rs, nullptr) << (model_.Ui().Messages().empty() ? ""
                                                              : model_.Ui().Messages()[0].prompt);
    EXPECT_EQ(Rows(*rs), (std::vector<std::vector<Variant>>{{3.0}}));
    EXPECT_EQ(State(), ObjectState::Open);
  }
}

class OdbcPostgresWorkbookTest : public adodb::testing::PostgresTest, public OdbcWorkbook {};

TEST_F(OdbcPostgresWorkbookTest, StoredQueriesRunOnTheServer) {
  SetConnections("База^" + server_.ConnectionString() + ",Книга^" + sqlite_);
  model_.Data().Cells(1, 1).SetValues({{"Склад", excel::DateSerial{41640}}});
  model_.Book().GetNames().Add("Отдел", "=Лист1!$A$1");
  SetQuery(
      "SELECT \"Имя\", \"Оклад\", \"Дата приёма\", \"Активен\" FROM \"Сотрудники\" "
      "WHERE \"Отдел\" = '{Отдел}' ORDER BY \"Код\"",
      "База");
  adodb::Recordset* rs = ExecuteQuery(model_.App(), 1, 1, std::nullopt, false);
  ASSERT_NE(rs, nullptr) << (model_.Ui().Messages().empty() ? ""
                                                            : model_.Ui().Messages()[0].prompt);
  EXPECT_EQ(Rows(*rs), (std::vector<std::vector<Variant>>{
                           {"Смирнова Анна", 38000.0, excel::DateSerial{41640}, false},
                           {"Ёлкин Фёдор", -1250.75, excel::DateSerial{0}, true}}));
  EXPECT_EQ(rs->GetFields().Item("Оклад").Type(), adodb::DataType::Double);
  EXPECT_EQ(Shared().ConnectionName, "База");

  // The sources page lists the connection's tables (views left out by the restriction).
  UseConnection(model_.App(), "База", true, true);
  auto schema = Shared().Connection->OpenSchema(
      adodb::SchemaKind::Tables, {Variant(), Variant(), Variant(), Variant("Table")});
  std::vector<std::string> names;
  for (; !schema->Eof(); schema->MoveNext()) {
    names.push_back(excel::ToText(schema->GetFields().Item("TABLE_NAME").Value()));
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"types", "Сотрудники"}));

  // Moving between two external connections.
  SetQuery("SELECT count(*) AS n FROM \"Города\"", "Книга");
  rs = ExecuteQuery(model_.App(), 1, 1, std::nullopt, false);
  ASSERT_NE(rs, nullptr);
  EXPECT_EQ(Shared().ConnectionName, "Книга");
  EXPECT_EQ(Rows(*rs), (std::vector<std::vector<Variant>>{{3.0}}));
}

TEST_F(OdbcPostgresWorkbookTest, WrongPasswordIsReportedWithoutThePassword) {
  const std::string wrong = "Неверный-пароль-99";
  SetConnections("База^" + server_.ConnectionString(wrong));
  SetQuery("SELECT 1 AS n", "База");
  EXPECT_EQ(ExecuteQuery(model_.App(), 1, 1, std::nullopt, false), nullptr);
  ASSERT_EQ(model_.Ui().Messages().size(), 1u);
  const std::string& prompt = model_.Ui().Messages()[0].prompt;
  EXPECT_NE(prompt.find("password authentication failed"), std::string::npos) << prompt;
  EXPECT_EQ(prompt.find(wrong), std::string::npos) << prompt;
  EXPECT_EQ(prompt.find(server_.password), std::string::npos) << prompt;
  EXPECT_EQ(State(), ObjectState::Closed);
}

}  // namespace
}  // namespace lumora::data
