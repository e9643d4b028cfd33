// Formula texts: list validation formulas and shared formula shifting.
#include "platform/xlsx/formula_text.h"

#include <cctype>

#include "platform/excel/a1.h"

namespace platform::xlsx {

// A text quoted at both ends is a literal list: the outer quotes go, a doubled quote becomes one
// and each "," becomes ";" ("\"a,\"\"b\"\"\"" gives a;"b"). Any other text, such as a range or a
// name, gets a leading "=".
std::string ListFormulaToModel(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    std::string out;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
      char c = text[i];
      // The test i + 2 < size keeps the closing quote from being taken as the second half of a
      // doubled pair.
      if (c == '"' && i + 2 < text.size() && text[i + 1] == '"') {
        out += '"';
        ++i;
      } else {
        out += c == ',' ? ';' : c;
      }
    }
    return out;
  }
  return "=" + std::string(text);
}

// Reverses ListFormulaToModel: a leading "=" is dropped, so "=Sheet1!A1" gives Sheet1!A1. Any
// other text is quoted, with "\"" doubled and ";" turned into "," ("a;b" gives "\"a,b\"").
std::string ListFormulaToFile(std::string_view text) {
  if (!text.empty() && text.front() == '=') return std::string(text.substr(1));
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') {
      out += "\"\"";
    } else {
      out += c == ';' ? ',' : c;
    }
  }
  out += '"';
  return out;
}

namespace {

// Bytes of 0x80 and above count as word characters, so a UTF-8 name is copied whole and never
// split into cell references.
bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '\\' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Matches "$A$1" style at `pos`; returns its length or 0.
size_t MatchCell(std::string_view s, size_t pos, bool* col_abs, int* col, bool* row_abs, int* row) {
  excel::A1Scan scan = excel::ScanA1(s, pos);
  // Caps the scan at 1 to 3 letters and 1 to 8 digits before its values are checked against the
  // sheet's bounds.
  if (scan.letters == 0 || scan.letters > 3 || scan.digits == 0 || scan.digits > 8) return 0;
  if (scan.row < 1 || scan.row > excel::kMaxRows || scan.column > excel::kMaxColumns) return 0;
  size_t i = pos + scan.length;
  // A match followed by a word character, "(" or "!" is a function name, a longer name or a sheet
  // name. For example "LOG10(" is refused here, so it is not shifted as a cell.
  if (i < s.size() && (IsWordChar(s[i]) || s[i] == '(' || s[i] == '!')) return 0;
  *col_abs = scan.column_absolute;
  *row_abs = scan.row_absolute;
  *col = scan.column;
  *row = scan.row;
  return scan.length;
}

}  // namespace

// Works in a single pass over the text. Quoted spans and bracketed spans are copied unchanged. At
// a word boundary a cell reference is shifted, and any other word is copied whole. Every other
// character is copied one at a time.
std::string ShiftSharedFormula(std::string_view s, int rows, int columns) {
  std::string out;
  out.reserve(s.size() + 8);
  size_t i = 0;
  while (i < s.size()) {
    char ch = s[i];
    if (ch == '"' || ch == '\'') {  // a text, or a quoted sheet name: copied as it is
      size_t j = i + 1;
      while (j < s.size()) {
        // A doubled quote character is an escaped quote and does not end the span. An unclosed
        // span runs to the end of the text, because substr clamps the length.
        if (s[j] == ch) {
          if (j + 1 < s.size() && s[j + 1] == ch) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      out.append(s.substr(i, j + 1 - i));
      i = j + 1;
      continue;
    }
    if (ch == '[') {  // structured references and external workbook indexes
      // Brackets may nest, so depth counts them. An unmatched "[" copies the rest of the text.
      int depth = 0;
      size_t j = i;
      for (; j < s.size(); ++j) {
        if (s[j] == '[') ++depth;
        if (s[j] == ']' && --depth == 0) break;
      }
      out.append(s.substr(i, j + 1 - i));
      i = j + 1;
      continue;
    }
    // A character after a word character or "$" is inside a word, so "B1" within "AB1" is never
    // matched on its own.
    bool boundary = i == 0 || !(IsWordChar(s[i - 1]) || s[i - 1] == '$');
    if (boundary && (ch == '$' || std::isalpha(static_cast<unsigned char>(ch)))) {
      bool col_abs, row_abs;
      int col, row;
      size_t n = MatchCell(s, i, &col_abs, &col, &row_abs, &row);
      if (n > 0) {
        // Only the relative parts move. A1 shifted by 1 row gives A2, and $B$1 stays $B$1. A1
        // shifted by -1 row reaches row 0, which becomes #REF!.
        int new_col = col_abs ? col : col + columns;
        int new_row = row_abs ? row : row + rows;
        if (new_col < 1 || new_col > excel::kMaxColumns || new_row < 1 ||
            new_row > excel::kMaxRows) {
          out += "#REF!";
        } else {
          if (col_abs) out += '$';
          excel::AppendColumnLetters(out, new_col);
          if (row_abs) out += '$';
          out += std::to_string(new_row);
        }
        i += n;
        continue;
      }
    }
    // Copies the whole word, "$" included, so the letters inside a name like SUM are never tried
    // as the start of a cell.
    if (boundary && IsWordChar(ch)) {  // a name, function, number or sheet: copied whole
      size_t j = i;
      while (j < s.size() && (IsWordChar(s[j]) || s[j] == '$')) ++j;
      out.append(s.substr(i, j - i));
      i = j;
      continue;
    }
    out += ch;
    ++i;
  }
  return out;
}

}  // namespace platform::xlsx
