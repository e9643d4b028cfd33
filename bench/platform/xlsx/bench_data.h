// The benchmark's workbook: one sheet of 100,000 rows x 10 columns (texts with few and with
// many distinct values, numbers, dates), generated the same way for every program that writes it.
#pragma once

#include <cstdio>
#include <string>

namespace lumora_bench {

constexpr int kRows = 100000;
constexpr int kColumns = 10;

enum class Kind { FewTexts, ManyTexts, Number, Date };

// Columns: A few texts, B many texts, C-F numbers, G-H dates, I few texts, J many texts.
inline Kind KindOf(int column) {  // 0-based
  switch (column) {
    case 0:
    case 8:
      return Kind::FewTexts;
    case 1:
    case 9:
      return Kind::ManyTexts;
    case 6:
    case 7:
      return Kind::Date;
    default:
      return Kind::Number;
  }
}

inline std::string Text(int row, int column) {
  char buffer[64];
  if (KindOf(column) == Kind::FewTexts) {
    std::snprintf(buffer, sizeof buffer, "Категория %d", (row * 7 + column) % 20);
  } else {
    std::snprintf(buffer, sizeof buffer, "Клиент %d-%d", row, column);
  }
  return buffer;
}

inline double Number(int row, int column) { return row * 1.25 + column * 0.001; }
// A serial date (days since 1899-12-30) with a time of day.
inline double Date(int row, int column) {
  return 40000.0 + (row + column) % 3650 + (row % 24) / 24.0;
}

}  // namespace lumora_bench
