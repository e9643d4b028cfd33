// Writes and reads 1,000,000 mixed cells (texts, numbers, dates) through the object model and
// prints cells per second and memory per cell; run it beside peer_openpyxl.py (scripts/bench).
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/common/measure.h"
#include "platform/excel/application.h"

namespace {

using platform::excel::Application;
using platform::excel::DateSerial;
using platform::excel::RowSource;
using platform::excel::Variant;
using platform::excel::Worksheet;

// 100,000 rows by 10 columns gives the 1,000,000 cells that every rate below divides by.
constexpr int kRows = 100000;
constexpr int kColumns = 10;

// Column kinds repeat text, number, date; texts are mostly distinct.
Variant MakeValue(int row, int column) {
  // The column decides the kind: columns 0, 3, 6 and 9 hold texts, 1, 4 and 7 numbers, and 2, 5
  // and 8 dates. Each text is unique; row 2, column 3 gives "Город 23".
  switch (column % 3) {
    case 0:
      return Variant("Город " + std::to_string(row * kColumns + column));
    case 1:
      return Variant(row * 1.25 + column);
    default:
      // Dates repeat every 3,650 rows.
      return Variant(DateSerial{40000.0 + row % 3650});
  }
}

// Makes each value only when CopyFromRecordset asks for it, so its cost falls inside the copy
// timing and is subtracted there.
class GeneratedRows : public RowSource {
 public:
  int FieldCount() const override { return kColumns; }
  bool AtEnd() const override { return row_ >= kRows; }
  Variant FieldValue(int index) const override { return MakeValue(row_, index); }
  void MoveNext() override { ++row_; }

 private:
  // Counts from 0 and is never reset, so one instance can be read through only once.
  int row_ = 0;
};

// Bytes in allocated heap chunks. The growth across the copy approximates what the sheet holds.
size_t HeapInUse() { return mallinfo2().uordblks; }

// The total byte length of every text value. It is subtracted from the heap growth so that the
// per-cell figure leaves out the strings themselves.
size_t TextBytes() {
  size_t bytes = 0;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      Variant v = MakeValue(r, c);
      if (v.IsText()) bytes += v.AsText().size();
    }
  }
  return bytes;
}

// The cost of producing the values alone, so the write figures show the model's own work.
double GenerationSeconds() {
  auto start = std::chrono::steady_clock::now();
  size_t sink = 0;
  GeneratedRows rows;
  while (!rows.AtEnd()) {
    for (int c = 0; c < kColumns; ++c) sink += rows.FieldValue(c).IsText();
    rows.MoveNext();
  }
  // Gives sink an observable use, so the generation loop is not dropped.
  if (sink == 0) std::puts("");
  return bench::SecondsSince(start);
}

}  // namespace

int main() {
  const double cells = static_cast<double>(kRows) * kColumns;
  const size_t text_bytes = TextBytes();
  const double generation = GenerationSeconds();

  Application app;
  Worksheet& sheet = *app.GetWorkbooks().Add().ActiveSheet();
  // Taken after the workbook exists, so its base allocation is not counted.
  size_t heap_before = HeapInUse();

  auto start = std::chrono::steady_clock::now();
  GeneratedRows rows;
  sheet.Cells(1, 1).CopyFromRecordset(rows);
  double copy_seconds = bench::SecondsSince(start) - generation;
  size_t heap_after = HeapInUse();

  // Reading every value back.
  start = std::chrono::steady_clock::now();
  size_t texts = 0;
  for (int r = 1; r <= kRows; ++r) {
    // Reads through the cell store directly, not through Range. It should count 400,000 texts.
    for (int c = 1; c <= kColumns; ++c) texts += sheet.Store().Find(r, c)->Value().IsText();
  }
  double read_seconds = bench::SecondsSince(start);

  start = std::chrono::steady_clock::now();
  std::string used = sheet.UsedRange().Address();
  std::string region = sheet.Cells(5000, 5).CurrentRegion().Address();
  double region_seconds = bench::SecondsSince(start);

  // Writing cell by cell through Range.Value on a second sheet.
  Worksheet& second = app.ActiveWorkbook()->GetWorksheets().Add();
  start = std::chrono::steady_clock::now();
  for (int r = 1; r <= kRows; ++r) {
    // Passing r - 1 and c - 1 makes these the same values as on the first sheet.
    for (int c = 1; c <= kColumns; ++c) second.Cells(r, c).SetValue(MakeValue(r - 1, c - 1));
  }
  // The generation time is subtracted here as well, since this loop calls MakeValue once per cell.
  double value_seconds = bench::SecondsSince(start) - generation;

  // For example, 60 MB of growth with 10 MB of text gives 50 bytes per cell.
  double per_cell = (static_cast<double>(heap_after - heap_before) - text_bytes) / cells;
  std::printf("object model, %d x %d mixed cells (texts %zu, %.1f MB of text)\n", kRows, kColumns,
              texts, text_bytes / 1e6);
  std::printf("  write CopyFromRecordset : %10.0f cells/s\n", cells / copy_seconds);
  std::printf("  write Range.Value       : %10.0f cells/s\n", cells / value_seconds);
  std::printf("  read Value              : %10.0f cells/s\n", cells / read_seconds);
  std::printf("  UsedRange %s and CurrentRegion %s: %.2f ms\n", used.c_str(), region.c_str(),
              region_seconds * 1e3);
  std::printf("  steady memory beyond text: %.1f bytes/cell; peak RSS %.0f MB\n", per_cell,
              bench::PeakResidentBytes() / 1048576.0);
  std::printf(
      "RESULT model_write_cells_per_s=%.0f model_read_cells_per_s=%.0f bytes_per_cell=%.1f\n",
      cells / copy_seconds, cells / read_seconds, per_cell);
  return 0;
}
