// Cell areas and the host's A1 reference texts: parsing "'Лист 1'!$A$1:$C$3", writing
// absolute addresses, column letters and the sheet-name quoting rule.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/excel/a1.h"

namespace platform::excel {

// A rectangle of cells, 1-based and inclusive on both ends.
struct Area {
  int first_row = 1;
  int first_column = 1;
  int last_row = 1;
  int last_column = 1;

  int Rows() const { return last_row - first_row + 1; }
  int Columns() const { return last_column - first_column + 1; }
  bool Contains(int row, int column) const {
    return row >= first_row && row <= last_row && column >= first_column && column <= last_column;
  }
  bool operator==(const Area&) const = default;
};

// The common part of two areas, or nothing when they do not meet.
std::optional<Area> IntersectAreas(const Area& a, const Area& b);
// True when the area lies inside the sheet's limits and is not inverted.
bool IsValidArea(const Area& area);

// The absolute address: "$A$1" for one cell, "$A$1:$C$3" otherwise.
std::string AbsoluteAddress(const Area& area);
// The relative address: "A1" or "A1:C3".
std::string RelativeAddress(const Area& area);

// True when a reference must enclose the sheet name in single quotes: anything but
// letters (any alphabet), digits, "_" and "." inside, a leading digit or ".", or a name
// that reads as a cell reference.
bool SheetNameNeedsQuotes(std::string_view sheet_name);
// The sheet name as a reference writes it: quoted (inner quotes doubled) when needed.
std::string QuoteSheetName(std::string_view sheet_name);
// The sheet name a reference names, its quotes taken off: "'O''Brien'" -> "O'Brien"; "Q1"
// stays "Q1".
std::string UnquoteSheetName(std::string_view text);
// True when a reference may name the sheet without quotes and still be read: as
// SheetNameNeedsQuotes, except that a name reading as a cell reference (Q1, FY2024, R1C1) is
// read unquoted before "!", as LibreOffice writes it ("Q1!$B$2:$C$3").
bool SheetNameReadsUnquoted(std::string_view sheet_name);

// A parsed reference text such as "Sheet1!$A$1:$B$2", "'Лист 1'!A1", "A:C" or "3:5".
struct ParsedReference {
  std::optional<std::string> sheet;  // unquoted sheet name, when the text names one
  bool sheet_was_quoted = false;
  Area area;
};

// Parses a reference text (an optional leading "=" is ignored). Returns nothing when the
// text is not a reference at all (for instance a name or a formula). Throws HostError when
// it is shaped like one but leaves the sheet (row 0, row 1048577, column beyond XFD).
std::optional<ParsedReference> ParseReference(std::string_view text);
// True when the text reads as a cell address in A1 or R1C1 form ("A1", "xfd1048576",
// "R1C1", "R", "C"): such texts cannot be workbook names.
bool LooksLikeCellReference(std::string_view text);

}  // namespace platform::excel
