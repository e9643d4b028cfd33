// HoldsLoadedFile: whether the file on disk is still, byte for byte, the one a workbook of the
// object model was loaded from, so that a reader of that file may take the model's unchanged
// sheets instead of parsing it again.
#pragma once

#include <string>

#include "platform/excel/workbook.h"

namespace platform::xlsx {

// True when `workbook` was loaded from an .xlsx file and the file at `path` now holds exactly
// the bytes it loaded. The contents are compared, not a size and time stamp: a file rewritten
// by another program within one tick of the file system's clock, or a save of the workbook
// itself, shows as different. Reads the file without parsing it; false when it cannot be read.
bool HoldsLoadedFile(const excel::Workbook& workbook, const std::string& path);

}  // namespace platform::xlsx
