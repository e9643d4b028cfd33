// Workbook provider benchmark: a 100,000 x 10 sheet saved as .xlsx, then opening it plus a
// GROUP BY query with SUM and a date MIN plus a filtered SELECT of 1,000 rows, cold (file
// read, parse, table load) and warm; beside SQLite's own time for the same translated queries
// on a table already loaded (the floor). run.sh adds the openpyxl + sqlite3 peer.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/common/measure.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/adodb/sql/functions/functions.h"
#include "platform/adodb/workbook/file_cache.h"
#include "platform/adodb/workbook/provider.h"
#include "platform/adodb/workbook/table_loader.h"
#include "platform/excel/application.h"
#include "platform/excel/conversions.h"
#include "platform/excel/worksheet.h"
#include "platform/xlsx/workbook_saver.h"

namespace {

namespace adodb = platform::adodb;
namespace excel = platform::excel;

constexpr int kRows = 100000;
constexpr int kColumns = 10;

const char* const kGroupQuery =
    "SELECT Регион, SUM(Сумма) AS Итого, MIN(Дата) AS Первая FROM [Данные$] GROUP BY Регион";
const char* const kFilterQuery = "SELECT * FROM [Данные$] WHERE Номер BETWEEN 50001 AND 51000";

void WriteWorkbook(const std::string& path) {
  static const char* const kRegions[] = {"Центр", "Поволжье",     "Урал",           "Сибирь",
                                         "Юг",    "Северо-Запад", "Дальний Восток", "Кавказ"};
  excel::Application app;
  excel::Workbook& book = app.GetWorkbooks().Add();
  excel::Worksheet& sheet = *book.ActiveSheet();
  sheet.SetName("Данные");
  excel::CellStore& store = sheet.Store();
  const char* const header[kColumns] = {"Номер",      "Дата", "Регион", "Город",    "Товар",
                                        "Количество", "Цена", "Сумма",  "Оплачено", "Комментарий"};
  for (int c = 0; c < kColumns; ++c) store.Upsert(1, c + 1).SetText(header[c]);
  const double first_day = excel::SerialFromYmd(2013, 1, 1);
  for (int r = 0; r < kRows; ++r) {
    const int row = r + 2;
    store.ReserveRow(row, kColumns);
    store.Upsert(row, 1).SetNumber(r + 1);
    store.Upsert(row, 2).SetDate(first_day + r % 1500);
    store.Upsert(row, 3).SetText(kRegions[r % 8]);
    store.Upsert(row, 4).SetText("Город " + std::to_string(r % 250));
    store.Upsert(row, 5).SetText("Товар " + std::to_string(r % 1000));
    store.Upsert(row, 6).SetNumber(1 + r % 17);
    store.Upsert(row, 7).SetNumber(10.5 + r % 90);
    store.Upsert(row, 8).SetNumber((1 + r % 17) * (10.5 + r % 90));
    store.Upsert(row, 9).SetBoolean(r % 3 == 0);
    store.Upsert(row, 10).SetText("Заказ № " + std::to_string(r + 1));
  }
  platform::xlsx::SaveWorkbook(book, path);
}

size_t Drain(const adodb::ResultSet& result) { return result.records.size(); }

// Runs translated SQL on a raw connection, reading every value as a caller would.
size_t RunNative(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
  size_t rows = 0;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(statement); ++c) {
      if (sqlite3_column_type(statement, c) == SQLITE_TEXT) {
        sqlite3_column_text(statement, c);
      } else {
        sqlite3_column_double(statement, c);
      }
    }
    ++rows;
  }
  sqlite3_finalize(statement);
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  // "--write PATH" writes the workbook and exits, so that the measuring run starts clean.
  if (argc > 2 && std::string(argv[1]) == "--write") {
    WriteWorkbook(argv[2]);
    return 0;
  }
  std::string path = argc > 1 ? argv[1] : "/tmp/adodb_bench.xlsx";
  if (access(path.c_str(), R_OK) != 0) WriteWorkbook(path);
  const std::string connection_string = "Provider='Microsoft.ACE.OLEDB.12.0';Data Source='" + path +
                                        "';Extended Properties='Excel 12.0;HDR=Yes;IMEX=1';";
  const long before = bench::ResidentBytes();

  // Cold: open (read and parse the file) and both queries (the first loads the sheet).
  auto start = std::chrono::steady_clock::now();
  adodb::Connection connection;
  connection.Open(connection_string);
  const double open = bench::SecondsSince(start);
  adodb::Recordset group;
  group.SetCursorLocation(adodb::CursorLocation::Client);
  group.Open(kGroupQuery, connection);
  adodb::Recordset filter;
  filter.SetCursorLocation(adodb::CursorLocation::Client);
  filter.Open(kFilterQuery, connection);
  const double cold = bench::SecondsSince(start);
  const long open_bytes = bench::ResidentBytes() - before;
  // "--cold-only" stops here, for profiling the cold path alone.
  if (argc > 2 && std::string(argv[2]) == "--cold-only") {
    std::printf("cold %.3f s (open %.3f s)\n", cold, open);
    return 0;
  }

  // Warm: the same queries on the open connection (the sheet already loaded).
  const int repeats = 20;
  start = std::chrono::steady_clock::now();
  size_t rows = 0;
  for (int i = 0; i < repeats; ++i) {
    rows += Drain(connection.ActiveProvider().Execute(kGroupQuery));
    rows += Drain(connection.ActiveProvider().Execute(kFilterQuery));
  }
  const double warm = bench::SecondsSince(start) / repeats;

  // Floor: SQLite alone running the translated text on a table already loaded.
  auto tables = adodb::OpenWorkbookFile(path).tables;
  adodb::WorkbookProvider translator(tables, true, "bench");
  const std::string group_sql = translator.TranslateOnly(kGroupQuery);
  const std::string filter_sql = translator.TranslateOnly(kFilterQuery);
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  adodb::RegisterHostFunctions(db);
  sqlite3_exec(db, "PRAGMA temp_store = MEMORY; PRAGMA cache_size = -262144", nullptr, nullptr,
               nullptr);
  start = std::chrono::steady_clock::now();
  adodb::LoadTable(db, *tables->OpenTable("Данные$"), true, "tbl_1");
  const double load = bench::SecondsSince(start);
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; ++i) {
    rows += RunNative(db, group_sql);
    rows += RunNative(db, filter_sql);
  }
  const double floor = bench::SecondsSince(start) / repeats;
  sqlite3_close(db);

  const double cells = static_cast<double>(kRows + 1) * kColumns;
  std::printf("workbook provider, %d x %d sheet (%s)\n", kRows, kColumns, path.c_str());
  std::printf("  open + GROUP BY + 1,000-row SELECT, cold : %8.3f s (groups %ld, rows %ld)\n", cold,
              group.RecordCount(), filter.RecordCount());
  std::printf("    of which opening (read and parse)     : %8.3f s\n", open);
  std::printf("    of which loading the sheet into SQLite: %8.3f s\n", load);
  std::printf("  the two queries, warm                   : %8.4f s\n", warm);
  std::printf("  SQLite alone, same queries (floor)      : %8.4f s\n", floor);
  std::printf("  memory while open                       : %8.1f bytes/cell\n", open_bytes / cells);
  std::printf("RESULT cold_s=%.4f warm_s=%.5f floor_s=%.5f bytes_per_cell=%.1f rows=%zu\n", cold,
              warm, floor, open_bytes / cells, rows);
  return 0;
}
