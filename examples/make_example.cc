// Builds the example report workbook examples/report.xlsx with Lumora's own object model and
// writer: sales data in Cyrillic, a reference list, a report sheet and the _Config_ sheet
// with tables that use a named range, a whole sheet, attached and horizontal queries, a
// query with its own destination, named cells, a macro parameter, grid, autoformat and
// autofilter, and the interactive triggers: an active area, a data menu and a table menu.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "lumora/config/config_layout.h"
#include "platform/excel/application.h"
#include "platform/excel/conversions.h"
#include "platform/xlsx/workbook_saver.h"

namespace {

namespace excel = platform::excel;
namespace config = lumora::config;
using excel::Variant;

struct Query {
  std::string name;
  std::string sql;
  std::string sources;      // first source: the table it reads
  std::string output = "";  // its own destination, if any
  bool clear = false;       // clear its own destination first
  bool attach = false;
  bool horizontal = false;
};

struct Table {
  std::string name;
  std::string address;
  int mode = 0;
  bool header = true;
  bool autofilter = false;
  bool border = false;
  int style = 0;
  std::string caption;
  std::vector<Query> queries;
  std::string active_ranges = "";  // names whose edits refresh the table
  std::string active_menu = "";    // names whose selection gets the table's rows as a drop-down
  std::string active_popup = "";   // names whose selection offers the table in a table menu
  double hshift = 1.0;             // interactive output: columns and rows from the edited cell
  double vshift = 0.0;
};

std::string Options(const Query& q) {
  auto flag = [](bool b) { return std::string(b ? "True" : "False"); };
  // 30 positional fields: distinct, top, output, clear, attach, horizontal, source, header.
  return "False;;" + q.output + ";" + flag(q.clear) + ";" + flag(q.attach) + ";" +
         flag(q.horizontal) + ";;True" + std::string(22, ';');
}

void WriteTable(excel::Worksheet& cfg, int number, const Table& t) {
  int row = config::TableRow(number);
  cfg.Cells(row, config::kTableNameColumn)
      .SetValues({{t.name, t.address, t.header, t.autofilter, static_cast<double>(number)}});
  cfg.Cells(row, config::kTableModeOutputColumn)
      .SetValues({{static_cast<double>(t.mode), t.hshift, t.vshift, t.border,
                   t.style > 0 ? Variant(static_cast<double>(t.style)) : Variant(), false,
                   t.caption.empty() ? t.name : t.caption, t.active_popup}});
  cfg.Cells(row, config::kTableActiveRangesColumn).SetValues({{t.active_ranges, t.active_menu}});
  for (size_t i = 0; i < t.queries.size(); ++i) {
    const Query& q = t.queries[i];
    int n = static_cast<int>(i) + 1;
    cfg.Cells(row, config::QueryColumn(n, config::BlockCell::Sources))
        .SetValues({{q.sources, q.name, true, q.sql}});
    cfg.Cells(row, config::QueryColumn(n, config::BlockCell::QueryActive))
        .SetValues({{true, Options(q)}});
  }
}

void FillSales(excel::Worksheet& sheet) {
  const char* cities[] = {"Москва", "Санкт-Петербург", "Казань", "Новосибирск", "Тверь", "Тула"};
  const char* managers[] = {"Иванова", "Петров", "Сидоренко", "Кузнецова"};
  const char* goods[] = {"Чай", "Кофе", "Сахар", "Печенье", "Мёд"};
  const double prices[] = {250, 640, 85, 120, 480};
  std::vector<std::vector<Variant>> rows = {
      {"Дата", "Город", "Менеджер", "Товар", "Количество", "Цена", "Сумма"}};
  double start = excel::SerialFromYmd(2024, 1, 9);
  // A fixed pseudo-random sequence, so that every build writes the same workbook.
  uint32_t seed = 20240109;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % n);
  };
  for (int i = 0; i < 120; ++i) {
    int good = next(5);
    double quantity = 1 + next(25);
    rows.push_back({excel::DateSerial{start + (i * 3) / 2 - next(2)}, cities[next(6)],
                    managers[next(4)], goods[good], quantity, prices[good],
                    quantity * prices[good]});
  }
  sheet.Cells(1, 1).SetValues(rows);
}

void FillReference(excel::Worksheet& sheet) {
  sheet.Cells(1, 1).SetValues({{"Город", "Регион", "Население"},
                               {"Москва", "Центр", 13149803.0},
                               {"Санкт-Петербург", "Северо-Запад", 5597763.0},
                               {"Казань", "Поволжье", 1318604.0},
                               {"Новосибирск", "Сибирь", 1633851.0},
                               {"Тверь", "Центр", 416219.0},
                               {"Тула", "Центр", 465669.0}});
}

}  // namespace

int main(int argc, char** argv) {
  std::string path = argc > 1 ? argv[1] : "examples/report.xlsx";
  excel::Application app;
  excel::Workbook& book = app.GetWorkbooks().Add();
  excel::Worksheet& report = *book.ActiveSheet();
  report.SetName("Отчёт");
  excel::Worksheet& sales = book.GetWorksheets().Add();
  sales.SetName("Продажи");
  excel::Worksheet& reference = book.GetWorksheets().Add();
  reference.SetName("Справочник");
  excel::Worksheet& goods = book.GetWorksheets().Add();
  goods.SetName("Товары");
  excel::Worksheet& log = book.GetWorksheets().Add();
  log.SetName("Журнал");
  excel::Worksheet& cfg = book.GetWorksheets().Add();
  cfg.SetName(std::string(config::kConfigSheetName));

  FillSales(sales);
  FillReference(reference);
  log.Cells(1, 1).SetValues({{"Строк", "Сумма"}});
  report.Cells(1, 1).SetValues({{"Отчёт о продажах"},
                                {Variant()},
                                {"Город:", "Москва"},
                                {Variant()},
                                {"Всего продаж:", Variant()},
                                {"Сделок:", Variant()}});
  report.Cells(24, 1).SetValues({{"Показать:", "Менеджеры"}});
  // Wide enough for the texts, sums and dates that the tables write (dates need 10 places).
  const double report_widths[] = {18, 16, 14, 12, 12, 12, 12};
  for (int c = 1; c <= 7; ++c) report.SetColumnWidth(c, report_widths[c - 1]);
  const double sales_widths[] = {12, 18, 12, 10, 12, 8, 10};
  for (int c = 1; c <= 7; ++c) sales.SetColumnWidth(c, sales_widths[c - 1]);
  for (int c = 1; c <= 5; ++c) goods.SetColumnWidth(c, 12);
  reference.SetColumnWidth(1, 18);
  reference.SetColumnWidth(2, 14);
  reference.SetColumnWidth(3, 12);

  excel::Names& names = book.GetNames();
  names.Add("Города", "=Справочник!$A$1:$C$7");
  names.Add("ВыбранныйГород", "=Отчёт!$B$3");
  names.Add("Всего_продаж", "=Отчёт!$B$5");
  names.Add("Сделок", "=Отчёт!$B$6");
  names.Add("ИтогиГорода", "=Отчёт!$A$8:$C$9");
  names.Add("ПродажиГорода", "=Отчёт!$E$8:$F$9");
  names.Add("Сводка", "=Отчёт!$A$20:$A$21");
  names.Add("СписокГородов", "=Справочник!$E$1:$E$2");
  names.Add("ВыборОтчёта", "=Отчёт!$B$24");
  report.Cells(3, 2).GetValidation().Add(3, "=Справочник!$A$2:$A$7");
  report.Cells(24, 2).GetValidation().Add(3, "Менеджеры;Товары города");

  std::vector<Table> tables = {
      {"Итоги по городам",
       "ИтогиГорода",
       0,
       true,
       true,
       true,
       10,
       "",
       {{"По городам",
         "SELECT Г.Город, Г.Регион, SUM(П.Сумма) AS Сумма FROM [Продажи$] AS П "
         "INNER JOIN [Города] AS Г ON П.Город = Г.Город GROUP BY Г.Город, Г.Регион "
         "ORDER BY SUM(П.Сумма) DESC",
         "[Продажи$]"}}},
      {"Продажи города",
       "ПродажиГорода",
       0,
       true,
       false,
       true,
       0,
       "",
       {{"Сделки",
         "SELECT TOP 10 Дата, Менеджер, Сумма FROM [Продажи$] "
         "WHERE Город = '{ВыбранныйГород}' ORDER BY Дата DESC",
         "[Продажи$]"},
        {"Менеджеры",
         "SELECT Менеджер, SUM(Сумма) AS Итого FROM [Продажи$] "
         "WHERE Город = '{ВыбранныйГород}' GROUP BY Менеджер",
         "[Продажи$]", "", false, true}},
       "ВыбранныйГород"},
      {"Товары",
       "Товары$",
       0,
       true,
       true,
       false,
       0,
       "",
       {{"По товарам",
         "SELECT Товар, SUM(Количество) AS Штук, SUM(Сумма) AS Сумма, "
         "MIN(Дата) AS Первая, MAX(Дата) AS Последняя FROM [Продажи$] GROUP BY Товар",
         "[Продажи$]"},
        {"Журнал", "SELECT COUNT(*) AS Строк, SUM(Сумма) AS Сумма FROM [Продажи$]", "[Продажи$]",
         "Журнал$"}}},
      {"Сводка",
       "Сводка",
       0,
       true,
       false,
       true,
       0,
       "",
       {{"По городам в строку",
         "SELECT Город, SUM(Количество) AS Штук FROM [Продажи$] "
         "GROUP BY Город ORDER BY Город",
         "[Продажи$]", "", false, false, true}}},
      {"Итоги",
       "",
       2,
       true,
       false,
       false,
       0,
       "",
       {{"Всего", "SELECT SUM(Сумма) AS [Всего продаж], COUNT(*) AS Сделок FROM [Продажи$]",
         "[Продажи$]"}}},
      // Selecting the city cell refreshes this list and offers it as the cell's drop-down.
      {"Список городов",
       "СписокГородов",
       0,
       false,
       false,
       false,
       0,
       "",
       {{"Города", "SELECT Город FROM [Справочник$] ORDER BY Город", "[Справочник$]"}},
       "",
       "ВыбранныйГород"},
      // The table menu on B24 offers these two; the one chosen is written two rows below it.
      {"Менеджеры города",
       "",
       1,
       true,
       false,
       true,
       0,
       "Менеджеры",
       {{"Менеджеры",
         "SELECT Менеджер, COUNT(*) AS Сделок, SUM(Сумма) AS Сумма FROM [Продажи$] "
         "WHERE Город = '{ВыбранныйГород}' GROUP BY Менеджер ORDER BY Менеджер",
         "[Продажи$]"}},
       "",
       "",
       "ВыборОтчёта",
       0.0,
       2.0},
      {"Товары города",
       "",
       1,
       true,
       false,
       true,
       0,
       "Товары города",
       {{"Товары",
         "SELECT Товар, SUM(Количество) AS Штук, SUM(Сумма) AS Сумма, "
         "MAX(Дата) AS Последняя FROM [Продажи$] "
         "WHERE Город = '{ВыбранныйГород}' GROUP BY Товар ORDER BY Товар",
         "[Продажи$]"}},
       "",
       "",
       "ВыборОтчёта",
       0.0,
       2.0},
  };
  for (size_t i = 0; i < tables.size(); ++i) WriteTable(cfg, static_cast<int>(i) + 1, tables[i]);
  cfg.Cells(1, config::kMenuRefreshAllColumn).SetValues({{false, true}});
  cfg.SetVisible(excel::SheetVisibility::VeryHidden);
  report.Activate();
  try {
    platform::xlsx::SaveWorkbook(book, path);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_example: %s\n", e.what());
    return 1;
  }
  std::printf("%s\n", path.c_str());
  return 0;
}
