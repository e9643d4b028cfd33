// The small workbook the dialect tests query: sales with Cyrillic text, numbers, dates,
// booleans and a missing value; cities and regions to join them with.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/adodb/workbook/provider.h"
#include "tests/platform/adodb/memory_source.h"

namespace platform::adodb::testing {

// Each call builds a new source. The first row of every grid is its header, and the same city
// appears as "Москва", "москва" and "МОСКВА". The Санкт-Петербург row has no Менеджер, and "Итоги"
// is the only table named without a trailing "$".
inline std::shared_ptr<MemorySource> SalesWorkbook() {
  auto source = std::make_shared<MemorySource>();
  excel::Variant none;
  // 10.5 / 24 of a day is 10:30, so this is 15 Dec 2013 at 10:30, the only value here with a time
  // of day.
  excel::Variant evening(excel::DateSerial{excel::SerialFromYmd(2013, 12, 15) + 10.5 / 24});
  source->Add("Продажи$", {
                              {"Город", "Сумма", "Дата", "Оплачено", "Менеджер"},
                              {"Москва", 100, Date(2013, 12, 25), true, "Иванов"},
                              {"москва", 50, Date(2014, 1, 10), false, "Петров"},
                              {"Санкт-Петербург", 200, Date(2013, 11, 5), true, none},
                              {"Казань", 75.5, Date(2014, 2, 1), false, "Иванов"},
                              {"ЁЛКИ", 10, Date(2014, 3, 1), true, "Сидоров"},
                              {"Самара", 30, evening, false, "иванов"},
                          });
  // Тверь has no sale, and Санкт-Петербург and ЁЛКИ have no row here.
  source->Add("Города$", {
                             {"Город", "Регион"},
                             {"МОСКВА", "Центр"},
                             {"Казань", "Поволжье"},
                             {"Самара", "Поволжье"},
                             {"Тверь", "Центр"},
                         });
  source->Add("Регионы$", {
                              {"Регион", "Округ"},
                              {"Центр", "ЦФО"},
                              {"Поволжье", "ПФО"},
                          });
  source->Add("Итоги", {
                           {"Город", "План"},
                           {"Москва", 120},
                       });
  return source;
}

// The result of one query: "Name:type" fields and records as "value | value".
struct Shown {
  std::string fields;
  std::vector<std::string> records;
};

// Types appear as the enumeration's integer value, so expected strings change if the enumerators
// are renumbered. Fields are joined by one space and values by " | ".
inline Shown ShowResult(const ResultSet& result) {
  Shown shown;
  for (const ResultField& field : result.fields) {
    if (!shown.fields.empty()) shown.fields += " ";
    shown.fields += field.name + ":" + std::to_string(static_cast<int>(field.type));
  }
  for (const auto& record : result.records) {
    std::string line;
    for (const excel::Variant& value : record) line += (line.empty() ? "" : " | ") + Show(value);
    shown.records.push_back(line);
  }
  return shown;
}

}  // namespace platform::adodb::testing
