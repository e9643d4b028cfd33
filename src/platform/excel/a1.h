// The A1 cell address codec: column letters and row digits read and written in one place, for
// the object model's references, the file's cell references and formula texts alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::excel {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;  // XFD

// What ScanA1 read at the start of a text: "[$]letters[$]digits", where either part may be
// missing. Callers decide what shape they accept (a file's cell reference, one side of a range,
// a reference inside a formula); the scan itself never fails and never allocates.
struct A1Scan {
  size_t length = 0;             // bytes read, dollar signs included
  int letters = 0;               // ASCII letters read, either case
  int digits = 0;                // decimal digits read
  int column = 0;                // the letters' column; kMaxColumns + 1 when beyond the sheet
  int row = 0;                   // the digits' value; kMaxRows + 1 when beyond the sheet
  bool column_absolute = false;  // a "$" came before the letters
  bool row_absolute = false;     // a "$" came after the letters
};

// Reads "[$]letters[$]digits" at text[pos]. Leading zeros count as digits ("A01" is row 1 of
// two digits).
inline A1Scan ScanA1(std::string_view text, size_t pos = 0) {
  A1Scan scan;
  size_t i = pos;
  const size_t n = text.size();
  if (i < n && text[i] == '$') {
    scan.column_absolute = true;
    ++i;
  }
  int column = 0;
  for (; i < n; ++i) {
    unsigned letter = static_cast<unsigned char>(text[i] | 0x20) - 'a';  // either case
    if (letter >= 26) break;
    if (column <= kMaxColumns) column = column * 26 + static_cast<int>(letter) + 1;
    ++scan.letters;
  }
  scan.column = column > kMaxColumns ? kMaxColumns + 1 : column;
  if (i < n && text[i] == '$') {
    scan.row_absolute = true;
    ++i;
  }
  int row = 0;
  for (; i < n; ++i) {
    unsigned digit = static_cast<unsigned char>(text[i]) - '0';
    if (digit >= 10) break;
    if (row <= kMaxRows) row = row * 10 + static_cast<int>(digit);
    ++scan.digits;
  }
  scan.row = row > kMaxRows ? kMaxRows + 1 : row;
  scan.length = i - pos;
  return scan;
}

enum class A1Status { Ok, Malformed, OutOfRange };

// The whole text as one cell address: "B3", "$B$3" or "b3" -> row 3, column 2. OutOfRange for
// an address past the sheet's edge (row 0 included), also when it has more letters or digits
// than any address on the sheet; Malformed for anything else. Writes the outputs only on Ok.
A1Status ParseA1Cell(std::string_view text, int* row, int* column);

// Appends "A", "Z", "AA", ..., "XFD"; nothing for a column below 1.
void AppendColumnLetters(std::string& out, int column);
// Appends "B3", or "$B$3" when `absolute`.
void AppendA1(std::string& out, int row, int column, bool absolute = false);
// "A", "Z", "AA", ..., "XFD"; "" for a column below 1.
std::string ColumnLetters(int column);

}  // namespace platform::excel
