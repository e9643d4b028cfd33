// Every workbook of the shared corpus (written by Excel, LibreOffice, openpyxl, XlsxWriter,
// POI and others) loads, saves and loads again with the same sheets, names, values and
// formulas, and the parts the model does not hold come back byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/excel/application.h"
#include "platform/xlsx/content_types.h"
#include "platform/xlsx/package.h"
#include "platform/xlsx/workbook_loader.h"
#include "platform/xlsx/workbook_saver.h"
#include "platform/xlsx/xlsx_error.h"
#include "tests/platform/corpus_files.h"
#include "tests/platform/xlsx/workbook_snapshot.h"

namespace platform::xlsx {
namespace {

using platform::testing::CorpusFiles;

std::shared_ptr<const std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::make_shared<std::string>(std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>());
}

// Parts the model holds, rewritten on save; everything else must survive byte for byte.
bool IsModelledPart(const std::string& name, const ContentTypes& types) {
  if (name == "[Content_Types].xml" || name.find("workbook.xml.rels") != std::string::npos)
    return true;
  std::string type = types.TypeOf(name);
  for (const char* modelled : {"sheet.main+xml", "worksheet+xml", "sharedStrings+xml", "styles+xml",
                               "sheet.macroEnabled.main+xml", "template.main+xml"}) {
    if (type.find(modelled) != std::string::npos) return true;
  }
  return false;
}

// Without the corpus the sweep below has no cases at all, which would pass unnoticed.
TEST(CorpusSweepSetup, TheSharedCorpusIsPresent) {
  EXPECT_FALSE(CorpusFiles().empty())
      << "no workbooks listed in " << LUMORA_CORPUS_DIR << "/MANIFEST.tsv";
}

class CorpusSweep : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusSweep, RoundTripKeepsModelAndParts) {
  const std::string path = std::string(LUMORA_CORPUS_DIR) + "/" + GetParam();
  auto bytes = ReadFile(path);
  ASSERT_FALSE(bytes->empty()) << path;
  excel::Application app;
  std::unique_ptr<excel::Workbook> first;
  try {
    first = LoadWorkbookFromBytes(bytes, GetParam(), app);
  } catch (const XlsxError& e) {
    FAIL() << e.what();
  }
  std::string saved = SaveWorkbookToBytes(*first, GetParam());
  auto saved_bytes = std::make_shared<const std::string>(std::move(saved));
  std::unique_ptr<excel::Workbook> second;
  try {
    second = LoadWorkbookFromBytes(saved_bytes, GetParam(), app);
  } catch (const XlsxError& e) {
    FAIL() << "reloading what we saved: " << e.what();
  }
  EXPECT_EQ("", testing::FirstDifference(testing::Snapshot(*first), testing::Snapshot(*second)));

  Package before(bytes);
  Package after(saved_bytes);
  ContentTypes types =
      ContentTypes::Parse(before.Read("[Content_Types].xml"), "[Content_Types].xml");
  for (const auto& name : before.PartNames()) {
    if (name.empty() || name.back() == '/' || IsModelledPart(name, types)) continue;
    SCOPED_TRACE(name);
    ASSERT_TRUE(after.Has(name));
    EXPECT_TRUE(before.Read(name) == after.Read(name)) << "part changed";
  }
}

// Deflated parts are inflated from their raw bytes; libzip's own inflating, which every other
// part takes, gives the same bytes and so the same workbook; so does reading on two threads.
TEST_P(CorpusSweep, RawInflatingAgreesWithLibzip) {
  auto bytes = ReadFile(std::string(LUMORA_CORPUS_DIR) + "/" + GetParam());
  PackageLimits through_libzip;
  through_libzip.inflate_through_libzip = true;
  Package raw(bytes);
  Package libzip(bytes, through_libzip);
  for (const auto& name : raw.PartNames()) {
    if (name.empty() || name.back() == '/') continue;
    SCOPED_TRACE(name);
    EXPECT_TRUE(raw.Read(name) == libzip.Read(name)) << "inflated differently";
  }
  excel::Application app;
  LoadOptions options;
  options.package = through_libzip;
  // And every part inflated on a second thread that scans the rows ahead of the parse.
  LoadOptions scanned_ahead;
  scanned_ahead.package.overlapped_part_bytes = 0;
  scanned_ahead.package.parser_always_behind = true;
  try {
    auto first = LoadWorkbookFromBytes(bytes, GetParam(), app);
    auto second = LoadWorkbookFromBytes(bytes, GetParam(), app, options);
    EXPECT_EQ("", testing::FirstDifference(testing::Snapshot(*first), testing::Snapshot(*second)));
    auto third = LoadWorkbookFromBytes(bytes, GetParam(), app, scanned_ahead);
    EXPECT_EQ("", testing::FirstDifference(testing::Snapshot(*first), testing::Snapshot(*third)));
  } catch (const XlsxError& e) {
    FAIL() << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusSweep, ::testing::ValuesIn(CorpusFiles()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           std::string name = param.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace platform::xlsx
