// The ODBC provider against a real PostgreSQL server through its ODBC driver: field types
// and values, NULLs, Cyrillic names and values, dates, long texts, the same records in every
// way of fetching and at the edges of a block, the server's own dialect, the table listing,
// and connections and queries that fail.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/excel/conversions.h"
#include "platform/excel/unicode.h"
#include "tests/platform/adodb/odbc/fetch_ways.h"
#include "tests/platform/adodb/odbc/test_servers.h"

namespace platform::adodb::testing {
namespace {

using excel::DateSerial;
using excel::Variant;

class OdbcPostgresTest : public PostgresTest {
 protected:
  void SetUp() override {
    PostgresTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    connection_.Open(server_.ConnectionString());
  }

  std::unique_ptr<Recordset> Query(const std::string& sql) { return Query(connection_, sql); }
  static std::unique_ptr<Recordset> Query(const Connection& connection, const std::string& sql) {
    auto recordset = std::make_unique<Recordset>();
    recordset->SetCursorLocation(CursorLocation::Client);
    recordset->Open(sql, connection);
    return recordset;
  }
  std::unique_ptr<Connection> Fetching(const FetchWay& way) {
    return OpenFetching(server_.ConnectionString(), way);
  }

  Connection connection_;
};

// Every value of a recordset, record by record.
std::vector<std::vector<Variant>> Records(Recordset& rs) {
  std::vector<std::vector<Variant>> got;
  Fields fields = rs.GetFields();
  for (; !rs.Eof(); rs.MoveNext()) {
    std::vector<Variant> row;
    for (int i = 0; i < fields.Count(); ++i) row.push_back(fields.Item(i).Value());
    got.push_back(row);
  }
  return got;
}

double Serial(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return excel::SerialFromYmd(year, month, day) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

// In every way of fetching; blocks of one, two and three rows put the table's two rows past,
// on and short of a block's edge.
TEST_F(OdbcPostgresTest, FieldTypesAndValuesOfEveryCommonType) {
  struct Case {
    const char* field;
    DataType type;
    Variant value;
  } cases[] = {
      {"id", DataType::Integer, 1.0},
      {"small_value", DataType::Integer, -7.0},
      {"int_value", DataType::Integer, 2147483647.0},
      // A double holds 2^53 + 1 only as 2^53: the nearest value the host's numbers have.
      {"big_value", DataType::Integer, 9007199254740992.0},
      {"real_value", DataType::Double, 1.5},
      {"double_value", DataType::Double, 0.1},
      {"numeric_value", DataType::Double, 12345678.9012},
      {"money_value", DataType::Double, 1234.56},
      {"bool_value", DataType::Boolean, true},
      {"date_value", DataType::Date, DateSerial{Serial(2024, 2, 29)}},
      {"timestamp_value", DataType::Date, DateSerial{Serial(2024, 2, 29, 23, 59, 59)}},
      {"time_value", DataType::Date, DateSerial{0.25}},
      {"char_value", DataType::VarWChar, "ab   "},
      {"varchar_value", DataType::VarWChar, "Привет"},
      {"text_value", DataType::VarWChar, "мир"},
      // Binary data comes as the driver writes it as text: hexadecimal digits.
      {"bytea_value", DataType::VarWChar, "0fab"},
  };
  for (const FetchWay& way : FetchWays({1, 2, 3})) {
    SCOPED_TRACE(way.name);
    std::unique_ptr<Connection> connection = Fetching(way);
    auto rs = Query(*connection, "SELECT * FROM types ORDER BY id");
    ASSERT_EQ(rs->RecordCount(), 2);
    Fields fields = rs->GetFields();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.field);
      rs->MoveFirst();
      Field field = fields.Item(c.field);
      EXPECT_EQ(field.Type(), c.type);
      EXPECT_EQ(field.Value(), c.value);
      rs->MoveNext();
      EXPECT_TRUE(field.Value().IsNull() || std::string(c.field) == "id");
    }
    // A timestamp with time zone comes as a date in the session's time zone (UTC here).
    rs->MoveFirst();
    EXPECT_EQ(fields.Item("timestamptz_value").Type(), DataType::Date);
    EXPECT_TRUE(fields.Item("timestamptz_value").Value().IsDate());
  }
}

TEST_F(OdbcPostgresTest, CyrillicTableFieldsAndValues) {
  std::vector<std::vector<Variant>> expected = {
      {1.0, "Иванов Пётр", "Бухгалтерия", 45000.5, DateSerial{41633},
       DateSerial{Serial(2013, 12, 25, 9, 30, 15)}, true},
      {2.0, "Смирнова Анна", "Склад", 38000.0, DateSerial{41640}, DateSerial{41640}, false},
      {3.0, "O'Brien", Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(),
       Variant::Null()},
      {4.0, "Ёлкин Фёдор", "Склад", -1250.75, DateSerial{0}, DateSerial{61.5}, true},
  };
  for (const FetchWay& way : FetchWays({3, 4, 5})) {
    SCOPED_TRACE(way.name);
    std::unique_ptr<Connection> connection = Fetching(way);
    auto rs = Query(*connection,
                    "SELECT \"Код\", \"Имя\", \"Отдел\", \"Оклад\", \"Дата приёма\", "
                    "\"Изменено\", \"Активен\" FROM \"Сотрудники\" ORDER BY \"Код\"");
    Fields fields = rs->GetFields();
    ASSERT_EQ(fields.Count(), 7);
    EXPECT_EQ(fields.Item(1).Name(), "Имя");
    EXPECT_EQ(fields.Item(4).Name(), "Дата приёма");
    std::vector<std::vector<Variant>> got = Records(*rs);
    EXPECT_EQ(got, expected);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(excel::FormatDate(got[0][5].AsDate()), "25.12.2013 09:30:15");
  }
}

TEST_F(OdbcPostgresTest, CyrillicTextRoundTripsThroughTheServer) {
  // Texts go to the server inside the SQL and come back unchanged, in both cases of letter.
  const char* texts[] = {"Ёлкин Фёдор", "ёжик", "ЪЬЫЭЮЯ", "Дата приёма", "Ж"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    auto rs = Query(std::string("SELECT '") + text + "' AS \"Значение\", upper('" + text +
                    "') AS \"Верхний\", length('" + text + "') AS n");
    EXPECT_EQ(rs->GetFields().Item("Значение").Value(), Variant(text));
    EXPECT_EQ(rs->GetFields().Item("Верхний").Value(), Variant(excel::UpperCase(text)));
    EXPECT_EQ(rs->GetFields().Item("n").Value(),
              Variant(static_cast<double>(excel::DecodeUtf8(text).size())));
  }
  auto rs = Query("SELECT \"Код\" FROM \"Сотрудники\" WHERE \"Имя\" LIKE 'Ёлк%'");
  ASSERT_EQ(rs->RecordCount(), 1);
  EXPECT_EQ(rs->GetFields().Item(0).Value(), Variant(4.0));
}

TEST_F(OdbcPostgresTest, LongTextsComeWhole) {
  // Far beyond the driver's fetch piece and the provider's buffer, with two-byte letters
  // falling across every boundary; the longest is larger than a whole fetch block.
  for (const FetchWay& way : FetchWays({2})) {
    SCOPED_TRACE(way.name);
    std::unique_ptr<Connection> connection = Fetching(way);
    for (int repeat : {85, 86, 2047, 2048, 4095, 50000, 600000}) {
      SCOPED_TRACE(repeat);
      auto rs = Query(*connection, "SELECT 1 AS n, repeat('Жx', " + std::to_string(repeat) +
                                       ") AS t, 2.5::float8 AS d UNION ALL SELECT 2, 'Ж', NULL");
      Variant value = rs->GetFields().Item("t").Value();
      ASSERT_TRUE(value.IsText());
      std::string expected;
      for (int i = 0; i < repeat; ++i) expected += "Жx";
      EXPECT_EQ(value.AsText().size(), expected.size());
      EXPECT_TRUE(value.AsText() == expected);
      EXPECT_EQ(rs->GetFields().Item("d").Value(), Variant(2.5));
      rs->MoveNext();
      EXPECT_EQ(rs->GetFields().Item("t").Value(), Variant("Ж"));
      EXPECT_TRUE(rs->GetFields().Item("d").Value().IsNull());
    }
  }
}

// Generated rows mixing long data (text and binary, some values longer than their buffers)
// with columns of fixed size, NULLs in every type, in every way of fetching: as many rows as
// one block short of, on and past its edge, and more rows than a block sized by the row holds.
TEST_F(OdbcPostgresTest, BlockEdgesLongDataAndNullsInEveryType) {
  const std::string sql_head =
      "SELECT g AS id, "
      "CASE WHEN g % 6 = 0 THEN NULL ELSE g * 1000000007::bigint END AS big, "
      "CASE WHEN g % 6 = 0 OR g % 4 = 1 THEN NULL ELSE repeat('Ж', g * 97 % 700) || g END AS t, "
      "CASE WHEN g % 6 = 0 THEN NULL ELSE (g * 1.25)::numeric(12, 2) END AS n, "
      "CASE WHEN g % 6 = 0 THEN NULL ELSE g / 8.0::float8 END AS d, "
      "CASE WHEN g % 6 = 0 THEN NULL ELSE (g / 4.0)::real END AS r, "
      "CASE WHEN g % 6 = 0 THEN NULL ELSE g % 2 = 0 END AS b, "
      "CASE WHEN g % 6 = 0 THEN NULL ELSE date '2024-02-29' + g END AS dt, "
      "CASE WHEN g % 6 = 0 THEN NULL ELSE timestamp '2013-12-25 09:30' + g * interval '1 second' "
      "END AS ts, "
      "CASE WHEN g % 6 = 0 THEN NULL ELSE time '06:00' + g * interval '1 second' END AS tm, "
      "CASE WHEN g % 6 = 0 THEN NULL ELSE decode(repeat('0f', g * 37 % 400), 'hex') END AS bin, "
      "CASE WHEN g % 6 = 0 THEN NULL ELSE ('аб' || g)::varchar(8) END AS v "
      "FROM generate_series(1, ";
  auto expected_row = [](int g) {
    std::vector<Variant> row(12, Variant::Null());
    row[0] = Variant(g);
    if (g % 6 == 0) return row;
    row[1] = Variant(g * 1000000007.0);
    if (g % 4 != 1) {
      std::string text;
      for (int i = 0; i < g * 97 % 700; ++i) text += "Ж";
      row[2] = Variant(text + std::to_string(g));
    }
    row[3] = Variant(g * 1.25);
    row[4] = Variant(g / 8.0);
    row[5] = Variant(g / 4.0);
    row[6] = Variant(g % 2 == 0);
    row[7] = Variant(DateSerial{Serial(2024, 2, 29) + g});
    row[8] = Variant(DateSerial{Serial(2013, 12, 25) + (570 * 60 + g) / 86400.0});
    row[9] = Variant(DateSerial{(6 * 3600 + g) / 86400.0});
    std::string hex;
    for (int i = 0; i < g * 37 % 400; ++i) hex += "0f";
    row[10] = Variant(hex);
    row[11] = Variant("аб" + std::to_string(g));
    return row;
  };
  constexpr size_t kBlock = 7;
  for (const FetchWay& way : FetchWays({kBlock})) {
    SCOPED_TRACE(way.name);
    std::unique_ptr<Connection> connection = Fetching(way);
    // The text and binary columns bind 512 bytes a row each: 2000 rows take two 1 MiB blocks.
    for (int rows : {int{kBlock} - 1, int{kBlock}, int{kBlock} + 1, 2000}) {
      SCOPED_TRACE(rows);
      const std::string sql = sql_head + std::to_string(rows) + ") AS g ORDER BY g";
      std::vector<std::vector<Variant>> expected;
      for (int g = 1; g <= rows; ++g) expected.push_back(expected_row(g));
      auto client = Query(*connection, sql);
      EXPECT_EQ(Records(*client), expected);
      // The server-side cursor reads through the same blocks as it moves.
      Recordset server;
      server.Open(sql, *connection);
      EXPECT_EQ(Records(server), expected);
    }
  }
}

// psqlODBC's doubles are read as text and its text booleans as bits (cheaper for that driver):
// the same field types and values as the portable bindings give, at the edges of a double's
// range, for the special values and NULLs, in every way of fetching.
TEST_F(OdbcPostgresTest, DriverBindingsGiveThePortableValues) {
  const std::string sql =
      "SELECT g, v::float8 AS d, v::float AS f, (v::float8 > 0) AS b FROM (VALUES "
      "(1, '0'), (2, '-0'), (3, '0.1'), (4, '-0.3333333333333333'), (5, '4.9406564584124654e-324'),"
      " (6, '2.2250738585072014e-308'), (7, '-1.7976931348623157e+308'), (8, '1e22'),"
      " (9, '123456789012345678'), (10, 'Infinity'), (11, '-Infinity'), (12, 'NaN'), (13, NULL),"
      " (14, '14285.714285714286')) AS t(g, v) ORDER BY g";
  auto read = [&](const FetchWay& way, bool driver_types) {
    FetchWay chosen = way;
    chosen.fetch.driver_types = driver_types;
    std::unique_ptr<Connection> connection = Fetching(chosen);
    auto rs = Query(*connection, sql);
    Fields fields = rs->GetFields();
    std::vector<DataType> types;
    for (int i = 0; i < fields.Count(); ++i) types.push_back(fields.Item(i).Type());
    EXPECT_EQ(types, (std::vector<DataType>{DataType::Integer, DataType::Double, DataType::Double,
                                            DataType::Boolean}));
    return Records(*rs);
  };
  for (const FetchWay& way : FetchWays({5})) {
    SCOPED_TRACE(way.name);
    std::vector<std::vector<Variant>> portable = read(way, false);
    std::vector<std::vector<Variant>> chosen = read(way, true);
    ASSERT_EQ(chosen.size(), 14u);
    ASSERT_EQ(portable.size(), chosen.size());
    for (size_t row = 0; row < chosen.size(); ++row) {
      SCOPED_TRACE(row + 1);
      for (size_t column : {1, 2}) {
        const Variant& a = portable[row][column];
        const Variant& b = chosen[row][column];
        ASSERT_EQ(a.IsNull(), b.IsNull());
        if (a.IsNull()) continue;
        // Bit for bit: -0 keeps its sign, NaN is NaN.
        const double x = a.AsNumber(), y = b.AsNumber();
        EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << x << " " << y;
      }
      EXPECT_EQ(portable[row][3], chosen[row][3]);
    }
    EXPECT_EQ(chosen[2][1], Variant(0.1));
    EXPECT_EQ(chosen[4][1], Variant(4.9406564584124654e-324));
    EXPECT_EQ(chosen[9][1], Variant(std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(std::signbit(chosen[1][1].AsNumber()));
    EXPECT_EQ(chosen[0][3], Variant(false));
    EXPECT_EQ(chosen[2][3], Variant(true));
    EXPECT_TRUE(chosen[12][3].IsNull());
  }
  // A driver told to give true as -1 (TrueIsMinus1) still gives true: the bit is not zero.
  Connection minus_one;
  minus_one.Open(server_.ConnectionString(server_.password, "TrueIsMinus1=1"));
  std::vector<std::vector<Variant>> got =
      Records(*Query(minus_one, "SELECT true AS t, false AS f, NULL::boolean AS n"));
  EXPECT_EQ(got, (std::vector<std::vector<Variant>>{{true, false, Variant::Null()}}));
}

// psqlODBC's columns are described from the result's own fields, not by SQLDescribeCol (which
// makes the driver query the catalog first): every type, from a table or computed, gets the
// same field name, type and values as the portable description gives, run or only prepared.
TEST_F(OdbcPostgresTest, ColumnsDescribedFromTheResultAsThePortableWay) {
  const std::vector<std::string> queries = {
      "SELECT * FROM types ORDER BY id", "SELECT * FROM \"Сотрудники\" ORDER BY \"Код\"",
      "SELECT 1.5 AS n, 12.5::numeric(5,1) AS n51, 'x'::varchar AS v, 'abcdef'::varchar(3) AS v3, "
      "'a'::char AS c1, time '06:30:15.25' AS t, '06:30:15+03'::timetz AS tz, "
      "timestamp '2024-02-29 23:59:59' AS ts, timestamp(0) '2024-02-29 23:59:59' AS ts0, "
      "time(3) '01:02:03.456' AS t3, interval '1 day 02:00' AS iv, NULL AS z, 'text' AS u, "
      "'{1,2}'::int[] AS arr, '{\"a\": 1}'::jsonb AS j, "
      "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'::uuid AS id, B'101' AS bits, 'x'::name AS nm, "
      "repeat('ю', 700) AS long_text, current_date - date '2000-01-01' AS days"};
  for (const std::string& sql : queries) {
    SCOPED_TRACE(sql);
    std::vector<std::pair<std::string, DataType>> fields[2];
    std::vector<std::vector<Variant>> records[2];
    std::vector<ResultField> prepared[2];
    for (bool driver_types : {false, true}) {
      FetchWay way{"blocks sized by the row", {}};
      way.fetch.driver_types = driver_types;
      std::unique_ptr<Connection> connection = Fetching(way);
      auto rs = Query(*connection, sql);
      Fields got = rs->GetFields();
      for (int i = 0; i < got.Count(); ++i) {
        fields[driver_types].emplace_back(got.Item(i).Name(), got.Item(i).Type());
      }
      records[driver_types] = Records(*rs);
      prepared[driver_types] = connection->ActiveProvider().Describe(sql);
    }
    EXPECT_EQ(fields[1], fields[0]);
    EXPECT_EQ(records[1], records[0]);
    ASSERT_EQ(prepared[1].size(), fields[0].size());
    for (size_t i = 0; i < fields[0].size(); ++i) {
      EXPECT_EQ(prepared[1][i].name, fields[0][i].first);
      EXPECT_EQ(prepared[1][i].type, fields[0][i].second);
    }
  }
}

// The statement of a large result is freed on a thread of its own: the connection goes on
// with the next statements meanwhile, and closes right after one.
TEST_F(OdbcPostgresTest, LargeResultsFreedAsideLeaveTheConnectionUsable) {
  const std::string large =
      "SELECT g, 'строка ' || g AS s, g * 0.5 AS h, g % 2 = 0 AS even "
      "FROM generate_series(1, 20000) AS g ORDER BY g";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Connection connection;
    connection.Open(server_.ConnectionString());
    for (int query = 0; query < 3; ++query) {
      auto rs = Query(connection, large);
      ASSERT_EQ(rs->RecordCount(), 20000);
      std::vector<std::vector<Variant>> first = Records(*rs);
      EXPECT_EQ(first[19999], (std::vector<Variant>{20000.0, "строка 20000", 10000.0, true}));
      EXPECT_EQ(Records(*Query(connection, "SELECT 'ещё' AS t")),
                (std::vector<std::vector<Variant>>{{"ещё"}}));
    }
    auto last = Query(connection, large);
    connection.Close();  // while the last one may still be being freed
    EXPECT_EQ(last->RecordCount(), 20000);
  }
}

// psqlODBC writes the decimal point of the process's numeric locale into the numbers it hands
// over as text: a program running under a locale with a decimal comma (the desktop workbench
// sets its numbers back to the C locale, a host of the library need not) still reads its
// numerics and doubles. The locale is built for the test.
TEST_F(OdbcPostgresTest, NumbersUnderALocaleWithADecimalComma) {
  const std::string dir = ::testing::TempDir() + "/lumora-locale";
  const std::string build = "localedef -i ru_RU -f UTF-8 " + dir + "/ru_RU.UTF-8 >/dev/null 2>&1";
  if (std::system(("mkdir -p " + dir).c_str()) != 0 || std::system(build.c_str()) != 0) {
    GTEST_SKIP() << "localedef could not build ru_RU.UTF-8";
  }
  setenv("LOCPATH", dir.c_str(), 1);
  if (std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") == nullptr) {
    unsetenv("LOCPATH");
    GTEST_SKIP() << "no ru_RU.UTF-8 locale";
  }
  struct Restore {
    ~Restore() {
      std::setlocale(LC_NUMERIC, "C");
      unsetenv("LOCPATH");
    }
  } restore;
  ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));
  for (bool driver_types : {false, true}) {
    SCOPED_TRACE(driver_types);
    FetchWay way = FetchWays({})[0];
    way.fetch.driver_types = driver_types;
    std::unique_ptr<Connection> connection = Fetching(way);
    std::vector<std::vector<Variant>> got = Records(*Query(
        *connection, "SELECT -1250.75::numeric(12, 2) AS n, 0.1::float8 AS d, 1e300::float8 AS e"));
    EXPECT_EQ(got, (std::vector<std::vector<Variant>>{{-1250.75, 0.1, 1e300}}));
  }
}

// A failure met while the blocks after the first are read ahead on a thread of their own
// reaches the caller as it does when every block is read in turn. Through a server-side
// cursor (UseDeclareFetch) the driver asks the server for rows as it fetches, so a division
// by zero at the 50th row fails a fetch, not the statement. The connection stays usable.
TEST_F(OdbcPostgresTest, FailureWhileReadingAheadReachesTheCaller) {
  const FetchWay ways[] = {{"blocks of 2 rows, read ahead", {2, true, true, true}},
                           {"blocks of 2 rows, in turn", {2, true, true, false}}};
  for (const FetchWay& way : ways) {
    SCOPED_TRACE(way.name);
    std::unique_ptr<Connection> connection =
        OpenFetching(server_.ConnectionString(server_.password, "UseDeclareFetch=1;Fetch=10"), way);
    try {
      Query(*connection, "SELECT g, 1 / (50 - g) AS q FROM generate_series(1, 100) AS g");
      ADD_FAILURE() << "no error";
    } catch (const AdoError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind("The query's rows could not be read: ", 0), 0u) << message;
      EXPECT_NE(message.find("division by zero"), std::string::npos) << message;
      EXPECT_EQ(message.find(server_.password), std::string::npos) << message;
    }
    EXPECT_EQ(Query(*connection, "SELECT 1 AS one")->GetFields().Item(0).Value(), Variant(1.0));
  }
}

TEST_F(OdbcPostgresTest, SqlGoesToTheServerAsWritten) {
  // The server's dialect works: string concatenation, casts, LIMIT, generate_series.
  auto rs = Query(
      "SELECT \"Имя\" || '!' AS r, \"Оклад\"::integer AS whole FROM \"Сотрудники\" "
      "WHERE \"Отдел\" = 'Склад' ORDER BY \"Код\" LIMIT 1");
  EXPECT_EQ(rs->GetFields().Item("r").Value(), Variant("Смирнова Анна!"));
  EXPECT_EQ(rs->GetFields().Item("whole").Type(), DataType::Integer);
  auto series = Query("SELECT g FROM generate_series(1, 1000) AS g");
  EXPECT_EQ(series->RecordCount(), 1000);
  // The host's own dialect is not translated for a server: the server's message comes back.
  try {
    Query("SELECT TOP 1 [Имя] FROM [Сотрудники]");
    FAIL() << "the host's dialect ran on the server";
  } catch (const AdoError& error) {
    EXPECT_NE(std::string(error.what()).find("syntax error"), std::string::npos) << error.what();
  }
  // The connection is still usable after a failed statement.
  EXPECT_EQ(Query("SELECT count(*) AS n FROM \"Сотрудники\"")->GetFields().Item(0).Value(),
            Variant(4.0));
}

TEST_F(OdbcPostgresTest, QueryErrorsCarryTheServersMessage) {
  const std::pair<const char*, const char*> cases[] = {
      {"SELECT * FROM \"Нет такой\"", "relation \"Нет такой\" does not exist"},
      {"SELECT \"Нет\" FROM \"Сотрудники\"", "column \"Нет\" does not exist"},
      {"SELECT 1/0", "division by zero"},
  };
  for (const auto& [sql, fragment] : cases) {
    SCOPED_TRACE(sql);
    try {
      Query(sql);
      ADD_FAILURE() << "no error";
    } catch (const AdoError& error) {
      std::string message = error.what();
      EXPECT_EQ(message.rfind("The query failed: ", 0), 0u) << message;
      EXPECT_NE(message.find(fragment), std::string::npos) << message;
      EXPECT_EQ(message.find(server_.password), std::string::npos);
    }
    EXPECT_EQ(connection_.State(), ObjectState::Open);
  }
}

TEST_F(OdbcPostgresTest, StatementsWithoutRowsGiveNoFields) {
  auto rs = Query("CREATE TEMPORARY TABLE scratch (n integer)");
  EXPECT_EQ(rs->FieldCount(), 0);
  EXPECT_TRUE(rs->Eof());
  rs = Query("INSERT INTO scratch VALUES (1), (2)");
  EXPECT_EQ(rs->FieldCount(), 0);
  rs = Query("DELETE FROM scratch WHERE n > 5");  // touches no row
  EXPECT_EQ(rs->FieldCount(), 0);
  EXPECT_EQ(Query("SELECT sum(n) AS s FROM scratch")->GetFields().Item(0).Value(), Variant(3.0));
}

TEST_F(OdbcPostgresTest, QueryTimeoutCancelsALongStatement) {
  Connection connection;
  connection.Open(server_.ConnectionString(server_.password, "Command Timeout=1"));
  Recordset rs;
  auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(rs.Open("SELECT pg_sleep(30)", connection), AdoError);
  // Well short of the statement's 30 seconds: the timeout cut it (not a timing figure).
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(connection.State(), ObjectState::Open);
}

TEST_F(OdbcPostgresTest, OpenSchemaListsTablesAndViews) {
  auto names = [](Recordset& rs) {
    std::vector<std::pair<std::string, std::string>> out;
    for (; !rs.Eof(); rs.MoveNext()) {
      out.emplace_back(excel::ToText(rs.GetFields().Item("TABLE_NAME").Value()),
                       excel::ToText(rs.GetFields().Item("TABLE_TYPE").Value()));
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  auto all = connection_.OpenSchema(SchemaKind::Tables);
  EXPECT_EQ(names(*all), (std::vector<std::pair<std::string, std::string>>{
                             {"types", "TABLE"}, {"Склад", "VIEW"}, {"Сотрудники", "TABLE"}}));
  // The restriction the table list of a query's sources uses: tables only, whatever the case.
  auto tables = connection_.OpenSchema(SchemaKind::Tables,
                                       {Variant(), Variant(), Variant(), Variant("Table")});
  EXPECT_EQ(names(*tables), (std::vector<std::pair<std::string, std::string>>{
                                {"types", "TABLE"}, {"Сотрудники", "TABLE"}}));
}

TEST_F(OdbcPostgresTest, HostProviderNameAndKeysForOdbc) {
  // Provider=MSDASQL with the host's names for the data source parts.
  Connection connection;
  connection.Open("Provider=MSDASQL;Driver={" + std::string(kPostgresDriver) + "};Server=" +
                  server_.host + ";Port=" + server_.port + ";Database=" + server_.database +
                  ";User ID=" + server_.user + ";Password='" + server_.password + "'");
  Recordset rs;
  rs.Open("SELECT current_user AS u", connection);
  EXPECT_EQ(rs.GetFields().Item("u").Value(), Variant(server_.user));
}

TEST_F(OdbcPostgresTest, PasswordFromAPgpassFileInsteadOfTheConnectionString) {
  ScratchFolder folder;
  std::string path = folder.File("pgpass");
  {
    std::ofstream file(path);
    file << server_.host << ":" << server_.port << ":*:" << server_.user << ":" << server_.password
         << "\n";
  }
  ::chmod(path.c_str(), 0600);  // the client ignores a password file others can read
  const char* previous = std::getenv("PGPASSFILE");
  std::string saved = previous == nullptr ? "" : previous;
  ::setenv("PGPASSFILE", path.c_str(), 1);
  Connection connection;
  EXPECT_NO_THROW(connection.Open(server_.ConnectionString("")));
  EXPECT_EQ(connection.State(), ObjectState::Open);
  if (previous == nullptr) {
    ::unsetenv("PGPASSFILE");
  } else {
    ::setenv("PGPASSFILE", saved.c_str(), 1);
  }
}

TEST_F(OdbcPostgresTest, DataSourceNameKeepsTheCredentialsOutOfTheString) {
  if (server_.dsn.empty()) GTEST_SKIP() << "No data source name for the test server.";
  for (const std::string& text :
       {"DSN=" + server_.dsn, "Provider=MSDASQL;Data Source=" + server_.dsn}) {
    SCOPED_TRACE(text);
    Connection connection;
    connection.Open(text);
    Recordset rs;
    rs.Open("SELECT \"Имя\" FROM \"Сотрудники\" WHERE \"Код\" = 4", connection);
    EXPECT_EQ(rs.GetFields().Item(0).Value(), Variant("Ёлкин Фёдор"));
  }
}

// Connections that cannot be opened: one clear error naming the cause, the connection left
// closed and usable, no password in the message.
TEST_F(OdbcPostgresTest, ConnectionsThatCannotBeOpened) {
  ClosedPort down;
  ASSERT_NE(down.Port(), 0);
  const std::string wrong_password = "Wrong-Пароль-123";
  PostgresServer down_server = server_;
  down_server.port = std::to_string(down.Port());
  struct Case {
    const char* what;
    std::string text;
    const char* fragment;
  } cases[] = {
      {"wrong password", server_.ConnectionString(wrong_password),
       "password authentication failed"},
      {"server down", down_server.ConnectionString(), "Connection refused"},
      {"unknown database", server_.ConnectionString(server_.password, "Database=нет_такой"),
       "does not exist"},
      {"unknown driver", "Driver={Нет такого драйвера};Server=x;Pwd=" + wrong_password,
       "Нет такого драйвера"},
      {"unknown driver file", "Driver=/nonexistent/libnothing.so;Pwd=" + wrong_password,
       "libnothing.so"},
      {"unknown DSN", "DSN=lumora_no_such_dsn;PWD=" + wrong_password, "not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Connection connection;
    try {
      connection.Open(c.text);
      ADD_FAILURE() << "opened";
    } catch (const AdoError& error) {
      std::string message = error.what();
      EXPECT_EQ(message.rfind("The ODBC data source could not be opened: ", 0), 0u) << message;
      EXPECT_NE(message.find(c.fragment), std::string::npos) << message;
      EXPECT_EQ(message.find(wrong_password), std::string::npos) << message;
      EXPECT_EQ(message.find(server_.password), std::string::npos) << message;
    }
    EXPECT_EQ(connection.State(), ObjectState::Closed);
    EXPECT_THROW(connection.ActiveProvider(), AdoError);
    // The same connection opens afterwards on a good string.
    connection.Open(server_.ConnectionString());
    EXPECT_EQ(connection.State(), ObjectState::Open);
  }
}

// Describe prepares on the server without running: a statement that would fail only when it
// runs (a division by zero) describes; one naming what does not exist is refused.
TEST_F(OdbcPostgresTest, DescribePreparesWithoutRunning) {
  Provider& provider = connection_.ActiveProvider();
  std::vector<ResultField> fields =
      provider.Describe("SELECT id, 1 / (id - id) AS ratio FROM types");
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].name, "id");
  EXPECT_EQ(fields[1].name, "ratio");
  EXPECT_THROW(Query("SELECT id, 1 / (id - id) AS ratio FROM types"), AdoError);
  const std::pair<const char*, const char*> refused[] = {
      {"SELECT nope FROM types", "nope"},
      {"SELECT * FROM missing_table", "missing_table"},
      {"SELECT FROM WHERE", "syntax error"},
  };
  for (const auto& [sql, named] : refused) {
    SCOPED_TRACE(sql);
    try {
      provider.Describe(sql);
      ADD_FAILURE() << "described";
    } catch (const AdoError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("The driver refused the query: ", 0), 0u) << message;
      EXPECT_NE(message.find(named), std::string::npos) << message;
    }
  }
}

// The column schema through SQLColumns on the server: the editor's field lists of a source
// on this connection ("select top 1" is not PostgreSQL's dialect).
TEST_F(OdbcPostgresTest, OpenSchemaListsTheFieldsOfATable) {
  auto fields = [&](const char* table) {
    std::string out;
    auto rs = connection_.OpenSchema(SchemaKind::Columns, {Variant(), Variant(), Variant(table)});
    for (; !rs->Eof(); rs->MoveNext()) {
      out += (out.empty() ? "" : " ") + excel::ToText(rs->GetFields().Item("COLUMN_NAME").Value()) +
             ":" + excel::ToText(rs->GetFields().Item("ORDINAL_POSITION").Value());
    }
    return out;
  };
  EXPECT_EQ(fields("Склад"), "Код:1 Имя:2 Оклад:3");
  EXPECT_EQ(fields("Сотрудники"),
            "Код:1 Имя:2 Отдел:3 Оклад:4 Ставка:5 Дата приёма:6 Изменено:7 Активен:8");
  EXPECT_EQ(fields("нет_такой"), "");
}

TEST_F(OdbcPostgresTest, ServerThatNeverAnswersTimesOut) {
  SilentServer silent;
  ASSERT_NE(silent.Port(), 0);
  PostgresServer hanging = server_;
  hanging.port = std::to_string(silent.Port());
  Connection connection;
  auto start = std::chrono::steady_clock::now();
  try {
    connection.Open(hanging.ConnectionString(server_.password, "Connect Timeout=1"));
    ADD_FAILURE() << "opened";
  } catch (const AdoError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("The ODBC data source could not be opened: ", 0), 0u)
        << error.what();
  }
  // Well short of a hang: the login timeout ended the wait (not a timing figure).
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(connection.State(), ObjectState::Closed);
}

}  // namespace
}  // namespace platform::adodb::testing
