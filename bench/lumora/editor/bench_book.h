// The configuration form benchmarks' workbook: 200 tables of 16 visual queries each (3
// sources, 2 joins, 10 columns, criteria, groups, sorts), 2,000 workbook names and a
// 100,000-row data sheet. Shared by the model's benchmark and the window's.
#pragma once

#include "platform/excel/workbook.h"

namespace lumora::bench {

inline constexpr int kTables = 200;
inline constexpr int kNames = 2000;
inline constexpr int kRows = 100000;

// Fills `book` (new, with one sheet): the data sheet "Данные", the sheet "Отчёт" with the
// names, and the very hidden _Config_ with the tables; "Отчёт" is left active.
void BuildFormBenchBook(platform::excel::Workbook& book);

}  // namespace lumora::bench
