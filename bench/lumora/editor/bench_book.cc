// The configuration form benchmarks' workbook.
#include "bench/lumora/editor/bench_book.h"

#include <string>
#include <vector>

#include "lumora/config/config_layout.h"
#include "platform/excel/range.h"
#include "platform/excel/worksheet.h"

namespace lumora::bench {

namespace excel = platform::excel;
using lumora::config::BlockCell;
using lumora::config::QueryColumn;

// Builds the sheets in a fixed order: the existing active sheet becomes the data sheet, a report
// sheet is added and receives kNames names, and the very hidden config sheet is appended last with
// one row per table.
void BuildFormBenchBook(excel::Workbook& book) {
  excel::Worksheet& data = *book.ActiveSheet();
  data.SetName("Данные");
  std::vector<std::vector<excel::Variant>> rows;
  rows.push_back({"Ключ", "Город", "Товар", "Менеджер", "Количество", "Цена", "Сумма", "Код",
                  "Отдел", "Примечание"});
  const char* cities[] = {"Москва", "Тверь", "Тула", "Казань", "Омск"};
  // Keys repeat every 1,000 rows, so each key occurs 100 times over kRows rows. Column 7 is the
  // product of columns 5 and 6; for example, i = 18 gives 2 × 28 = 56.
  for (int i = 0; i < kRows; ++i) {
    rows.push_back({"К" + std::to_string(i % 1000), cities[i % 5],
                    "Товар " + std::to_string(i % 40), "М" + std::to_string(i % 30),
                    double(1 + i % 17), double(10 + i % 90), double((1 + i % 17) * (10 + i % 90)),
                    double(i), "О" + std::to_string(i % 7), "п"});
  }
  // A single SetValues from A1 writes the header and every data row, kRows + 1 rows of 10 columns.
  data.Cells(1, 1).SetValues(rows);
  excel::Worksheet& report = book.GetWorksheets().Add();
  report.SetName("Отчёт");
  for (int n = 1; n <= kNames; ++n) {
    // Name n spans two rows, so adjacent names overlap by one row; for example, n = 3 gives
    // "=Отчёт!$A$3:$B$4".
    book.GetNames().Add("Область" + std::to_string(n),
                        "=Отчёт!$A$" + std::to_string(n) + ":$B$" + std::to_string(n + 1));
  }
  excel::Worksheet& config = book.GetWorksheets().Append("_Config_");
  config.SetVisible(excel::SheetVisibility::VeryHidden);
  const std::string sources = "Данные$,Д1;Данные$,Д2;Данные$,Д3";
  const std::string join = "Д1,Ключ,=,Д2,Ключ,True,False;Д2,Ключ,=,Д3,Ключ,False,False";
  std::string columns;
  const char* fields[] = {"Ключ", "Город", "Товар", "Менеджер", "Количество",
                          "Цена", "Сумма", "Код",   "Отдел",    "Примечание"};
  // The separator is skipped only before the first entry, so the first two fields give
  // "Д1.Ключ,Ключ;Д1.Город,Город".
  for (const char* f : fields)
    columns += std::string(columns.empty() ? "" : ";") + "Д1." + f + "," + f;
  for (int t = 1; t <= kTables; ++t) {
    // Every cell up to QueryColumn(16, 12) starts as an empty Variant. Indexes 6 and 10 onward
    // stay empty unless a query block below sets them.
    std::vector<excel::Variant> row(QueryColumn(16, 12), excel::Variant());
    row[0] = "Таблица" + std::to_string(t);
    row[1] = "Область" + std::to_string(t);
    row[2] = true;
    row[3] = false;
    row[4] = double(t);
    row[5] = "Область1;Область2";
    row[7] = 0.0;
    row[8] = 1.0;
    row[9] = 0.0;
    for (int q = 1; q <= 16; ++q) {
      // QueryColumn gives a 1-based column, while the vector written from column 1 is 0-based,
      // hence the - 1.
      auto at = [&](BlockCell k) -> excel::Variant& { return row[QueryColumn(q, k) - 1]; };
      at(BlockCell::Sources) = sources;
      at(BlockCell::QueryName) = "Запрос" + std::to_string(q);
      at(BlockCell::ManualQuery) = false;
      at(BlockCell::Criteria) = "И,Д1.Город,=,'Москва';ИЛИ,Д1.Цена,>,10";
      at(BlockCell::Columns) = columns;
      at(BlockCell::Join) = join;
      at(BlockCell::SortFields) = "Д1.Город,Возрастание;Д1.Сумма,Убывание";
      at(BlockCell::GroupFields) = "Д1.Город,Город";
      at(BlockCell::GroupFieldsFunc) = "Д1.Сумма,Сумма";
      at(BlockCell::QueryActive) = true;
      at(BlockCell::QueryOptions) = ";;;;;;;True";
    }
    // Table t goes to row t + 1, so the tables fill rows 2 to kTables + 1 and row 1 is never
    // written.
    config.Cells(t + 1, 1).SetValues({row});
  }
  report.Activate();
}

}  // namespace lumora::bench
