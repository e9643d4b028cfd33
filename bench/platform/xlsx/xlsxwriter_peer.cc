// The save peer: libxlsxwriter writes the benchmark workbook (same cells, dates with a date
// format); prints its cells per second.
#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>

#include "bench/platform/xlsx/bench_data.h"

// Returns 2 unless exactly one argument, the output path, is given, and 1 when the save fails. The
// RESULT line is printed only on success.
int main(int argc, char** argv) {
  using namespace lumora_bench;
  if (argc != 2) return 2;
  // The timer starts before the workbook is created, so the time covers filling every cell as well
  // as the file write done in workbook_close.
  auto start = std::chrono::steady_clock::now();
  lxw_workbook* workbook = workbook_new(argv[1]);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
  // All date cells share this one format. Date(r, c) is written as a plain number, and only this
  // format makes it display as a date.
  lxw_format* date = workbook_add_format(workbook);
  format_set_num_format(date, "dd.mm.yyyy hh:mm:ss");
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      switch (KindOf(c)) {
        case Kind::FewTexts:
        case Kind::ManyTexts:
          worksheet_write_string(sheet, r, c, Text(r, c).c_str(), nullptr);
          break;
        case Kind::Number:
          worksheet_write_number(sheet, r, c, Number(r, c), nullptr);
          break;
        case Kind::Date:
          worksheet_write_number(sheet, r, c, Date(r, c), date);
          break;
      }
    }
  }
  // libxlsxwriter writes the file at close and frees the workbook there, so this must be the last
  // call that uses it.
  if (workbook_close(workbook) != LXW_NO_ERROR) return 1;
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Cells per second is rows times columns divided by the elapsed time. For example, 1000 rows ×
  // 10 columns in 0.5 s prints 20000.
  std::printf("RESULT xlsxwriter_save_seconds=%.3f xlsxwriter_save_cells_per_s=%.0f\n", seconds,
              double(kRows) * kColumns / seconds);
  return 0;
}
