// The small workbook the SQL fuzz targets run against: a sheet of sales with Cyrillic text,
// numbers, dates, booleans and a gap; a second sheet; names on a block, a column and rows.
#pragma once

#include "platform/excel/application.h"
#include "platform/excel/workbook.h"
#include "platform/excel/worksheet.h"

namespace platform::adodb::fuzzing {

inline excel::Workbook& FuzzWorkbook(excel::Application& app) {
  excel::Workbook& book = app.GetWorkbooks().Add();
  excel::Worksheet& sales = *book.ActiveSheet();
  sales.SetName("Продажи");
  excel::Variant none;
  sales.Cells(1, 1).SetValues({{"Город", "Сумма", "Дата", "Оплачено"},
                               {"Москва", 100, excel::DateSerial{41633}, true},
                               {"Тула", 50.5, excel::DateSerial{41640.5}, false},
                               {"O'Brien", none, none, true},
                               {"Самара", -3, excel::DateSerial{41000}, none}});
  excel::Worksheet& cities = book.GetWorksheets().Add();
  cities.SetName("Города");
  cities.Cells(1, 1).SetValues({{"Город", "Регион"}, {"МОСКВА", "Центр"}, {"Тула", "Центр"}});
  book.GetNames().Add("Итоги", "=Продажи!$A$1:$B$3");
  book.GetNames().Add("Город", "=Продажи!$A$2");
  book.GetNames().Add("Города", "=Продажи!$A$2:$A$5");
  book.GetNames().Add("Строки", "=Города!$1:$2");
  return book;
}

}  // namespace platform::adodb::fuzzing
