// The A1 cell address codec: parsing a whole cell address and writing addresses and letters.
#include "platform/excel/a1.h"

namespace platform::excel {

A1Status ParseA1Cell(std::string_view text, int* row, int* column) {
  A1Scan scan = ScanA1(text);
  // More letters or digits than the sheet's last cell has (XFD1048576) never name a cell on
  // it, whatever follows.
  if (scan.letters > 4) return A1Status::OutOfRange;
  if (scan.letters == 0) return A1Status::Malformed;
  if (scan.digits > 8) return A1Status::OutOfRange;
  if (scan.digits == 0 || scan.length != text.size()) return A1Status::Malformed;
  if (scan.row < 1 || scan.row > kMaxRows || scan.column > kMaxColumns) return A1Status::OutOfRange;
  *row = scan.row;
  *column = scan.column;
  return A1Status::Ok;
}

void AppendColumnLetters(std::string& out, int column) {
  char letters[8];
  int n = 0;
  while (column > 0 && n < 8) {
    letters[n++] = static_cast<char>('A' + (column - 1) % 26);
    column = (column - 1) / 26;
  }
  while (n > 0) out += letters[--n];
}

void AppendA1(std::string& out, int row, int column, bool absolute) {
  if (absolute) out += '$';
  AppendColumnLetters(out, column);
  if (absolute) out += '$';
  char digits[12];
  int d = 0;
  if (row < 0) out += '-';
  unsigned value = row < 0 ? 0u - static_cast<unsigned>(row) : static_cast<unsigned>(row);
  do {
    digits[d++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (d > 0) out += digits[--d];
}

std::string ColumnLetters(int column) {
  std::string out;
  AppendColumnLetters(out, column);
  return out;
}

}  // namespace platform::excel
