// The host's 18 table autoformats (Classic 1 to 3, Accounting 1 to 4, Colorful 1 to 3,
// List 1 to 3, 3D Effects 1 and 2, Local 1 to 3), described as cell styles by role.
#pragma once

#include "platform/excel/reference.h"

namespace platform::excel {

class Worksheet;

// Applies autoformat `format` (1..18) to the area: header row, body, first column and
// total row each get their look. Throws HostError for another number.
void ApplyAutoFormat(Worksheet& sheet, const Area& area, int format);

}  // namespace platform::excel
