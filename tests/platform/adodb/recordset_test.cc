// Connection and Recordset: state, cursor movement on both cursors, record count with a
// client-side cursor, fields, the table schema, the row source of CopyFromRecordset, and lazy
// table loading.
#include "platform/adodb/recordset.h"

#include <gtest/gtest.h>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/connection.h"
#include "tests/platform/adodb/dialect_fixture.h"

namespace platform::adodb::testing {
namespace {

// Each test gets a fresh workbook source and a connection opened on a WorkbookProvider over it.
// The connection string is passed as given and is kept verbatim; ClosedConnectionRefusesQueries
// reads it back after Close.
class RecordsetTest : public ::testing::Test {
 protected:
  // SetUp runs before every test, so a connection closed in one test never reaches the next.
  void SetUp() override {
    source_ = SalesWorkbook();
    connection_.OpenWith(std::make_unique<WorkbookProvider>(source_, true, "'test.xlsx'"),
                         "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=test.xlsx");
  }
  // Shared with the provider; the fixture keeps its own reference so a test can ask the source how
  // many tables were opened.
  std::shared_ptr<MemorySource> source_;
  Connection connection_;
};

TEST_F(RecordsetTest, WalksTheRecords) {
  Recordset rs;
  // A client-side cursor is what makes RecordCount a real count; a server cursor reports -1. The
  // location must be set before Open, since setting it afterwards throws.
  rs.SetCursorLocation(CursorLocation::Client);
  EXPECT_EQ(rs.State(), ObjectState::Closed);
  // Сумма > 60 keeps 75.5, 100 and 200, so there are three records in ascending order: Казань,
  // Москва, Санкт-Петербург.
  rs.Open("SELECT Город, Сумма, Дата FROM [Продажи$] WHERE Сумма > 60 ORDER BY Сумма", connection_);
  EXPECT_EQ(rs.State(), ObjectState::Open);
  EXPECT_EQ(rs.RecordCount(), 3);
  EXPECT_FALSE(rs.Bof());
  // Fields is taken once and reused across moves: Item(...).Value() reads the record under the
  // cursor at the time of the call.
  Fields fields = rs.GetFields();
  ASSERT_EQ(fields.Count(), 3);
  EXPECT_EQ(fields.Item(0).Name(), "Город");
  EXPECT_EQ(fields.Item(1).Type(), DataType::Double);
  EXPECT_EQ(fields.Item(2).Type(), DataType::Date);
  std::vector<std::string> cities;
  while (!rs.Eof()) {
    // Field lookup by name ignores case, so "город" finds the field named "Город".
    cities.push_back(fields.Item("город").Value().AsText());
    rs.MoveNext();
  }
  EXPECT_EQ(cities, (std::vector<std::string>{"Казань", "Москва", "Санкт-Петербург"}));
  // Moving past Eof throws, and so does reading a value while at Eof.
  EXPECT_THROW(rs.MoveNext(), AdoError);
  EXPECT_THROW(fields.Item(0).Value(), AdoError);
  // After MoveFirst the first record is back; Item(1) is Сумма, the smallest value 75.5.
  rs.MoveFirst();
  EXPECT_EQ(fields.Item(1).Value(), excel::Variant(75.5));
  // An open recordset refuses a second Open; it has to be closed first.
  EXPECT_THROW(rs.Open("SELECT 1 FROM [Продажи$]", connection_), AdoError);
  rs.Close();
  EXPECT_EQ(rs.State(), ObjectState::Closed);
  // Closing twice throws, and cursor queries on a closed recordset throw too.
  EXPECT_THROW(rs.Close(), AdoError);
  EXPECT_THROW(rs.Eof(), AdoError);
}

TEST_F(RecordsetTest, EmptyResultIsAtBofAndEof) {
  Recordset rs;
  rs.SetCursorLocation(CursorLocation::Client);
  rs.Open("SELECT Город FROM [Продажи$] WHERE Сумма > 1000", connection_);
  EXPECT_TRUE(rs.Bof());
  EXPECT_TRUE(rs.Eof());
  EXPECT_EQ(rs.RecordCount(), 0);
  // The field list comes from the select list even when no record matches.
  EXPECT_EQ(rs.GetFields().Count(), 1);
}

TEST_F(RecordsetTest, ServerCursorHasNoRecordCount) {
  Recordset rs;
  // Server is the default location.
  EXPECT_EQ(rs.GetCursorLocation(), CursorLocation::Server);
  rs.Open("SELECT Город FROM [Продажи$]", connection_);
  EXPECT_EQ(rs.RecordCount(), -1);
  EXPECT_THROW(rs.SetCursorLocation(CursorLocation::Client), AdoError);
}

// CopyFromRecordset reads through excel::RowSource. Сумма < 40 keeps 10 and 30, shown as the
// quoted city and the Оплачено value.
TEST_F(RecordsetTest, IsARowSource) {
  Recordset rs;
  rs.Open("SELECT Город, Оплачено FROM [Продажи$] WHERE Сумма < 40 ORDER BY Сумма", connection_);
  excel::RowSource& rows = rs;
  ASSERT_EQ(rows.FieldCount(), 2);
  std::vector<std::string> seen;
  for (; !rows.AtEnd(); rows.MoveNext()) {
    seen.push_back(Show(rows.FieldValue(0)) + " " + Show(rows.FieldValue(1)));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"'ЁЛКИ' True", "'Самара' False"}));
}

// The server-side cursor reads the records from the engine as it moves: the same records as
// the client-side one, MoveFirst after a move runs the query again, and the records stay
// readable when the connection closes under it.
TEST_F(RecordsetTest, ServerCursorStreamsTheSameRecords) {
  const std::string sql = "SELECT Город, Сумма FROM [Продажи$] WHERE Сумма > 40 ORDER BY Сумма";
  // Reads Сумма both through FieldValue and through a case-insensitive Fields lookup, so the two
  // accessors must agree on every record.
  auto walk = [](Recordset& rs) {
    std::vector<std::string> seen;
    for (; !rs.Eof(); rs.MoveNext()) {
      seen.push_back(Show(rs.FieldValue(0)) + " " + Show(rs.GetFields().Item("сумма").Value()));
    }
    return seen;
  };
  Recordset client;
  client.SetCursorLocation(CursorLocation::Client);
  client.Open(sql, connection_);
  const std::vector<std::string> expected = walk(client);
  // Сумма > 40 keeps 50, 75.5, 100 and 200.
  ASSERT_EQ(expected.size(), 4u);

  Recordset server;
  server.Open(sql, connection_);
  EXPECT_FALSE(server.Bof());
  EXPECT_EQ(server.GetFields().Item(1).Type(), DataType::Double);
  EXPECT_EQ(walk(server), expected);
  EXPECT_THROW(server.MoveNext(), AdoError);
  EXPECT_THROW(server.FieldValue(0), AdoError);
  server.MoveFirst();
  EXPECT_EQ(walk(server), expected);
  server.Close();

  // An empty server-side result still reports Bof, Eof and its field count.
  Recordset empty;
  empty.Open("SELECT Город FROM [Продажи$] WHERE Сумма > 1000", connection_);
  EXPECT_TRUE(empty.Bof());
  EXPECT_TRUE(empty.Eof());
  EXPECT_EQ(empty.FieldCount(), 1);

  // After one MoveNext the connection closes; the three remaining records must still come out.
  Recordset outliving;
  outliving.Open(sql, connection_);
  outliving.MoveNext();
  connection_.Close();
  std::vector<std::string> rest = walk(outliving);
  EXPECT_EQ(rest, std::vector<std::string>(expected.begin() + 1, expected.end()));
}

TEST_F(RecordsetTest, ClosedConnectionRefusesQueries) {
  Connection closed;
  Recordset rs;
  EXPECT_EQ(closed.State(), ObjectState::Closed);
  try {
    // Opening a recordset on a connection that was never opened throws this exact message.
    rs.Open("SELECT 1", closed);
    FAIL();
  } catch (const AdoError& e) {
    EXPECT_STREQ(e.what(), "Operation is not allowed when the object is closed.");
  }
  connection_.Close();
  EXPECT_EQ(connection_.State(), ObjectState::Closed);
  EXPECT_THROW(connection_.Close(), AdoError);
  EXPECT_EQ(connection_.ConnectionString(),
            "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=test.xlsx");
}

TEST_F(RecordsetTest, SchemaListsTablesFilteredByType) {
  // The fourth restriction filters on TABLE_TYPE. "Table" matches rows whose type reads "TABLE",
  // and "VIEW" matches none.
  std::unique_ptr<Recordset> schema = connection_.OpenSchema(
      SchemaKind::Tables,
      {excel::Variant(), excel::Variant(), excel::Variant(), excel::Variant("Table")});
  std::vector<std::string> names;
  for (; !schema->Eof(); schema->MoveNext()) {
    names.push_back(schema->GetFields().Item("TABLE_NAME").Value().AsText());
    EXPECT_EQ(schema->GetFields().Item("TABLE_TYPE").Value(), excel::Variant("TABLE"));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Продажи$", "Города$", "Регионы$", "Итоги"}));
  EXPECT_EQ(schema->RecordCount(), 4);
  auto views = connection_.OpenSchema(
      SchemaKind::Tables,
      {excel::Variant(), excel::Variant(), excel::Variant(), excel::Variant("VIEW")});
  EXPECT_TRUE(views->Eof());
}

TEST_F(RecordsetTest, EachTableIsReadOncePerConnection) {
  // Sixteen queries joining two tables, yet the source counts two opens: each table is loaded once
  // per connection, and only when a query names it.
  for (int i = 0; i < 16; ++i) {
    Recordset rs;
    rs.Open("SELECT П.Город FROM [Продажи$] AS П, [Города$] AS Г WHERE П.Город = Г.Город",
            connection_);
  }
  EXPECT_EQ(source_->Opened(), 2);  // Регионы$ and Итоги were never read
}

}  // namespace
}  // namespace platform::adodb::testing
