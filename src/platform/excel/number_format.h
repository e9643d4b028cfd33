// FormatCellValue: a cell's displayed text under its number format code, as the host's grid
// shows it: sections for positive, negative, zero and text; digits, thousands and percent;
// dates and times with Russian month and day names; colours and conditions are ignored.
#pragma once

#include <string>
#include <string_view>

#include "platform/excel/variant.h"

namespace platform::excel {

// The displayed text of `value` under `code` ("General", "#,##0.00", "dd.mm.yyyy", "0%",
// "@"...). Numbers use "." as the decimal separator (as typed input reads them) and a
// no-break space between thousands; under General a number shows at most ten significant
// digits. Booleans show "ИСТИНА" and "ЛОЖЬ", errors their text. Never fails: a code it cannot
// read shows the value as General does.
std::string FormatCellValue(const Variant& value, std::string_view code);

// True when the value would be right-aligned in a cell of general alignment (numbers and
// dates; booleans and errors are centred, texts left-aligned).
bool IsRightAlignedByDefault(const Variant& value);

}  // namespace platform::excel
