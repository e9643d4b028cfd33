// Areas as the file format writes them ("A1:C9", whole columns "A:C", space-separated lists),
// read with the A1 codec of the object model.
#pragma once

#include <string_view>
#include <vector>

#include "platform/excel/a1.h"
#include "platform/excel/reference.h"

namespace platform::xlsx {

using RefStatus = excel::A1Status;

// "A1:C9" or "A1" (a single cell); also whole columns "A:C" and rows "2:5".
RefStatus ParseAreaRef(std::string_view text, excel::Area* area);
// A space-separated list of areas. Returns false when any is malformed or out of range.
bool ParseSqref(std::string_view text, std::vector<excel::Area>* areas);

}  // namespace platform::xlsx
