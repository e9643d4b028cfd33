// Loads and saves the benchmark workbook with platform::xlsx, and measures the floor (inflating
// the sheet part plus an XML pass with empty handlers); prints cells per second and memory.
// Run by run.sh beside openpyxl and libxlsxwriter on the same files.
//   xlsx_bench save PATH | load PATH | floor PATH | resave PATH
#include <expat.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/common/measure.h"
#include "bench/platform/xlsx/bench_data.h"
#include "platform/excel/application.h"
#include "platform/excel/range.h"
#include "platform/xlsx/workbook_loader.h"
#include "platform/xlsx/workbook_saver.h"

namespace {

using Clock = std::chrono::steady_clock;


constexpr double kCells = double(lumora_bench::kRows) * lumora_bench::kColumns;

int Save(const std::string& path) {
  using namespace lumora_bench;
  platform::excel::Application app;
  platform::excel::Workbook& book = app.GetWorkbooks().Add();
  platform::excel::CellStore& store = book.ActiveSheet()->Store();
  for (int r = 0; r < kRows; ++r) {
    store.ReserveRow(r + 1, kColumns);
    for (int c = 0; c < kColumns; ++c) {
      platform::excel::Cell& cell = store.Upsert(r + 1, c + 1);
      switch (KindOf(c)) {
        case Kind::FewTexts:
        case Kind::ManyTexts: cell.SetText(Text(r, c)); break;
        case Kind::Number: cell.SetNumber(Number(r, c)); break;
        case Kind::Date: cell.SetDate(Date(r, c)); break;
      }
    }
  }
  auto start = Clock::now();
  platform::xlsx::SaveWorkbook(book, path);
  double seconds = bench::SecondsSince(start);
  std::printf("RESULT ours_save_seconds=%.3f ours_save_cells_per_s=%.0f\n", seconds, kCells / seconds);
  return 0;
}

int Load(const std::string& path) {
  platform::excel::Application app;
  long before = bench::ResidentBytes();
  auto start = Clock::now();
  platform::excel::Workbook& book = platform::xlsx::LoadWorkbook(path, app);
  double seconds = bench::SecondsSince(start);
  long peak = bench::PeakResidentBytes() - before;
  size_t cells = book.GetWorksheets().Item(1).Store().CellCount();
  std::printf("RESULT ours_load_seconds=%.3f ours_load_cells_per_s=%.0f ours_load_peak_bytes_per_cell=%.1f "
              "cells=%zu\n",
              seconds, cells / seconds, peak / double(cells), cells);
  return cells == size_t(kCells) ? 0 : 1;
}

// Saves of a loaded workbook: the 1,000,000-cell sheet beside a small one, with nothing
// changed, with only the small sheet changed, and with the large one changed too (every part
// written anew, as every save did before untouched sheets were copied).
int Resave(const std::string& path) {
  platform::excel::Application app;
  std::string two_sheets = path + ".two.xlsx";
  {
    platform::excel::Workbook& book = platform::xlsx::LoadWorkbook(path, app);
    book.GetWorksheets().Append("Small").Cells(1, 1).SetValue(platform::excel::Variant(1));
    platform::xlsx::SaveWorkbook(book, two_sheets);
    app.GetWorkbooks().Close(book);
  }
  auto timed_save = [&](const char* label, auto change) {
    platform::excel::Workbook& book = platform::xlsx::LoadWorkbook(two_sheets, app);
    change(book);
    auto start = Clock::now();
    platform::xlsx::SaveWorkbook(book, path + ".out.xlsx");
    double seconds = bench::SecondsSince(start);
    app.GetWorkbooks().Close(book);
    std::printf("RESULT ours_resave_%s_seconds=%.3f\n", label, seconds);
  };
  timed_save("unchanged", [](platform::excel::Workbook&) {});
  timed_save("small_changed", [](platform::excel::Workbook& book) {
    book.GetWorksheets().Item(2).Cells(2, 1).SetValue(platform::excel::Variant(2));
  });
  timed_save("all_changed", [](platform::excel::Workbook& book) {
    book.GetWorksheets().Item(2).Cells(2, 1).SetValue(platform::excel::Variant(2));
    book.GetWorksheets().Item(1).Cells(1, 1).SetValue(platform::excel::Variant("changed"));
  });
  std::remove(two_sheets.c_str());
  std::remove((path + ".out.xlsx").c_str());
  return 0;
}

void NoStart(void*, const char*, const char**) {}
void NoEnd(void*, const char*) {}
void NoText(void*, const char*, int) {}

int Floor(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto start = Clock::now();
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (archive == nullptr) return 1;
  zip_file_t* file = zip_fopen(archive, "xl/worksheets/sheet1.xml", 0);
  if (file == nullptr) return 1;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetElementHandler(parser, NoStart, NoEnd);
  XML_SetCharacterDataHandler(parser, NoText);
  char buffer[1 << 16];
  zip_int64_t n;
  while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) {
    if (XML_Parse(parser, buffer, static_cast<int>(n), 0) != XML_STATUS_OK) return 1;
  }
  XML_Parse(parser, buffer, 0, 1);
  double seconds = bench::SecondsSince(start);
  XML_ParserFree(parser);
  zip_fclose(file);
  zip_discard(archive);
  std::printf("RESULT floor_load_seconds=%.3f floor_load_cells_per_s=%.0f\n", seconds, kCells / seconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: xlsx_bench save|load|floor|resave PATH\n");
    return 2;
  }
  std::string mode = argv[1];
  if (mode == "save") return Save(argv[2]);
  if (mode == "load") return Load(argv[2]);
  if (mode == "floor") return Floor(argv[2]);
  if (mode == "resave") return Resave(argv[2]);
  return 2;
}
