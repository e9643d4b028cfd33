// The workbook provider on real .xlsx files written by another tool (openpyxl): connection
// strings of both templates, the schema, types read from the file, and the file cache.
#include "platform/adodb/workbook/file_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "tests/platform/adodb/dialect_fixture.h"

namespace platform::adodb::testing {
namespace {

const std::string kSales = std::string(LUMORA_FIXTURES_DIR) + "/adodb/sales.xlsx";

std::string Ace(const std::string& path, const char* hdr = "Yes") {
  return "Provider='Microsoft.ACE.OLEDB.12.0';Data Source='" + path +
         "';Extended Properties='Excel 12.0;HDR=" + hdr + ";IMEX=1';";
}

Shown RunQuery(Connection& connection, const std::string& sql) {
  Recordset rs;
  rs.SetCursorLocation(CursorLocation::Client);
  rs.Open(sql, connection);
  ResultSet result = rs.Result();
  return ShowResult(result);
}

TEST(WorkbookFileTest, AnswersQueriesOverTheSavedFile) {
  Connection connection;
  connection.Open(Ace(kSales));
  EXPECT_EQ(connection.State(), ObjectState::Open);
  Shown all = RunQuery(connection, "SELECT * FROM [Продажи$] WHERE Оплачено ORDER BY Дата");
  EXPECT_EQ(all.fields, "Город:202 Сумма:5 Дата:7 Оплачено:11 Менеджер:202");
  EXPECT_EQ(all.records,
            (std::vector<std::string>{"'Санкт-Петербург' | 200 | #05.11.2013# | True | Null",
                                      "'Москва' | 100 | #25.12.2013# | True | 'Иванов'",
                                      "'ЁЛКИ' | 10 | #01.03.2014# | True | 'Сидоров'"}));
  Shown grouped = RunQuery(connection,
                           "SELECT Г.Регион, SUM(П.Сумма) AS Итого, MIN(П.Дата) AS Первая "
                           "FROM [Продажи$] AS П INNER JOIN [Города и регионы$] AS Г "
                           "ON П.Город = Г.Город GROUP BY Г.Регион ORDER BY Г.Регион");
  EXPECT_EQ(grouped.fields, "Регион:202 Итого:5 Первая:7");
  EXPECT_EQ(grouped.records, (std::vector<std::string>{"'Поволжье' | 105.5 | #15.12.2013 10:30:00#",
                                                       "'Центр' | 150 | #25.12.2013#"}));
  EXPECT_EQ(RunQuery(connection, "SELECT * FROM Итоги").records,
            (std::vector<std::string>{"'Москва' | 100", "'москва' | 50"}));
  EXPECT_EQ(RunQuery(connection, "SELECT COUNT(*) AS N FROM [Продажи$Менеджеры]").records,
            (std::vector<std::string>{"6"}));
  EXPECT_EQ(RunQuery(connection, "SELECT * FROM [Продажи$A2:B3]").fields, "Москва:202 100:5");
}

// A workbook saved by LibreOffice: its names carry LibreOffice's attributes and name sheets
// that read as cells unquoted (Q1!$B$2:$C$3); every one is a table.
TEST(WorkbookFileTest, NamesOfAWorkbookSavedByLibreOffice) {
  Connection connection;
  connection.Open(Ace(std::string(LUMORA_FIXTURES_DIR) + "/libreoffice/cell_like_sheets.xlsx"));
  const char* titles[] = {"Q1", "Jan24", "FY2024", "R1C1", "Out2"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(titles[i]);
    Shown total = RunQuery(connection, "SELECT * FROM Total" + std::to_string(i));
    EXPECT_EQ(total.fields, "Name:202 Value:5");
    EXPECT_EQ(total.records, (std::vector<std::string>{"'" + std::string(titles[i]) + "' | " +
                                                       std::to_string(10 + i)}));
    EXPECT_EQ(RunQuery(connection, "SELECT * FROM [" + std::string(titles[i]) + "$Here]").fields,
              std::to_string(10 + i) + ":202");  // a header and no records
  }
  EXPECT_EQ(RunQuery(connection, "SELECT * FROM PlainData").records,
            (std::vector<std::string>{"'plain' | 1"}));
}

TEST(WorkbookFileTest, JetTemplateAndNoHeader) {
  Connection connection;
  connection.Open("Provider='Microsoft.Jet.OLEDB.4.0';Data Source='" + kSales +
                  "';Extended Properties='Excel 4.0;HDR=No;IMEX=1';");
  Shown shown = RunQuery(connection, "SELECT TOP 2 F1, F2 FROM [Продажи$]");
  EXPECT_EQ(shown.fields, "F1:202 F2:202");
  EXPECT_EQ(shown.records, (std::vector<std::string>{"'Город' | 'Сумма'", "'Москва' | '100'"}));
}

TEST(WorkbookFileTest, SchemaListsEveryTableAsTheHostDoes) {
  Connection connection;
  connection.Open(Ace(kSales));
  auto schema = connection.OpenSchema(
      SchemaKind::Tables,
      {excel::Variant(), excel::Variant(), excel::Variant(), excel::Variant("Table")});
  std::vector<std::string> names;
  for (; !schema->Eof(); schema->MoveNext()) {
    names.push_back(schema->GetFields().Item("TABLE_NAME").Value().AsText());
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"'Города и регионы$'", "_Config_$", "Итоги", "Продажи$",
                                      "Продажи$_FilterDatabase", "Продажи$Менеджеры"}));
}

int64_t ChangedNs(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0);
  return static_cast<int64_t>(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
}

// Parses start at a fixed moment for the test's length.
class ParseClockAt {
 public:
  explicit ParseClockAt(int64_t ns) {
    SetWorkbookCacheClock([ns] { return ns; });
  }
  ~ParseClockAt() { SetWorkbookCacheClock({}); }
};

TEST(WorkbookFileTest, CachesTheParseUntilTheFileChanges) {
  std::string path = ::testing::TempDir() + "cached_sales.xlsx";
  std::filesystem::copy_file(kSales, path, std::filesystem::copy_options::overwrite_existing);
  ParseClockAt hour_later(ChangedNs(path) + 3600LL * 1'000'000'000);
  auto first = OpenWorkbookFile(path).tables;
  EXPECT_EQ(OpenWorkbookFile(path).tables, first);
  // Another file under the same path (different size and time) is read again.
  std::filesystem::copy_file(LUMORA_FIXTURES_DIR "/adodb/make_sales.py", path,
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_THROW(OpenWorkbookFile(path), AdoError);
  std::filesystem::copy_file(kSales, path, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::last_write_time(
      path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
  EXPECT_NE(OpenWorkbookFile(path).tables, first);
  std::filesystem::remove(path);
}

// A file written within the file system's clock tick before it was read may be written again
// in that tick without its version changing: what was parsed is not kept for that version, and
// the next question reads the file again, until a parse starts clearly after the last change.
TEST(WorkbookFileTest, AFileReadJustAfterItChangedIsReadAgain) {
  std::string path = ::testing::TempDir() + "racy_sales.xlsx";
  std::filesystem::copy_file(kSales, path, std::filesystem::copy_options::overwrite_existing);
  const int64_t changed = ChangedNs(path);
  std::shared_ptr<const SavedWorkbook> racy;
  {
    ParseClockAt same_tick(changed);
    racy = OpenWorkbookFile(path).tables;
    EXPECT_FALSE(racy->Reusable());
    auto again = OpenWorkbookFile(path).tables;
    EXPECT_NE(again, racy);
    EXPECT_FALSE(again->Reusable());
  }
  {
    // 99 ms later is still within the margin; a second later is not.
    ParseClockAt soon(changed + xlsx::FileContents::kFineMargin - 1'000'000);
    EXPECT_FALSE(OpenWorkbookFile(path).tables->Reusable());
  }
  ParseClockAt second_later(changed + 1'000'000'000);
  auto settled = OpenWorkbookFile(path).tables;
  EXPECT_TRUE(settled->Reusable());
  EXPECT_EQ(OpenWorkbookFile(path).tables, settled);
  std::filesystem::remove(path);
}

TEST(WorkbookFileTest, DamagedFilesSayWhat) {
  std::string path = ::testing::TempDir() + "damaged.xlsx";
  {
    std::ofstream out(path, std::ios::binary);
    out << "PK\x03\x04 this is not really a zip archive";
  }
  Connection connection;
  try {
    connection.Open(Ace(path));
    FAIL() << "opened";
  } catch (const AdoError& e) {
    std::string message = e.what();
    EXPECT_EQ(message.rfind("The file '" + path + "' is not a readable workbook: ", 0), 0u)
        << message;
  }
  std::remove(path.c_str());
}

}  // namespace
}  // namespace platform::adodb::testing
