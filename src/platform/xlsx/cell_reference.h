// Cell references as the file format writes them ("B3", "A1:C9", space-separated lists),
// parsed without allocation for the cell loop.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/excel/reference.h"

namespace platform::xlsx {

enum class RefStatus { Ok, Malformed, OutOfRange };

// "B3" -> row 3, column 2.
RefStatus ParseCellRef(std::string_view text, int* row, int* column);
// "A1:C9" or "A1" (a single cell); also whole columns "A:C" and rows "2:5".
RefStatus ParseAreaRef(std::string_view text, excel::Area* area);
// A space-separated list of areas. Returns false when any is malformed or out of range.
bool ParseSqref(std::string_view text, std::vector<excel::Area>* areas);
// "B3"; appends to `out`.
void AppendCellRef(std::string& out, int row, int column);
// "A1:C9", or "A1" for a single cell.
std::string AreaRef(const excel::Area& area);

}  // namespace platform::xlsx
