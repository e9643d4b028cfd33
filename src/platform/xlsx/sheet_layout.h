// SheetLayout: the sizes a loaded sheet's file records beside its cells (row heights, the
// default row height and column width) that the object model does not keep; the workbench
// draws its grid with them.
#pragma once

#include <utility>
#include <vector>

#include "platform/excel/worksheet.h"

namespace platform::xlsx {

struct SheetLayout {
  double default_row_height = 15;      // points
  double default_column_width = 8.43;  // the host's character units
  // Rows with their own height, in row order: (row, points); 0 points for a hidden row.
  std::vector<std::pair<int, double>> row_heights;
};

// The layout of a sheet loaded from a file; defaults for a sheet made by the program.
SheetLayout ReadSheetLayout(const excel::Worksheet& sheet);

}  // namespace platform::xlsx
