// Saving a loaded workbook copies the parts of the sheets the program left alone as they were
// and writes the others anew: what reads back (through this loader and openpyxl) is what the
// model held, shared texts included, and every way of changing a sheet marks it changed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>

#include "platform/excel/application.h"
#include "platform/excel/names.h"
#include "platform/excel/range.h"
#include "platform/xlsx/package.h"
#include "platform/xlsx/parallel_deflate.h"
#include "platform/xlsx/workbook_loader.h"
#include "platform/xlsx/workbook_saver.h"
#include "platform/xlsx/xlsx_error.h"
#include "tests/platform/xlsx/workbook_snapshot.h"
#include "tests/platform/xlsx/xlsx_test_support.h"

namespace platform::xlsx {
namespace {

using excel::Variant;

// Three sheets sharing texts ("shared" is on every one), a formula, a merge and a validation.
std::shared_ptr<const std::string> ThreeSheets(excel::Application& app) {
  excel::Workbook& book = app.GetWorkbooks().Add();
  excel::Worksheet& first = *book.ActiveSheet();
  first.SetName("Первый");
  excel::Worksheet& second = book.GetWorksheets().Append("Second");
  excel::Worksheet& third = book.GetWorksheets().Append("Third");
  int n = 0;
  for (excel::Worksheet* sheet : {&first, &second, &third}) {
    ++n;
    sheet->Cells(1, 1).SetValue(Variant("shared"));
    sheet->Cells(1, 2).SetValue(Variant("only on " + sheet->Name()));
    sheet->Cells(2, 1).SetValue(Variant(n * 1.5));
    sheet->Cells(3, 1).SetValue(Variant("=A2*2"));
    sheet->GetRange("C1:D1").Merge();
    sheet->GetRange("E1").GetValidation().Add(3, "a;b");
  }
  book.GetNames().Add("Total", "=Second!$A$2");
  auto bytes = std::make_shared<const std::string>(SaveWorkbookToBytes(book, "three.xlsx"));
  app.GetWorkbooks().Close(book);
  return bytes;
}

std::string PartOf(const std::string& file_bytes, const std::string& part) {
  Package package(std::make_shared<const std::string>(file_bytes));
  return package.Read(part);
}

// Every way the program changes a sheet marks that sheet, and only that sheet, changed.
TEST(PartialSave, EveryMutationMarksItsSheetChanged) {
  excel::Application app;
  auto bytes = ThreeSheets(app);
  struct Case {
    const char* what;
    std::function<void(excel::Worksheet&)> change;
  };
  const Case cases[] = {
      {"value", [](excel::Worksheet& s) { s.Cells(9, 9).SetValue(Variant(1)); }},
      {"values block", [](excel::Worksheet& s) { s.Cells(1, 1).SetValues({{Variant("x")}}); }},
      {"formula", [](excel::Worksheet& s) { s.Cells(2, 2).SetValue(Variant("=A2+1")); }},
      {"clear contents", [](excel::Worksheet& s) { s.GetRange("A1").ClearContents(); }},
      {"clear formats", [](excel::Worksheet& s) { s.GetRange("A1").ClearFormats(); }},
      {"clear", [](excel::Worksheet& s) { s.GetRange("A1:B2").Clear(); }},
      {"row deletion", [](excel::Worksheet& s) { s.Rows(2).Delete(); }},
      {"border",
       [](excel::Worksheet& s) {
         s.GetRange("A1").BorderAround(excel::LineStyle::Continuous, excel::BorderWeight::Thin);
       }},
      {"autoformat", [](excel::Worksheet& s) { s.GetRange("A1:B3").AutoFormat(1); }},
      {"merge", [](excel::Worksheet& s) { s.GetRange("F5:G5").Merge(); }},
      {"validation", [](excel::Worksheet& s) { s.GetRange("F1").GetValidation().Add(3, "x;y"); }},
      {"validation deleted",
       [](excel::Worksheet& s) { s.GetRange("E1").GetValidation().Delete(); }},
      {"autofilter", [](excel::Worksheet& s) { s.GetRange("A1:B3").AutoFilter(); }},
      {"column width", [](excel::Worksheet& s) { s.SetColumnWidth(3, 12); }},
      {"selection",
       [](excel::Worksheet& s) {
         s.SetSelection(excel::Area{2, 2, 2, 2}, 2, 2);
       }},
      {"sort", [](excel::Worksheet& s) { s.GetRange("A1:B3").Sort(1); }},
      {"copy into it",
       [](excel::Worksheet& s) {
         s.Parent().GetWorksheets().Item(1).GetRange("A1:B2").Copy(s.GetRange("H1"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto book = LoadWorkbookFromBytes(bytes, "three.xlsx", app);
    auto& sheets = book->GetWorksheets();
    for (int i = 1; i <= sheets.Count(); ++i) EXPECT_FALSE(sheets.Item(i).ChangedSinceLoad());
    c.change(sheets.Item(2));
    EXPECT_TRUE(sheets.Item(2).ChangedSinceLoad());
    EXPECT_FALSE(sheets.Item(3).ChangedSinceLoad());
  }
  // What lives in the workbook part does not touch a sheet's part.
  auto book = LoadWorkbookFromBytes(bytes, "three.xlsx", app);
  book->GetNames().Add("Other", "=Third!$A$1");
  book->GetWorksheets().Item(2).SetName("Renamed");
  // Reading a sheet (what the workbench and the engine do all the time) changes nothing.
  excel::Worksheet& read = book->GetWorksheets().Item(3);
  (void)read.GetRange("A1").Value();
  (void)read.GetRange("A1").Text();
  (void)read.GetRange("A1").BorderLineStyle(excel::BorderIndex::EdgeRight);
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(book->GetWorksheets().Item(i).ChangedSinceLoad());
  // A sheet the program adds has never been loaded.
  EXPECT_TRUE(book->GetWorksheets().Append("New").ChangedSinceLoad());
}

// One sheet changed (a text all sheets share overwritten, new texts, a deleted row): the
// other parts are the loaded bytes, and both readers see the model's contents.
TEST(PartialSave, UntouchedSheetsAreCopiedAndEverythingReadsBack) {
  testing::TempFolder folder("partial-save");
  excel::Application app;
  auto bytes = ThreeSheets(app);
  auto book = LoadWorkbookFromBytes(bytes, "three.xlsx", app);
  excel::Worksheet& second = book->GetWorksheets().Item(2);
  second.Cells(1, 1).SetValue(Variant("changed"));
  second.Cells(4, 1).SetValue(Variant("новый текст"));
  second.Rows(2).Delete();
  book->GetNames().Add("Later", "=Third!$B$1");
  std::string path = folder.File("partial.xlsx");
  SaveWorkbook(*book, path);
  std::string saved = testing::ReadWhole(path);

  EXPECT_EQ(PartOf(saved, "xl/worksheets/sheet1.xml"), PartOf(*bytes, "xl/worksheets/sheet1.xml"));
  EXPECT_EQ(PartOf(saved, "xl/worksheets/sheet3.xml"), PartOf(*bytes, "xl/worksheets/sheet3.xml"));
  EXPECT_NE(PartOf(saved, "xl/worksheets/sheet2.xml"), PartOf(*bytes, "xl/worksheets/sheet2.xml"));

  auto reloaded = LoadWorkbookFromBytes(std::make_shared<const std::string>(saved), path, app);
  EXPECT_EQ(testing::Snapshot(*reloaded), testing::Snapshot(*book));

  int status = 0;
  std::string dump = testing::RunPython("openpyxl_dump.py", path, &status);
  ASSERT_EQ(status, 0) << dump;
  for (const char* line :
       {"cell Первый!A1 str 'shared'", "cell Первый!B1 str 'only on Первый'",
        "cell Second!A1 str 'changed'", "cell Second!A3 str 'новый текст'",
        "cell Third!A1 str 'shared'", "cell Third!B1 str 'only on Third'",
        "cell Third!A3 str '=A2*2'", "merged Third C1:D1", "name Later Third!$B$1 visible"}) {
    EXPECT_TRUE(testing::HasLine(dump, line)) << "missing: " << line << "\nin:\n" << dump;
  }
}

// Saving again and again with new texts on a changed sheet reuses the slots of the texts no
// copied sheet needs: the shared text table does not grow with every save.
TEST(PartialSave, RepeatedSavesDoNotPileUpDeadTexts) {
  excel::Application app;
  auto bytes = ThreeSheets(app);
  std::string unique_count;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    auto book = LoadWorkbookFromBytes(bytes, "three.xlsx", app);
    book->GetWorksheets().Item(2).Cells(1, 2).SetValue(Variant("round " + std::to_string(round)));
    bytes = std::make_shared<const std::string>(SaveWorkbookToBytes(*book, "three.xlsx"));
    std::smatch match;
    std::string table = PartOf(*bytes, "xl/sharedStrings.xml");
    ASSERT_TRUE(std::regex_search(table, match, std::regex("uniqueCount=\"([0-9]+)\"")));
    if (round > 0) {
      EXPECT_EQ(match[1].str(), unique_count);
    }
    unique_count = match[1].str();
    auto reloaded = LoadWorkbookFromBytes(bytes, "three.xlsx", app);
    EXPECT_EQ(testing::Snapshot(*reloaded), testing::Snapshot(*book));
  }
}

// The selected tab is in each sheet's part: moving the active sheet rewrites both.
TEST(PartialSave, ActiveSheetMoveRewritesTheTabs) {
  testing::TempFolder folder("partial-active");
  excel::Application app;
  auto bytes = ThreeSheets(app);
  auto book = LoadWorkbookFromBytes(bytes, "three.xlsx", app);
  book->GetWorksheets().Item(3).Activate();
  std::string path = folder.File("active.xlsx");
  SaveWorkbook(*book, path);
  std::string saved = testing::ReadWhole(path);
  EXPECT_EQ(PartOf(saved, "xl/worksheets/sheet2.xml"), PartOf(*bytes, "xl/worksheets/sheet2.xml"));
  EXPECT_EQ(PartOf(saved, "xl/worksheets/sheet1.xml").find("tabSelected"), std::string::npos);
  EXPECT_NE(PartOf(saved, "xl/worksheets/sheet3.xml").find("tabSelected=\"1\""), std::string::npos);
  int status = 0;
  std::string dump = testing::RunPython("openpyxl_dump.py", path, &status);
  ASSERT_EQ(status, 0) << dump;
  EXPECT_TRUE(testing::HasLine(dump, "active Third")) << dump;
}

// A save that fails while writing leaves the old file as it was.
TEST(PartialSave, FailedSaveLeavesTheOldFile) {
  testing::TempFolder folder("partial-fault");
  excel::Application app;
  auto bytes = ThreeSheets(app);
  std::string path = folder.File("book.xlsx");
  {
    std::ofstream out(path, std::ios::binary);
    out << *bytes;
  }
  excel::Workbook& book = LoadWorkbook(path, app);
  book.GetWorksheets().Item(1).Cells(1, 1).SetValue(Variant("lost"));
  FileFaults faults;
  faults.fail_write = [](size_t) { return true; };
  SaveOptions options;
  options.faults = &faults;
  EXPECT_THROW(SaveWorkbook(book, path, options), XlsxError);
  EXPECT_TRUE(testing::ReadWhole(path) == *bytes);
}

// A sheet whose markup passes the size at which parts are compressed in blocks on two threads
// while they are written: the file is a sound zip (Python's zipfile checks every CRC) and reads
// back cell for cell, texts that need escaping included; a compression or write failure midway
// through such a save (the first block, one in the middle, the last) leaves the old file.
TEST(PartialSave, LargePartsStreamedOnTwoThreadsReadBack) {
  testing::TempFolder folder("partial-large");
  excel::Application app;
  excel::Workbook& book = app.GetWorkbooks().Add();
  excel::CellStore& store = book.ActiveSheet()->Store();
  const std::string texts[] = {"строка", "a\x01b\rc", "_x0041_ <&> \"q\"", "  blanks  "};
  for (int row = 1; row <= 60000; ++row) {
    for (int column = 1; column <= 4; ++column) {
      store.Upsert(row, column).SetNumber(row * 10.0 + column + 0.25);
    }
    store.Upsert(row, 5).SetText(texts[row % 4] + std::to_string(row % 7000));
  }
  std::string path = folder.File("large.xlsx");
  SaveWorkbook(book, path);
  std::string first = testing::ReadWhole(path);
  ASSERT_GE(PartOf(first, "xl/worksheets/sheet1.xml").size(),
            kParallelDeflateBytes + 4 * kDeflateBlockBytes);
  std::string check =
      "/usr/bin/python3 -c 'import sys, zipfile; sys.exit(zipfile.ZipFile(sys.argv[1]).testzip() "
      "is not None)' " +
      path;
  EXPECT_EQ(std::system(check.c_str()), 0);
  auto reloaded = LoadWorkbookFromBytes(std::make_shared<const std::string>(first), path, app);
  EXPECT_EQ(testing::Snapshot(*reloaded), testing::Snapshot(book));

  store.Upsert(1, 1).SetText("changed");
  std::atomic<size_t> blocks = 0;
  DeflateFaults counting;
  counting.fail_block = [&](size_t) {  // called once a block
    ++blocks;
    return false;
  };
  SaveOptions counted;
  counted.deflate_faults = &counting;
  SaveWorkbookToBytes(book, path, counted);
  ASSERT_GT(blocks, 8u);
  for (size_t failing : {size_t{0}, size_t{5}, blocks.load() - 1}) {
    SCOPED_TRACE(failing);
    DeflateFaults deflate_faults;
    deflate_faults.fail_block = [failing](size_t block) { return block == failing; };
    SaveOptions options;
    options.deflate_faults = &deflate_faults;
    EXPECT_THROW(SaveWorkbook(book, path, options), XlsxError);
    EXPECT_TRUE(testing::ReadWhole(path) == first);
  }
  FileFaults faults;
  faults.fail_write = [](size_t written) { return written > 0; };
  SaveOptions options;
  options.faults = &faults;
  EXPECT_THROW(SaveWorkbook(book, path, options), XlsxError);
  EXPECT_TRUE(testing::ReadWhole(path) == first);
}

}  // namespace
}  // namespace platform::xlsx
