// Formatting the object model sets (borders, the 18 autoformats, number formats) is saved as
// real cell formats: openpyxl reads back, cell by cell, exactly the look the model holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "platform/excel/application.h"
#include "platform/excel/range.h"
#include "platform/xlsx/styles.h"
#include "platform/xlsx/workbook_loader.h"
#include "platform/xlsx/workbook_saver.h"
#include "tests/platform/xlsx/xlsx_test_support.h"

namespace platform::xlsx {
namespace {

using excel::Variant;

std::string Argb(const std::optional<uint32_t>& rgb) {
  if (!rgb) return "-";
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "FF%06X", *rgb);
  return buffer;
}

// openpyxl's names of the border styles the writer uses.
std::string Edge(const std::optional<excel::BorderLine>& line) {
  // A missing edge and an edge whose style is None both print as "None", so a cell without borders
  // gives the same text whichever way the model stores it.
  if (!line || line->style == excel::LineStyle::None) return "None";
  using excel::BorderWeight;
  using excel::LineStyle;
  switch (line->style) {
    case LineStyle::Double:
      return "double";
    case LineStyle::Dot:
      // A dotted line of Hairline weight is named "hair"; a dotted line of any other weight is
      // named "dotted".
      return line->weight == BorderWeight::Hairline ? "hair" : "dotted";
    case LineStyle::Dash:
      // Medium or Thick dashes are named "mediumDashed"; dashes of any other weight are named
      // "dashed".
      return line->weight == BorderWeight::Medium || line->weight == BorderWeight::Thick
                 ? "mediumDashed"
                 : "dashed";
    // For Continuous and every style not listed above, the weight alone picks the name, and any
    // weight not listed falls to "thin".
    default:
      switch (line->weight) {
        case BorderWeight::Hairline:
          return "hair";
        case BorderWeight::Medium:
          return "medium";
        case BorderWeight::Thick:
          return "thick";
        default:
          return "thin";
      }
  }
}

// The line openpyxl_dump.py prints for a cell of this style, or "" when it prints none.
std::string ExpectedStyleLine(const std::string& ref, const excel::CellStyle& style) {
  std::string bold = style.bold.value_or(false) ? "bold" : "-";
  std::string edges =
      Edge(style.left) + "," + Edge(style.right) + "," + Edge(style.top) + "," + Edge(style.bottom);
  std::string format = style.number_format.value_or("General");
  // A cell that is not bold, has no fill or font colour, has no edges and has the General format
  // gets no line from the dump, so the caller must find no style line for it.
  if (bold == "-" && !style.fill_rgb && !style.font_rgb && edges == "None,None,None,None" &&
      format == "General") {
    return "";
  }
  // Example: a bold cell with fill 0x00FF00, no font colour, only a thin bottom edge and format
  // "0.00" in B2 gives "style Форматы!B2 bold FF00FF00 - None,None,None,thin 0.00".
  return "style " + ref + " " + bold + " " + Argb(style.fill_rgb) + " " + Argb(style.font_rgb) +
         " " + edges + " " + format;
}

TEST(Formatting, AutoformatsAndBordersReachTheFile) {
  excel::Application app;
  excel::Workbook& book = app.GetWorkbooks().Add();
  excel::Worksheet& sheet = *book.ActiveSheet();
  sheet.SetName("Форматы");
  // One 4x4 block per autoformat: a header row, three rows of numbers, a text column.
  for (int format = 1; format <= 18; ++format) {
    // Blocks start six rows apart (format 1 at row 1, format 18 at row 103), so each four-row
    // block is followed by two empty rows.
    int top = (format - 1) * 6 + 1;
    sheet.Cells(top, 1).SetValue(Variant("Name"));
    sheet.Cells(top, 2).SetValue(Variant("Q1"));
    sheet.Cells(top, 3).SetValue(Variant("Q2"));
    sheet.Cells(top, 4).SetValue(Variant("Total"));
    for (int r = 1; r <= 3; ++r) {
      sheet.Cells(top + r, 1).SetValue(Variant("Row " + std::to_string(r)));
      // The number depends on row and column, so cells differ: row 1, column 2 holds 1*1000.5+2 =
      // 1002.5.
      for (int c = 2; c <= 4; ++c) sheet.Cells(top + r, c).SetValue(Variant(r * 1000.5 + c));
    }
    sheet.GetRange(excel::Area{top, 1, top + 3, 4}).AutoFormat(format);
  }
  // The table grid: inner lines and a frame.
  excel::Range grid = sheet.GetRange("G1:I4");
  grid.Cells(1, 1).SetValue(Variant(1));
  grid.SetBorderLineStyle(excel::BorderIndex::InsideHorizontal, excel::LineStyle::Continuous);
  grid.SetBorderLineStyle(excel::BorderIndex::InsideVertical, excel::LineStyle::Continuous);
  // The frame is drawn after the inner lines and gives the outer edges Medium weight, so those
  // edges print as "medium" and the inner ones as "thin".
  grid.BorderAround(excel::LineStyle::Continuous, excel::BorderWeight::Medium);
  // Edge ignores the weight of a Double line, so K1 and K2 expect "double" on every framed side.
  sheet.GetRange("K1:K2").BorderAround(excel::LineStyle::Double, excel::BorderWeight::Thick);

  testing::TempFolder folder("formatting");
  std::string path = folder.File("formats.xlsx");
  SaveWorkbook(book, path);
  int status = 0;
  std::string dump = testing::RunPython("openpyxl_dump.py", path, &status);
  ASSERT_EQ(status, 0) << dump;

  int styled = 0;
  // Every stored cell inside the sheet's bounds is checked, including unstyled cells, so a style
  // that leaked onto a plain cell also fails the test.
  sheet.Store().ForEachIn(*sheet.Store().Bounds(), [&](int row, const excel::Cell& cell) {
    std::string ref = "Форматы!";
    ref += excel::ColumnLetters(cell.Column()) + std::to_string(row);
    std::string line = ExpectedStyleLine(ref, book.Styles().Get(cell.Style()));
    if (line.empty()) {
      // The trailing space in the search keeps a line for A10 from counting as a line for A1.
      EXPECT_EQ(dump.find("style " + ref + " "), std::string::npos) << ref;
    } else {
      ++styled;
      EXPECT_TRUE(testing::HasLine(dump, line)) << "expected: " << line;
    }
  });
  // There are 18 blocks of 16 cells each, 288 in all; needing more than 144 styled cells shows
  // that the autoformats really styled most cells.
  EXPECT_GT(styled, 18 * 8);

  // Our own loader reads the formats back as the cells' base formats, numbers intact.
  excel::Application other;
  excel::Workbook& loaded = LoadWorkbook(path, other);
  // B2 is 1002.5 in the first block; the formats must not change the number the loader reads back.
  EXPECT_EQ(loaded.GetWorksheets().Item(1).Cells(2, 2).Value(), sheet.Cells(2, 2).Value());
}

TEST(Formatting, DateFormatsAreRecognised) {
  struct Case {
    const char* code;
    bool date;
  };
  const Case cases[] = {
      {"yyyy-mm-dd", true},   {"dd.mm.yyyy hh:mm", true},
      {"[h]:mm:ss", true},    {"[$-409]mmmm d, yyyy", true},
      {"h AM/PM", true},      {"General", false},
      {"0.00", false},        {"#,##0 \"дней\"", false},
      {"\"Date:\" 0", false}, {"[Red]0.00;[Blue]-0.00", false},
      {"0\\d", false},        {"_(* #,##0_)", false},
      {"@", false},           {"0.00E+00", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Quoted text ("дней", "Date:"), an escaped letter (0\d), colour tags and the text format @
    // must not count as dates, while an elapsed [h], a locale tag followed by mmmm, and AM/PM
    // must.
    EXPECT_EQ(IsDateFormatCode(c.code), c.date);
  }
  for (int id = 0; id < 60; ++id) {
    SCOPED_TRACE(id);
    // Only the built-in ids 14 to 22 and 45 to 47 are date or time formats; every other id below
    // 60 is not.
    EXPECT_EQ(IsDateFormatId(id), (id >= 14 && id <= 22) || (id >= 45 && id <= 47));
  }
}

}  // namespace
}  // namespace platform::xlsx
