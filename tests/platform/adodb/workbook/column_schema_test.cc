// The column schema of the workbook provider on real .xlsx files written by openpyxl: the
// names it lists are the names a query over the same table sees, with and without a header
// row; and the query engine databases kept between connections never outlive the file.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/adodb/workbook/file_cache.h"
#include "platform/adodb/workbook/loaded_database.h"
#include "platform/excel/conversions.h"

namespace platform::adodb::testing {
namespace {

const std::string kHeaders = std::string(LUMORA_FIXTURES_DIR) + "/adodb/headers.xlsx";
const std::string kSales = std::string(LUMORA_FIXTURES_DIR) + "/adodb/sales.xlsx";

std::string Ace(const std::string& path, bool header) {
  return "Provider='Microsoft.ACE.OLEDB.12.0';Data Source='" + path +
         "';Extended Properties='Excel 12.0;HDR=" + (header ? "Yes" : "No") + ";IMEX=1';";
}

// "TABLE:COLUMN:ORDINAL" for every row of the column schema.
std::vector<std::string> Columns(Connection& connection, const std::vector<excel::Variant>& where) {
  std::vector<std::string> rows;
  auto schema = connection.OpenSchema(SchemaKind::Columns, where);
  for (; !schema->Eof(); schema->MoveNext()) {
    auto fields = schema->GetFields();
    rows.push_back(excel::ToText(fields.Item("TABLE_NAME").Value()) + ":" +
                   excel::ToText(fields.Item("COLUMN_NAME").Value()) + ":" +
                   excel::ToText(fields.Item("ORDINAL_POSITION").Value()));
  }
  return rows;
}

std::vector<std::string> ColumnNames(Connection& connection, const std::string& table) {
  std::vector<std::string> names;
  auto schema = connection.OpenSchema(SchemaKind::Columns,
                                      {excel::Variant(), excel::Variant(), excel::Variant(table)});
  for (; !schema->Eof(); schema->MoveNext()) {
    names.push_back(excel::ToText(schema->GetFields().Item("COLUMN_NAME").Value()));
  }
  return names;
}

std::vector<std::string> QueryNames(Connection& connection, const std::string& table) {
  Recordset rs;
  rs.Open("SELECT TOP 1 * FROM [" + table + "]", connection);
  std::vector<std::string> names;
  for (int i = 0; i < rs.FieldCount(); ++i) names.push_back(rs.GetFields().Item(i).Name());
  return names;
}

TEST(ColumnSchemaTest, NamesAreWhatAQuerySees) {
  struct Case {
    std::string table;
    bool header;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      // A blank header cell is F<column>, a repeat gets the lowest free number ("Город1"
      // is taken by column 6), "." reads as "#", a value past the last header is F7.
      {"Заголовки$", true, {"Город", "F2", "город2", "Сумма#Итог", "Дата", "Город1", "F7"}},
      {"Заголовки$", false, {"F1", "F2", "F3", "F4", "F5", "F6", "F7"}},
      {"заголовки$", true, {"Город", "F2", "город2", "Сумма#Итог", "Дата", "Город1", "F7"}},
      {"Выборка", true, {"город", "Сумма#Итог"}},
      {"Выборка", false, {"F1", "F2"}},
      {"Заголовки$B2:C3", true, {"1", "Центр"}},
      {"'Лист 1$'", true, {"(Код)", "Имя_", "_Тип_"}},
      {"Лист 1$", true, {"(Код)", "Имя_", "_Тип_"}},
      {"Лист 1$Коды", true, {"(Код)"}},
      {"Числа$", true, {"2013", "2014"}},
      {"Пустой$", true, {"F1"}},  // an empty sheet reads as one empty cell
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table + (c.header ? " HDR=Yes" : " HDR=No"));
    Connection connection;
    connection.Open(Ace(kHeaders, c.header));
    EXPECT_EQ(ColumnNames(connection, c.table), c.names);
    EXPECT_EQ(QueryNames(connection, c.table), c.names);
    // Once the query has loaded the table, the schema reads the loaded names.
    EXPECT_EQ(ColumnNames(connection, c.table), c.names);
  }
}

TEST(ColumnSchemaTest, ListsEveryTableAndFiltersAsTheHostDoes) {
  Connection connection;
  connection.Open(Ace(kSales, true));
  const std::vector<std::string> all = Columns(connection, {});
  EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 3),
            (std::vector<std::string>{"'Города и регионы$':Город:1", "'Города и регионы$':Регион:2",
                                      "_Config_$:settings:1"}));
  EXPECT_EQ(all.size(), 2u + 1u + 2u + 5u + 5u + 1u);  // every table of the listing
  EXPECT_EQ(Columns(connection, {excel::Variant(), excel::Variant(), excel::Variant("Итоги")}),
            (std::vector<std::string>{"Итоги:Город:1", "Итоги:Сумма:2"}));
  EXPECT_EQ(Columns(connection, {excel::Variant(), excel::Variant(), excel::Variant("[Продажи$]"),
                                 excel::Variant("дата")}),
            (std::vector<std::string>{}));  // brackets are the query's, not the name's
  EXPECT_EQ(Columns(connection, {excel::Variant(), excel::Variant(), excel::Variant("Продажи$"),
                                 excel::Variant("дата")}),
            (std::vector<std::string>{"Продажи$:Дата:3"}));
  EXPECT_TRUE(
      Columns(connection, {excel::Variant(), excel::Variant(), excel::Variant("Нет$")}).empty());
  EXPECT_TRUE(Columns(connection, {excel::Variant("catalog")}).empty());
}

// A connection closed on a file leaves its loaded tables to the next one on the same file;
// a file saved anew is read anew, never answered from what was loaded before.
TEST(ColumnSchemaTest, KeptTablesNeverOutliveTheFile) {
  ClearWorkbookCache();
  const std::string path = ::testing::TempDir() + "kept_tables.xlsx";
  std::filesystem::copy_file(kSales, path, std::filesystem::copy_options::overwrite_existing);
  auto count = [&](bool header) {
    Connection connection;
    connection.Open(Ace(path, header));
    Recordset rs;
    rs.Open("SELECT COUNT(*) AS N FROM [Города и регионы$]", connection);
    return excel::ToText(rs.FieldValue(0));
  };
  EXPECT_EQ(count(true), "4");
  EXPECT_GT(DatabasePool::IdleBytes(), 0);
  EXPECT_EQ(count(false), "5");  // the other header flag has a database of its own
  EXPECT_EQ(count(true), "4");
  {
    // Two connections at once: the second loads for itself.
    Connection first, second;
    first.Open(Ace(path, true));
    second.Open(Ace(path, true));
    Recordset a, b;
    a.SetCursorLocation(CursorLocation::Client);
    b.SetCursorLocation(CursorLocation::Client);
    a.Open("SELECT * FROM [Города и регионы$]", first);
    b.Open("SELECT * FROM [Города и регионы$]", second);
    EXPECT_EQ(a.RecordCount(), 4);
    EXPECT_EQ(b.RecordCount(), 4);
  }
  std::filesystem::copy_file(std::string(LUMORA_FIXTURES_DIR) + "/adodb/headers.xlsx", path,
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::last_write_time(
      path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
  Connection connection;
  connection.Open(Ace(path, true));
  Recordset rs;
  EXPECT_THROW(rs.Open("SELECT COUNT(*) AS N FROM [Города и регионы$]", connection), AdoError);
  ClearWorkbookCache();
  EXPECT_EQ(DatabasePool::IdleBytes(), 0);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace platform::adodb::testing
