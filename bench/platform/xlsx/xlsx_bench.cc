// Loads and saves the benchmark workbook with platform::xlsx, and measures two floors: inflating
// every part of the file alone (zlib), and inflating the sheet part plus an XML pass with empty
// handlers; prints cells per second and memory. Run by run.sh beside openpyxl and
// libxlsxwriter on the same files.
//   xlsx_bench save PATH | load PATH | inflate PATH | floor PATH | resave PATH
#include <expat.h>
#include <zip.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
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

// CPU time of the calling thread alone.
double ThreadCpuSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + now.tv_nsec / 1e9;
}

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
        case Kind::ManyTexts:
          cell.SetText(Text(r, c));
          break;
        case Kind::Number:
          cell.SetNumber(Number(r, c));
          break;
        case Kind::Date:
          cell.SetDate(Date(r, c));
          break;
      }
    }
  }
  auto start = Clock::now();
  platform::xlsx::SaveWorkbook(book, path);
  double seconds = bench::SecondsSince(start);
  std::printf("RESULT ours_save_seconds=%.3f ours_save_cells_per_s=%.0f\n", seconds,
              kCells / seconds);
  return 0;
}

int Load(const std::string& path) {
  platform::excel::Application app;
  long before = bench::ResidentBytes();
  auto start = Clock::now();
  std::clock_t cpu_start = std::clock();
  double parse_start = ThreadCpuSeconds();
  platform::excel::Workbook& book = platform::xlsx::LoadWorkbook(path, app);
  double seconds = bench::SecondsSince(start);
  double cpu_seconds = double(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  double parse_seconds = ThreadCpuSeconds() - parse_start;
  long peak = bench::PeakResidentBytes() - before;
  size_t cells = book.GetWorksheets().Item(1).Store().CellCount();
  // CPU time of both threads beside the wall time: on a busy machine the wall time also counts
  // waiting for a core. The parsing thread's share is this thread's time; the rest is inflating.
  std::printf(
      "RESULT ours_load_seconds=%.3f ours_load_cells_per_s=%.0f ours_load_peak_bytes_per_cell=%.1f "
      "cells=%zu ours_load_cpu_seconds=%.3f ours_load_parse_thread_cpu_seconds=%.3f\n",
      seconds, cells / seconds, peak / double(cells), cells, cpu_seconds, parse_seconds);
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

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The archive in `bytes` (which must outlive it), or nullptr.
zip_t* OpenArchive(const std::string& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  return source == nullptr ? nullptr : zip_open_from_source(source, ZIP_RDONLY, &error);
}

// Inflating every part of the file with zlib, into a reused buffer, and nothing else: the
// least any loader must spend on the file. Reads the raw deflate data through libzip.
int Inflate(const std::string& path) {
  std::string bytes = ReadFile(path);
  auto start = Clock::now();
  zip_t* archive = OpenArchive(bytes);
  if (archive == nullptr) return 1;
  std::string compressed;
  std::string out(size_t{1} << 18, '\0');
  uint64_t inflated = 0;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t st;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0) return 1;
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), ZIP_FL_COMPRESSED);
    if (file == nullptr) return 1;
    compressed.resize(st.comp_size);
    if (zip_fread(file, compressed.data(), compressed.size()) != zip_int64_t(compressed.size()))
      return 1;
    zip_fclose(file);
    if (st.comp_method == ZIP_CM_STORE) {
      inflated += compressed.size();
      continue;
    }
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return 1;
    z.next_in = reinterpret_cast<Bytef*>(compressed.data());
    z.avail_in = static_cast<uInt>(compressed.size());
    int status = Z_OK;
    while (status == Z_OK) {
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = static_cast<uInt>(out.size());
      status = inflate(&z, Z_NO_FLUSH);
      inflated += out.size() - z.avail_out;
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END) return 1;
  }
  double seconds = bench::SecondsSince(start);
  zip_discard(archive);
  std::printf("RESULT inflate_seconds=%.3f inflate_cells_per_s=%.0f inflated_bytes=%llu\n", seconds,
              kCells / seconds, static_cast<unsigned long long>(inflated));
  return 0;
}

void NoStart(void*, const char*, const char**) {}
void NoEnd(void*, const char*) {}
void NoText(void*, const char*, int) {}

int Floor(const std::string& path) {
  std::string bytes = ReadFile(path);
  auto start = Clock::now();
  zip_t* archive = OpenArchive(bytes);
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
  std::printf("RESULT floor_load_seconds=%.3f floor_load_cells_per_s=%.0f\n", seconds,
              kCells / seconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: xlsx_bench save|load|inflate|floor|resave PATH\n");
    return 2;
  }
  std::string mode = argv[1];
  if (mode == "save") return Save(argv[2]);
  if (mode == "load") return Load(argv[2]);
  if (mode == "inflate") return Inflate(argv[2]);
  if (mode == "floor") return Floor(argv[2]);
  if (mode == "resave") return Resave(argv[2]);
  return 2;
}
