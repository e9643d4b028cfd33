// openpyxl as an independent reader of the corpus: every value it reads (cached values for
// formulas) is the value this loader puts into the model, dates and 1904 dates included.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/excel/application.h"
#include "platform/xlsx/workbook_loader.h"
#include "tests/platform/xlsx/xlsx_test_support.h"

namespace platform::xlsx {
namespace {

// Each byte becomes two lowercase hex digits, high nibble first ("A\n" gives "410a"), so a text
// holding tabs or newlines cannot split the tab-separated dump line it is compared against.
std::string Hex(std::string_view text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

// Files small enough for openpyxl to read quickly (it is slow on large ones).
std::vector<std::string> SmallCorpusFiles() {
  std::vector<std::string> files;
  std::ifstream manifest(std::string(LUMORA_CORPUS_DIR) + "/MANIFEST.tsv");
  std::string line;
  // The manifest's first line is a header and is skipped.
  std::getline(manifest, line);
  while (std::getline(manifest, line)) {
    std::string file = line.substr(0, line.find('\t'));
    // The file path is the first tab-separated column; lines with an empty path and files under
    // "_malformed/" are left out.
    if (file.empty() || file.rfind("_malformed/", 0) == 0) continue;
    std::string path = std::string(LUMORA_CORPUS_DIR) + "/" + file;
    // Files larger than 60000 bytes are left out.
    if (std::filesystem::file_size(path) <= 60000) files.push_back(path);
  }
  return files;
}

// Describes the model's cell in the script's terms.
std::string Mismatch(const excel::Cell* cell, const std::string& kind, const std::string& payload) {
  // Returns "" when the model agrees with openpyxl, and otherwise a short description of what the
  // model holds.
  if (cell == nullptr) return "no cell";
  switch (cell->Kind()) {
    case excel::VariantKind::Text:
      return kind == "text" && payload == Hex(cell->TextView())
                 ? ""
                 : "text " + std::string(cell->TextView());
    case excel::VariantKind::Error:
      // openpyxl reports an error value as text, so the dump's hex is compared with the hex of the
      // error's text.
      return kind == "text" && payload == Hex(excel::ErrorText(cell->Value().AsError())) ? ""
                                                                                         : "error";
    case excel::VariantKind::Boolean:
      return kind == "bool" && payload == (cell->Value().AsBoolean() ? "1" : "0") ? "" : "boolean";
    case excel::VariantKind::Number:
      // Numbers must match exactly, with no tolerance.
      return kind == "number" && std::stod(payload) == cell->Number()
                 ? ""
                 : "number " + std::to_string(cell->Number());
    case excel::VariantKind::Date: {
      double serial = cell->Number();
      if (kind == "serial")
        return std::fabs(std::stod(payload) - serial) < 1e-6 ? ""
                                                             : "date " + std::to_string(serial);
      // A duration ([h]:mm) reads as a date; in a 1904 workbook its serial is shifted by the
      // 1462 days between the two date systems.
      if (kind == "duration") {
        double days = std::stod(payload);
        // A payload of 0.5 days matches a serial of 0.5, or 1462.5 in a 1904 workbook.
        return std::fabs(days - serial) < 1e-6 || std::fabs(days + 1462 - serial) < 1e-6
                   ? ""
                   : "duration";
      }
      if (kind == "time") {
        // A time compares only the fractional part of the serial: a serial of 45000.75 matches a
        // payload of 0.75.
        return std::fabs(std::stod(payload) - (serial - std::floor(serial))) < 1e-6
                   ? ""
                   : "time " + std::to_string(serial);
      }
      // A date cell reported by openpyxl under any other kind is a mismatch.
      return "date " + std::to_string(serial);
    }
    default:
      return "empty";
  }
}

TEST(OpenpyxlAgreement, CorpusValuesMatchOpenpyxl) {
  testing::TempFolder folder("openpyxl-agreement");
  std::vector<std::string> files = SmallCorpusFiles();
  std::string list = folder.File("files.txt");
  {
    std::ofstream out(list);
    for (const auto& f : files) out << f << "\n";
  }
  int status = 0;
  std::string dump = testing::RunPython("openpyxl_values.py", list, &status);
  ASSERT_EQ(status, 0) << dump.substr(0, 2000);

  std::map<std::string, std::unique_ptr<excel::Workbook>> books;
  excel::Application app;
  size_t compared = 0;
  std::istringstream lines(dump);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    auto fields = Split(line);
    if (fields.size() == 3 && fields[0] == "skip") {
      std::cout << "openpyxl cannot read " << fields[1] << ": " << fields[2] << "\n";
      continue;
    }
    // A line whose payload is an empty text loses its last field in Split, so an empty seventh
    // field is put back.
    if (fields.size() == 6) fields.emplace_back();  // an empty text
    ASSERT_EQ(fields.size(), 7u) << line;
    // The fields are file, sheet, row, column, kind and payload, in positions 1 to 6; each
    // workbook is loaded on its first line and then reused from the map.
    auto& book = books[fields[1]];
    if (!book) {
      book = LoadWorkbookFromBytes(
          std::make_shared<const std::string>(testing::ReadWhole(fields[1])), fields[1], app);
    }
    excel::Worksheet* sheet = book->GetWorksheets().Find(fields[2]);
    ASSERT_NE(sheet, nullptr) << line;
    const excel::Cell* cell = sheet->Store().Find(std::stoi(fields[3]), std::stoi(fields[4]));
    std::string mismatch = Mismatch(cell, fields[5], fields[6]);
    EXPECT_EQ(mismatch, "") << line;
    ++compared;
  }
  std::cout << compared << " values compared in " << books.size() << " workbooks\n";
  // The check needs more than 1000 compared values, so an empty or broken dump cannot pass by
  // comparing nothing.
  EXPECT_GT(compared, 1000u);  // the sweep really read the corpus
}

}  // namespace
}  // namespace platform::xlsx
