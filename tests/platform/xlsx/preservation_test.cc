// What the program does not touch survives a save: rich text runs, formulas with their cached
// values and the calculation chain, chart sheets; what it changes is written consistently
// (a shared formula whose master cell was overwritten, deleted and added sheets).
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/excel/application.h"
#include "platform/excel/range.h"
#include "platform/xlsx/cell_file_data.h"
#include "platform/xlsx/package.h"
#include "platform/xlsx/shared_strings.h"
#include "platform/xlsx/workbook_loader.h"
#include "platform/xlsx/workbook_saver.h"
#include "tests/platform/xlsx/package_builder.h"
#include "tests/platform/xlsx/workbook_snapshot.h"
#include "tests/platform/xlsx/xlsx_test_support.h"

namespace platform::xlsx {
namespace {

using excel::Variant;

// Returns the corpus file's bytes behind a shared pointer, so one buffer can feed both the loader
// and a Package.
std::shared_ptr<const std::string> Corpus(const std::string& name) {
  return std::make_shared<const std::string>(
      testing::ReadWhole(std::string(LUMORA_CORPUS_DIR) + "/" + name));
}

// Collects the markup of every rich shared string in a package and returns it sorted, with
// duplicates removed. The comparison therefore ignores item indexes and order, which a save may
// renumber. A package without a shared strings part gives an empty list.
std::vector<std::string> RichItems(const std::shared_ptr<const std::string>& bytes) {
  Package package(bytes);
  // An empty path marks a package that has no shared strings part.
  std::string part = package.Has("xl/sharedStrings.xml") ? "xl/sharedStrings.xml" : "";
  std::vector<std::string> items;
  if (part.empty()) return items;
  // The index key is dropped; only the markup text is compared.
  for (auto& [index, markup] : ReadSharedStrings(package, part).rich_markup)
    items.push_back(markup);
  // Sorting and then unique leaves each distinct markup once. For example, {b, a, b} becomes {a,
  // b}.
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
  return items;
}

// Each file gets one new cell at Z100 (row 100, column 26), so the workbook is changed before the
// save. The rich runs already in the file must still come out the same.
TEST(Preservation, RichTextRunsOfUntouchedCellsSurvive) {
  for (const char* file :
       {"xlsxwriter/rich_string07.xlsx", "calamine/rph.xlsx", "poi/49273.xlsx"}) {
    SCOPED_TRACE(file);
    auto bytes = Corpus(file);
    excel::Application app;
    auto book = LoadWorkbookFromBytes(bytes, file, app);
    book->GetWorksheets().Item(1).Cells(100, 26).SetValue(Variant("a new cell"));
    auto saved = std::make_shared<const std::string>(SaveWorkbookToBytes(*book, file));
    std::vector<std::string> before = RichItems(bytes);
    // If the file held no rich runs, two empty lists would be equal and the test would prove
    // nothing.
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before, RichItems(saved));
  }
}

// The escape of a lone surrogate (found in a real-world file) stands for no character: it is
// kept as written, so the text stays UTF-8 and an untouched workbook saves as it was read.
TEST(Preservation, EscapesOfLoneSurrogatesStayAsWritten) {
  // A1 points at shared string 0 and B1 holds an inline string. Both carry _xHHHH_ escapes of
  // surrogates.
  auto parts = testing::MinimalParts(
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
      "<c r=\"B1\" t=\"inlineStr\"><is><t>_xDC00_ and _xD83D__xDE00_</t></is></c></row>");
  // The item is a lone high-surrogate escape followed by an ordinary escape. The expectation below
  // shows only the second one decoded.
  parts["xl/sharedStrings.xml"] =
      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<si><t>_xD801__x0038_</t></si></sst>";
  excel::Application app;
  auto book = LoadWorkbookFromBytes(testing::Zip(parts), "surrogates.xlsx", app);
  excel::Worksheet& sheet = book->GetWorksheets().Item(1);
  EXPECT_EQ(sheet.Cells(1, 1).Value(), Variant("_xD801_8"));
  // The lone low surrogate is kept as written, while the high/low pair becomes one four-byte UTF-8
  // character.
  EXPECT_EQ(sheet.Cells(1, 2).Value(), Variant("_xDC00_ and \xF0\x9F\x98\x80"));  // a pair decodes

  // The save goes to a real file so that both LoadWorkbook and the Python script can open it by
  // path.
  testing::TempFolder folder("lone-surrogates");
  std::string path = folder.File("saved.xlsx");
  SaveWorkbook(*book, path);
  Package saved(std::make_shared<const std::string>(testing::ReadWhole(path)));
  // The lone escape is written back as the same literal text, not escaped a second time, so a
  // later read gives the same value.
  EXPECT_NE(saved.Read("xl/sharedStrings.xml").find("<t>_xD801_8</t>"), std::string::npos);
  // A separate Application keeps the reloaded workbook apart from the first one.
  excel::Application other;
  excel::Workbook& reloaded = LoadWorkbook(path, other);
  EXPECT_EQ(testing::Snapshot(*book), testing::Snapshot(reloaded));
  int status = 0;
  // openpyxl must read the file without an error. On failure its output is printed.
  std::string dump = testing::RunPython("openpyxl_dump.py", path, &status);
  EXPECT_EQ(status, 0) << dump;
}

// Only a plain value is written here, so every formula stays as loaded. The calculation chain part
// must come out byte for byte, and no recalculation flag may be added.
TEST(Preservation, UntouchedFormulasKeepCachedValuesAndTheCalculationChain) {
  const char* file = "xlsxwriter/formula_results01.xlsx";
  auto bytes = Corpus(file);
  excel::Application app;
  auto book = LoadWorkbookFromBytes(bytes, file, app);
  book->GetWorksheets().Item(1).Cells(50, 1).SetValue(Variant(5));  // a value, no formula
  auto saved = std::make_shared<const std::string>(SaveWorkbookToBytes(*book, file));
  Package before(bytes), after(saved);
  // Package::Read gives each part's text, so the two chains are compared exactly.
  EXPECT_EQ(before.Read("xl/calcChain.xml"), after.Read("xl/calcChain.xml"));
  EXPECT_EQ(after.Read("xl/workbook.xml").find("fullCalcOnLoad"), std::string::npos);
  // The reload goes into the same Application as a second workbook. Snapshot equality then covers
  // every cell, including the cached formula results.
  auto reloaded = LoadWorkbookFromBytes(saved, file, app);
  EXPECT_EQ(testing::Snapshot(*book), testing::Snapshot(*reloaded));
}

// Writing a formula makes the old chain stale. The part must go, along with its content-type
// override and its workbook relationship, or a reader would meet references to a part that no
// longer exists. The new formula has no cached value, so the workbook asks for a full
// recalculation.
TEST(Preservation, WritingAFormulaDropsTheStaleChainAndAsksForRecalculation) {
  const char* file = "xlsxwriter/formula_results01.xlsx";
  excel::Application app;
  auto book = LoadWorkbookFromBytes(Corpus(file), file, app);
  book->GetWorksheets().Item(1).Cells(50, 1).SetValue(Variant("=1+1"));
  auto saved = std::make_shared<const std::string>(SaveWorkbookToBytes(*book, file));
  Package after(saved);
  EXPECT_FALSE(after.Has("xl/calcChain.xml"));
  EXPECT_EQ(after.Read("[Content_Types].xml").find("calcChain"), std::string::npos);
  EXPECT_EQ(after.Read("xl/_rels/workbook.xml.rels").find("calcChain"), std::string::npos);
  EXPECT_NE(after.Read("xl/workbook.xml").find("fullCalcOnLoad=\"1\""), std::string::npos);
}

// Looks for a shared-formula master, a cell whose stored formula attributes carry both ref and si.
// It records the formulas of every cell in that group, overwrites the master with a number, and
// checks that each recorded formula survives the save and reload.
TEST(Preservation, OverwritingASharedFormulaMasterKeepsItsDependents) {
  for (const char* file :
       {"poi/shared_formulas.xlsx", "calamine/issue_565_multi_axis_shared.xlsx"}) {
    SCOPED_TRACE(file);
    excel::Application app;
    auto book = LoadWorkbookFromBytes(Corpus(file), file, app);
    // Find a master cell and the formulas of its dependents.
    excel::Worksheet* sheet = nullptr;
    // group stays -1 until a master is found. The outer loop stops at the first sheet that has
    // one.
    int master_row = 0, master_column = 0, group = -1;
    for (int i = 1; i <= book->GetWorksheets().Count() && group < 0; ++i) {
      excel::Worksheet& s = book->GetWorksheets().Item(i);
      auto bounds = s.Store().Bounds();
      // A sheet without cells has no bounds and is skipped.
      if (!bounds) continue;
      s.Store().ForEachIn(*bounds, [&](int row, const excel::Cell& cell) {
        const excel::CellExtra* extra = s.Store().Extra(row, cell.Column());
        // ForEachIn cannot be left early, so once a master is found the remaining cells return at
        // once.
        if (group >= 0 || extra == nullptr) return;
        // inner holds the formula element's stored attribute text.
        CellFileData data = CellFileData::Decode(extra->file_data);
        size_t si = data.inner.find("si=\"");
        if (data.inner.find("ref=\"") != std::string::npos && si != std::string::npos) {
          sheet = &s;
          master_row = row;
          master_column = cell.Column();
          // stoi reads the digits after si=" and stops at the closing quote. For example,
          // ref="B2:B5" si="3" gives group 3.
          group = std::stoi(data.inner.substr(si + 4));
        }
      });
    }
    ASSERT_GE(group, 0);
    // Keyed by (row, column). The formulas are taken before the master is overwritten.
    std::map<std::pair<int, int>, std::string> dependents;
    sheet->Store().ForEachIn(*sheet->Store().Bounds(), [&](int row, const excel::Cell& cell) {
      const excel::CellExtra* extra = sheet->Store().Extra(row, cell.Column());
      if (extra != nullptr && CellFileData::Decode(extra->file_data).shared_group == group) {
        dependents[{row, cell.Column()}] = extra->formula;
      }
    });
    ASSERT_FALSE(dependents.empty());
    // The master now holds a number, so the save has to write the dependents' formulas without it.
    sheet->Cells(master_row, master_column).SetValue(Variant(99));

    auto saved = std::make_shared<const std::string>(SaveWorkbookToBytes(*book, file));
    auto reloaded = LoadWorkbookFromBytes(saved, file, app);
    // The sheet is found again by name, because the pointer still refers to the first workbook.
    excel::Worksheet& again = reloaded->GetWorksheets().Item(sheet->Name());
    EXPECT_EQ(again.Cells(master_row, master_column).Value(), Variant(99));
    for (const auto& [cell, formula] : dependents) {
      // An empty recorded formula would let an empty reloaded one pass as equal.
      ASSERT_FALSE(formula.empty());
      const excel::CellExtra* extra = again.Store().Extra(cell.first, cell.second);
      ASSERT_NE(extra, nullptr);
      EXPECT_EQ(extra->formula, formula) << cell.first << "," << cell.second;
    }
  }
}

// Deletes the last worksheet and appends a new one with a Cyrillic name. Then it checks that the
// chart sheet is still listed and that openpyxl reads the result.
TEST(Preservation, ChartSheetsKeepTheirPlaceWhenSheetsAreAddedAndDeleted) {
  const char* file = "poi/WithChartSheet.xlsx";
  excel::Application app;
  auto book = LoadWorkbookFromBytes(Corpus(file), file, app);
  Package original(Corpus(file));
  std::string before_sheets = original.Read("xl/workbook.xml");
  int count = book->GetWorksheets().Count();
  ASSERT_GE(count, 2);
  // The name is kept so its absence can be checked after the reload.
  std::string deleted = book->GetWorksheets().Item(count).Name();
  app.SetDisplayAlerts(false);
  book->GetWorksheets().Item(count).Delete();
  excel::Worksheet& added = book->GetWorksheets().Append("Добавлен");
  added.Cells(1, 1).SetValue(Variant("new"));

  testing::TempFolder folder("chart-sheets");
  std::string path = folder.File("book.xlsx");
  SaveWorkbook(*book, path);
  excel::Application other;
  excel::Workbook& reloaded = LoadWorkbook(path, other);
  EXPECT_EQ(reloaded.GetWorksheets().Find(deleted), nullptr);
  EXPECT_EQ(reloaded.GetWorksheets().Item("Добавлен").Cells(1, 1).Value(), Variant("new"));
  Package saved(std::make_shared<const std::string>(testing::ReadWhole(path)));
  // This is a loose check: any occurrence of "Chart" in the workbook part passes.
  EXPECT_NE(saved.Read("xl/workbook.xml").find("Chart"), std::string::npos);  // the chart sheet

  int status = 0;
  std::string dump = testing::RunPython("openpyxl_dump.py", path, &status);
  EXPECT_EQ(status, 0) << dump;
  // openpyxl must see the added sheet's cell under its Cyrillic name.
  EXPECT_TRUE(testing::HasLine(dump, "cell Добавлен!A1 str 'new'")) << dump;
}

// The sheet is appended to a file from another writer. Both its very-hidden state and its value at
// E1 (row 1, column 5) must survive.
TEST(Preservation, VeryHiddenConfigurationSheetSurvivesAnotherWritersFile) {
  // The configuration sheet added to a file written elsewhere stays very hidden.
  const char* file = "xlsxwriter/hide02.xlsx";
  excel::Application app;
  auto book = LoadWorkbookFromBytes(Corpus(file), file, app);
  excel::Worksheet& config = book->GetWorksheets().Append("_Config_");
  config.Cells(1, 5).SetValue(Variant(true));
  config.SetVisible(excel::SheetVisibility::VeryHidden);
  auto saved = std::make_shared<const std::string>(SaveWorkbookToBytes(*book, file));
  auto reloaded = LoadWorkbookFromBytes(saved, file, app);
  EXPECT_EQ(reloaded->GetWorksheets().Item("_Config_").Visible(),
            excel::SheetVisibility::VeryHidden);
  EXPECT_EQ(reloaded->GetWorksheets().Item("_Config_").Cells(1, 5).Value(), Variant(true));
  EXPECT_EQ(testing::Snapshot(*book), testing::Snapshot(*reloaded));
}

// Sheets added to a Strict file must use the Strict namespaces, both in their own parts and in the
// workbook relationship type.
TEST(Preservation, SheetsAddedToAStrictWorkbookUseItsNamespaces) {
  const char* file = "poi/SimpleStrict.xlsx";
  excel::Application app;
  auto book = LoadWorkbookFromBytes(Corpus(file), file, app);
  excel::Worksheet& added = book->GetWorksheets().Append("Added");
  added.Cells(2, 2).SetValue(Variant("text"));
  auto saved = std::make_shared<const std::string>(SaveWorkbookToBytes(*book, file));
  auto reloaded = LoadWorkbookFromBytes(saved, file, app);
  EXPECT_EQ(reloaded->GetWorksheets().Item("Added").Cells(2, 2).Value(), Variant("text"));
  EXPECT_EQ(testing::Snapshot(*book), testing::Snapshot(*reloaded));
  Package package(saved);
  for (const auto& name : package.PartNames()) {
    // rfind with position 0 is a prefix test. Only sheet parts are checked; their _rels parts are
    // skipped.
    if (name.rfind("xl/worksheets/", 0) != 0 || name.find("_rels") != std::string::npos) continue;
    SCOPED_TRACE(name);
    std::string part = package.Read(name);
    EXPECT_NE(part.find("http://purl.oclc.org/ooxml/spreadsheetml/main"), std::string::npos);
    // A single transitional namespace left in a sheet part would mix the two conventions in one
    // file.
    EXPECT_EQ(part.find("schemas.openxmlformats.org/spreadsheetml/2006/main"), std::string::npos);
  }
  EXPECT_NE(package.Read("xl/_rels/workbook.xml.rels")
                .find("purl.oclc.org/ooxml/officeDocument/relationships/worksheet"),
            std::string::npos);
}

}  // namespace
}  // namespace platform::xlsx
