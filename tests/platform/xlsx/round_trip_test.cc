// Round trips of what the object model holds: a workbook built through the model is saved,
// read back by this loader and by openpyxl, and every feature arrives as it was set.
#include <gtest/gtest.h>

#include "platform/excel/application.h"
#include "platform/excel/range.h"
#include "platform/xlsx/package.h"
#include "platform/xlsx/workbook_loader.h"
#include "platform/xlsx/workbook_saver.h"
#include "platform/xlsx/xlsx_error.h"
#include "tests/platform/xlsx/workbook_snapshot.h"
#include "tests/platform/xlsx/xlsx_test_support.h"

namespace platform::xlsx {
namespace {

using excel::Variant;

// A workbook with one of everything the file must carry.
excel::Workbook& BuildReport(excel::Application& app) {
  excel::Workbook& book = app.GetWorkbooks().Add();
  excel::Worksheet& report = *book.ActiveSheet();
  // The Cyrillic sheet name is exercised in cell references, defined names, validations and the
  // openpyxl dump.
  report.SetName("Отчёт");
  report.Cells(1, 1).SetValue(Variant("Имя"));
  report.Cells(1, 2).SetValue(Variant("Сумма"));
  // Leading and trailing blanks and the line break must come back exactly. openpyxl shows them
  // unchanged.
  report.Cells(2, 1).SetValue(Variant("  blanks and a\nline break  "));
  report.Cells(7, 1).SetValue(Variant("a control character \x01 and a lone \r"));
  report.Cells(2, 2).SetValue(Variant(1234.5));
  // Text shaped like an escape must stay literal. openpyxl reads the same characters.
  report.Cells(3, 1).SetValue(Variant("_x0041_ stays literal"));
  report.Cells(3, 2).SetValue(Variant(-0.1));
  report.Cells(4, 1).SetValue(Variant(true));
  report.Cells(4, 2).SetValue(Variant(excel::DateSerial{41633.75}));  // 25.12.2013 18:00
  // openpyxl reports this error value as the string '#N/A'.
  report.Cells(5, 1).SetValue(Variant(excel::CellError::NA));
  // The leading "=" makes this a formula. The loader keeps its text without the "=".
  report.Cells(5, 2).SetValue(Variant("=SUM(B2:B3)"));
  report.Cells(6, 1).SetValue(Variant("'0123"));       // typed with an apostrophe: stays text
  report.Cells(6, 2).SetValue(Variant("25.12.2013"));  // typed: becomes a date
  report.GetRange("A10:C10").Merge();
  // The model's list separator ";" appears as "," in openpyxl's reading.
  report.GetRange("D1").GetValidation().Add(3, "a;b;c");
  book.GetNames().Add("Итого", "=Отчёт!$B$2:$B$3");
  // This validation's list is the defined name, not a literal list.
  report.GetRange("D2").GetValidation().Add(3, "=Итого");
  // The sheet prefix makes the name local to Отчёт. The false argument shows up as "hidden" in
  // openpyxl's dump.
  book.GetNames().Add("Отчёт!Local", "=Отчёт!$A$1", false);
  book.GetNames().Add("Rate", "=0.5");
  // A name that refers to another name. openpyxl reads the text Rate*2 unchanged.
  book.GetNames().Add("Twice", "=Rate*2");
  report.GetRange("A1:B6").AutoFilter();
  report.SetColumnWidth(2, 20.5);
  report.SetSelection(excel::Area{2, 2, 4, 3}, 3, 3);

  excel::Worksheet& config = book.GetWorksheets().Append("_Config_");
  config.Cells(2, 1).SetValue(Variant("Лум1"));
  // Column 54 is BB: 54 = 2 × 26 + 2, as the dump line 'cell _Config_!BB2' confirms.
  config.Cells(2, 54).SetValue(Variant("SELECT * FROM [Отчёт$]"));
  config.SetVisible(excel::SheetVisibility::VeryHidden);
  excel::Worksheet& hidden = book.GetWorksheets().Append("Hidden sheet");
  hidden.Cells(1, 1).SetValue(Variant(7));
  // One sheet is very hidden and one is hidden, so the two states are written differently.
  hidden.SetVisible(excel::SheetVisibility::Hidden);
  return book;
}

TEST(RoundTrip, ModelFeaturesComeBackThroughOurLoader) {
  testing::TempFolder folder("model-features");
  excel::Application app;
  excel::Workbook& book = BuildReport(app);
  std::string path = folder.File("report.xlsx");
  SaveWorkbook(book, path);
  // Saving records the path as the workbook's full name.
  EXPECT_EQ(book.FullName(), path);

  excel::Application other;
  excel::Workbook& loaded = LoadWorkbook(path, other);
  // FirstDifference returns an empty string when the snapshots agree. Otherwise it names the first
  // mismatch, which is more readable than comparing whole snapshots.
  EXPECT_EQ("", testing::FirstDifference(testing::Snapshot(book), testing::Snapshot(loaded)));
  const excel::Worksheet& report = loaded.GetWorksheets().Item("Отчёт");
  // The stored formula text has no leading "=".
  EXPECT_EQ(report.Store().Extra(5, 2)->formula, "SUM(B2:B3)");
  // The apostrophe marks the value as text and is not part of it.
  EXPECT_EQ(report.Store().Find(6, 1)->TextView(), "0123");
  EXPECT_EQ(report.Store().Find(6, 2)->Kind(), excel::VariantKind::Date);
  EXPECT_EQ(loaded.GetWorksheets().Item("_Config_").Visible(), excel::SheetVisibility::VeryHidden);

  // A formula the program wrote has no cached value: the file asks for recalculation.
  Package package(std::make_shared<const std::string>(testing::ReadWhole(path)));
  EXPECT_NE(package.Read("xl/workbook.xml").find("fullCalcOnLoad=\"1\""), std::string::npos);
}

TEST(RoundTrip, OpenpyxlReadsWhatWeWrote) {
  testing::TempFolder folder("openpyxl-reads");
  excel::Application app;
  excel::Workbook& book = BuildReport(app);
  std::string path = folder.File("report.xlsx");
  SaveWorkbook(book, path);
  int status = 0;
  std::string dump = testing::RunPython("openpyxl_dump.py", path, &status);
  ASSERT_EQ(status, 0) << dump;
  // Each line is looked up anywhere in the dump, so the order here does not matter.
  const char* expected[] = {
      "active Отчёт",
      "sheet Отчёт visible",
      "cell Отчёт!A1 str 'Имя'",
      "cell Отчёт!A2 str '  blanks and a\\nline break  '",
      "cell Отчёт!B2 float 1234.5",
      "cell Отчёт!A3 str '_x0041_ stays literal'",
      "cell Отчёт!B3 float -0.1",
      "cell Отчёт!A4 bool True",
      "cell Отчёт!B4 datetime '2013-12-25T18:00:00'",
      "cell Отчёт!A5 str '#N/A'",
      "cell Отчёт!B5 str '=SUM(B2:B3)'",
      "cell Отчёт!A6 str '0123'",
      "cell Отчёт!B6 datetime '2013-12-25T00:00:00'",
      "merged Отчёт A10:C10",
      "validation Отчёт list D1 \"a,b,c\"",
      "validation Отчёт list D2 Итого",
      "autofilter Отчёт A1:B6",
      "width Отчёт B 20.5",
      "sheet _Config_ veryHidden",
      "cell _Config_!A2 str 'Лум1'",
      "cell _Config_!BB2 str 'SELECT * FROM [Отчёт$]'",
      "sheet Hidden sheet hidden",
      "cell Hidden sheet!A1 int 7",
      "name Итого Отчёт!$B$2:$B$3 visible",
      "name Rate 0.5 visible",
      "name Twice Rate*2 visible",
      "name Отчёт!Local Отчёт!$A$1 hidden",
  };
  for (const char* line : expected) {
    // A failure names the missing line and prints the whole dump.
    EXPECT_TRUE(testing::HasLine(dump, line)) << "missing: " << line << "\nin:\n" << dump;
  }
}

// No text from any source makes the saved file malformed: bytes that are not UTF-8 (an ODBC
// driver's legacy single-byte text) read back as U+FFFD, characters XML cannot carry come back
// as themselves from cells and are dropped from names, and both this loader and openpyxl read
// the file.
TEST(RoundTrip, NoTextMakesTheFileMalformed) {
  // Each case has one written text and its expected reads: from a cell and from a name's string
  // constant.
  struct Case {
    const char* name;
    std::string written;
    std::string cell_read_back;
    std::string name_read_back;  // in a name's constant, where the format has no escapes
  };
  const std::string fffd = "\xEF\xBF\xBD";
  // Each byte that is not valid UTF-8 becomes one U+FFFD. For example, \xFF\xFE A \xE9 t \xE9
  // gives two, then A, one, t, one. The three bytes of the encoded surrogate give three. Cells
  // keep controls, NUL and noncharacters, while names keep only \r of them. The length 6 is given
  // because the text holds a NUL, where the string constructor would otherwise stop.
  const Case cases[] = {
      {"legacy single-byte text",
       "\xFF\xFE"
       "A\xE9t\xE9",
       fffd + fffd + "A" + fffd + "t" + fffd, fffd + fffd + "A" + fffd + "t" + fffd},
      {"sequence cut off at the end", "ab\xD0", "ab" + fffd, "ab" + fffd},
      {"encoded surrogate",
       "\xED\xA0\x81"
       "8",
       fffd + fffd + fffd + "8", fffd + fffd + fffd + "8"},
      {"overlong slash", "\xC0\xAF", fffd + fffd, fffd + fffd},
      {"controls and NUL", std::string("a\x01\x1F\x00\rb", 6), std::string("a\x01\x1F\x00\rb", 6),
       "a\rb"},
      {"noncharacters", "x\xEF\xBF\xBE\xEF\xBF\xBFy", "x\xEF\xBF\xBE\xEF\xBF\xBFy", "xy"},
      {"escape lookalikes", "_x0041_ _xD801_ _xD801__xDC37_ _x",
       "_x0041_ _xD801_ _xD801__xDC37_ _x", "_x0041_ _xD801_ _xD801__xDC37_ _x"},
      {"valid text beside", "Тула 𐐷 \xE2\x82\xAC", "Тула 𐐷 \xE2\x82\xAC", "Тула 𐐷 \xE2\x82\xAC"},
  };
  testing::TempFolder folder("malformed-texts");
  excel::Application app;
  excel::Workbook& book = app.GetWorkbooks().Add();
  excel::Worksheet& sheet = *book.ActiveSheet();
  sheet.SetName("Data");
  // Case n goes to row n and to the name Text<n>, so the reads below find each case by the same
  // counter.
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    sheet.Cells(row, 1).SetValue(Variant(c.written));
    // The text becomes a string constant of a defined name, such as ="ab" for the text ab.
    book.GetNames().Add("Text" + std::to_string(row), "=\"" + c.written + "\"");
  }
  std::string path = folder.File("texts.xlsx");
  SaveWorkbook(book, path);

  excel::Application other;
  excel::Workbook& loaded = LoadWorkbook(path, other);
  row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++row;
    EXPECT_EQ(loaded.ActiveSheet()->Cells(row, 1).Value(), Variant(c.cell_read_back));
    EXPECT_EQ(loaded.GetNames().Item("Text" + std::to_string(row)).RefersTo(),
              "=\"" + c.name_read_back + "\"");
  }
  int status = 0;
  std::string dump = testing::RunPython("openpyxl_dump.py", path, &status);
  EXPECT_EQ(status, 0) << dump;
  // Row 8 is the last case, the valid text with a four-byte character, which openpyxl must read
  // whole.
  EXPECT_TRUE(testing::HasLine(dump, "cell Data!A8 str 'Тула 𐐷 €'")) << dump;
}

// The workbook is written by openpyxl_write.py and read by this loader. It is then saved again and
// the result read by openpyxl.
TEST(RoundTrip, OpenpyxlWrittenWorkbookLoads) {
  testing::TempFolder folder("openpyxl-writes");
  std::string path = folder.File("written.xlsx");
  int status = 0;
  std::string out = testing::RunPython("openpyxl_write.py", path, &status);
  ASSERT_EQ(status, 0) << out;
  excel::Application app;
  excel::Workbook& book = LoadWorkbook(path, app);
  excel::Worksheet& data = book.GetWorksheets().Item("Данные");
  EXPECT_EQ(data.Cells(1, 1).Value(), Variant("Имя"));
  EXPECT_EQ(data.Cells(1, 2).Value(), Variant(42));
  EXPECT_EQ(data.Cells(1, 3).Value(), Variant(-0.125));
  EXPECT_EQ(data.Cells(1, 4).Value(), Variant(true));
  ASSERT_TRUE(data.Cells(1, 5).Value().IsDate());
  // 18.5 / 24 of a day is 18:30 on serial day 41633. A tolerance of 1e-9 day allows for
  // floating-point rounding.
  EXPECT_NEAR(data.Cells(1, 5).Value().AsDate().serial, 41633 + 18.5 / 24, 1e-9);
  EXPECT_EQ(data.Cells(1, 6).Value(), Variant(excel::DateSerial{excel::SerialFromYmd(1999, 1, 2)}));
  // Formula() gives the text with its "=", unlike the stored formula in CellExtra.
  EXPECT_EQ(data.Cells(1, 7).Formula(), "=B1*2");
  EXPECT_EQ(data.Cells(2, 1).Value(), Variant(" leading and trailing "));
  ASSERT_EQ(data.MergedAreas().size(), 1u);
  EXPECT_EQ(data.MergedAreas()[0], (excel::Area{4, 1, 5, 3}));
  ASSERT_EQ(data.Validations().size(), 1u);
  EXPECT_EQ(data.Validations()[0].formula1, "red;green;blue");
  EXPECT_EQ(data.Validations()[0].area, (excel::Area{6, 2, 8, 2}));
  EXPECT_EQ(data.AutoFilterArea(), (excel::Area{1, 1, 2, 7}));
  EXPECT_DOUBLE_EQ(data.ColumnWidths().at(2), 25.5);
  EXPECT_EQ(book.GetWorksheets().Item("Hidden").Visible(), excel::SheetVisibility::Hidden);
  EXPECT_EQ(book.GetWorksheets().Item("_Config_").Visible(), excel::SheetVisibility::VeryHidden);
  EXPECT_EQ(book.GetWorksheets().Item("_Config_").Cells(3, 2).Value(), Variant("stored"));
  EXPECT_EQ(book.GetNames().Item("Total").RefersTo(), "='Данные'!$B$1:$C$1");
  EXPECT_EQ(book.GetNames().Item("Rate").RefersTo(), "=0.5");

  // The empty text cell is empty here, and stays empty for openpyxl after a round trip.
  EXPECT_EQ(data.Cells(2, 2).Value(), Variant());
  // After the save, openpyxl must still read the blanks of A2 and must list no B2 cell.
  std::string saved = folder.File("saved.xlsx");
  SaveWorkbook(book, saved);
  std::string dump = testing::RunPython("openpyxl_dump.py", saved, &status);
  ASSERT_EQ(status, 0) << dump;
  EXPECT_TRUE(testing::HasLine(dump, "cell Данные!A2 str ' leading and trailing '")) << dump;
  EXPECT_EQ(dump.find("cell Данные!B2 "), std::string::npos) << dump;
}

// A workbook saved by LibreOffice: every name carries attributes of LibreOffice's own
// (function="false" vbProcedure="false") and names sheets that read as cells unquoted
// (Q1!$B$2:$C$3). Every name is loaded and found, and written back with its attributes.
TEST(RoundTrip, LibreOfficeNamesAreKeptAndFound) {
  // Each title reads like a cell reference when unquoted.
  const char* titles[] = {"Q1", "Jan24", "FY2024", "R1C1", "Out2"};
  excel::Application app;
  excel::Workbook& book =
      LoadWorkbook(std::string(LUMORA_FIXTURES_DIR) + "/libreoffice/cell_like_sheets.xlsx", app);
  // 11 names: PlainData, five TotalN and five sheet-local Here names.
  EXPECT_EQ(book.GetNames().Count(), 11);
  EXPECT_EQ(book.GetNames().Item("PlainData").RefersToRange().Address(), "$A$1:$B$2");
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(titles[i]);
    excel::Range total = book.GetNames().Item("Total" + std::to_string(i)).RefersToRange();
    EXPECT_EQ(total.GetWorksheet().Name(), titles[i]);
    EXPECT_EQ(total.Address(), "$B$2:$C$3");
    // Find returns null for a missing name. A sheet-local name is looked up as Sheet!Here.
    excel::Name* here = book.GetNames().Find(std::string(titles[i]) + "!Here");
    ASSERT_NE(here, nullptr);
    // The Here name on sheet i points at a cell holding 10 + i.
    EXPECT_EQ(here->RefersToRange().Cells(1, 1).Value(), Variant(10 + i));
  }

  testing::TempFolder folder("libreoffice-names");
  std::string path = folder.File("resaved.xlsx");
  SaveWorkbook(book, path);
  Package package(std::make_shared<const std::string>(testing::ReadWhole(path)));
  std::string workbook_part = package.Read("xl/workbook.xml");
  const std::string attributes = "function=\"false\" vbProcedure=\"false\"";
  size_t kept = 0;
  // Searching again from at + 1 counts each occurrence once and always moves forward.
  for (size_t at = workbook_part.find(attributes); at != std::string::npos;
       at = workbook_part.find(attributes, at + 1)) {
    ++kept;
  }
  // There is one attribute pair per name, so 11 occurrences mean none were dropped.
  EXPECT_EQ(kept, 11u) << workbook_part;
  excel::Application other;
  EXPECT_EQ(testing::Snapshot(book), testing::Snapshot(LoadWorkbook(path, other)));
  int status = 0;
  std::string dump = testing::RunPython("openpyxl_dump.py", path, &status);
  ASSERT_EQ(status, 0) << dump;
  // openpyxl reads the sheet name Q1 in the reference unquoted, as it was written.
  EXPECT_TRUE(testing::HasLine(dump, "name Total0 Q1!$B$2:$C$3 visible")) << dump;
}

}  // namespace
}  // namespace platform::xlsx
