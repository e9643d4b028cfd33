// How a loaded file's cell formats look (font, fill, borders, alignment, number format) and
// the row heights a sheet's file records, read from a workbook openpyxl wrote.
#include "platform/xlsx/cell_look.h"

#include <gtest/gtest.h>

#include "platform/excel/application.h"
#include "platform/xlsx/file_state.h"
#include "platform/xlsx/sheet_layout.h"
#include "platform/xlsx/workbook_loader.h"
#include "tests/platform/xlsx/xlsx_test_support.h"

namespace platform::xlsx {
namespace {

TEST(CellLook, ResolvesTheFormatsOfAFileAnotherProgramWrote) {
  testing::TempFolder folder("cell-look");
  std::string path = folder.File("looks.xlsx");
  int status = 0;
  // The helper script writes the workbook to path and reports through status, whose nonzero value
  // fails the test with the script's output attached.
  std::string out = testing::RunPython("openpyxl_looks.py", path, &status);
  ASSERT_EQ(status, 0) << out;
  excel::Application app;
  excel::Workbook& book = LoadWorkbook(path, app);
  // Casting a reference throws std::bad_cast if the loaded book's file state is not a
  // WorkbookState, which fails the test instead of reading wrong memory.
  const auto& state = dynamic_cast<const WorkbookState&>(*book.FileState());
  excel::Worksheet& sheet = *book.ActiveSheet();

  auto look_of = [&](int row, int column) {
    const excel::Cell* cell = sheet.Store().Find(row, column);
    EXPECT_NE(cell, nullptr);
    // The cell's style gives the base_xf index into the file's formats, which the file state turns
    // into an XfLook.
    return state.styles.Look(book.Styles().Get(cell->Style()).base_xf);
  };
  XfLook a1 = look_of(1, 1);
  EXPECT_EQ(a1.font_name, "Arial");
  EXPECT_EQ(a1.font_size, 14);
  EXPECT_TRUE(a1.bold);
  EXPECT_TRUE(a1.italic);
  EXPECT_EQ(a1.font_rgb, 0xC00000u);
  EXPECT_EQ(a1.fill_rgb, 0xFFFF00u);
  EXPECT_EQ(a1.bottom.width, 3);
  EXPECT_EQ(a1.bottom.rgb, 0x0000FFu);
  EXPECT_EQ(a1.left.pattern, BorderSide::Pattern::Dashed);
  // Sides the file gives no border keep width 0.
  EXPECT_EQ(a1.top.width, 0);
  EXPECT_EQ(a1.horizontal, HorizontalAlign::Center);
  EXPECT_EQ(a1.vertical, VerticalAlign::Top);
  EXPECT_TRUE(a1.wrap);
  EXPECT_EQ(a1.number_format, "0.00%");

  XfLook b2 = look_of(2, 2);
  EXPECT_EQ(b2.fill_rgb, 0x4472C4u);
  EXPECT_FALSE(b2.bold);
  // A format that sets no number format reads back as General.
  EXPECT_EQ(b2.number_format, "General");
  // An index outside the table looks like the default format rather than failing.
  EXPECT_EQ(state.styles.Look(100000).number_format, "General");

  SheetLayout layout = ReadSheetLayout(sheet);
  EXPECT_EQ(layout.default_row_height, 18);
  ASSERT_EQ(layout.row_heights.size(), 2u);
  // Only rows the file records a height for are listed, as (row, height) pairs in row order.
  EXPECT_EQ(layout.row_heights[0], std::make_pair(3, 30.0));
  EXPECT_EQ(layout.row_heights[1], std::make_pair(4, 0.0));
}

TEST(CellLook, ColoursFromPaletteThemeAndTint) {
  // Strings stand for the attribute texts: rgb carries an alpha byte in front, which the result
  // drops.
  std::string rgb = "FF123456", indexed = "2", theme = "4", darker = "-0.5", lighter = "0.5";
  EXPECT_EQ(ResolveColor(&rgb, nullptr, nullptr, nullptr, 0), 0x123456u);
  EXPECT_EQ(ResolveColor(nullptr, &indexed, nullptr, nullptr, 0), 0xFF0000u);
  EXPECT_EQ(ResolveColor(nullptr, nullptr, &theme, nullptr, 0), 0x4472C4u);
  // Tint -0.5 on 0x4472C4 halves each channel here: 0x44 to 0x22, 0x72 to 0x39, 0xC4 to 0x62.
  EXPECT_EQ(ResolveColor(nullptr, nullptr, &theme, &darker, 0), 0x223962u);
  EXPECT_EQ(ResolveColor(nullptr, &indexed, nullptr, &lighter, 0), 0xFF8080u);
  std::string bad = "999";
  // An index outside the palette, or no colour at all, gives back the last argument.
  EXPECT_EQ(ResolveColor(nullptr, &bad, nullptr, nullptr, 0xABCDEF), 0xABCDEFu);
  EXPECT_EQ(ResolveColor(nullptr, nullptr, nullptr, nullptr, 0x010203), 0x010203u);
}

}  // namespace
}  // namespace platform::xlsx
