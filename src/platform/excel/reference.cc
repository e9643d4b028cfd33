// A1 reference texts: parsing, writing and the sheet-name quoting rule.
#include "platform/excel/reference.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/excel/host_error.h"
#include "platform/excel/unicode.h"

namespace platform::excel {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void OutOfSheet(std::string_view text, const std::string& why) {
  throw HostError(HostErrorCode::ApplicationDefined,
                  "Reference '" + std::string(text) + "' is outside the sheet: " + why);
}

// One side of an A1 reference: "$A$1", "A1", "A" (column only) or "1" (row only).
struct RefPart {
  int row = 0;     // 0 when absent
  int column = 0;  // 0 when absent
};

// Reads "[$]letters[$]digits", "[$]letters" or "[$]digits". Returns false for anything else.
// Rows beyond the sheet are kept as kMaxRows + 1 and row 0 as -1, so that the caller can tell
// the user the reference leaves the sheet. More than three letters make a name, not a column.
bool ParsePart(std::string_view s, RefPart* out) {
  A1Scan scan = ScanA1(s);
  if (scan.letters > 3 || scan.length != s.size()) return false;
  if (scan.letters == 0 && scan.digits == 0) return false;
  // A "$" before the row needs a column before it and a row after it.
  if (scan.row_absolute && (scan.letters == 0 || scan.digits == 0)) return false;
  out->column = scan.column;
  if (scan.digits > 0) out->row = scan.row == 0 ? -1 : scan.row;
  return true;
}

}  // namespace

std::optional<Area> IntersectAreas(const Area& a, const Area& b) {
  Area r{std::max(a.first_row, b.first_row), std::max(a.first_column, b.first_column),
         std::min(a.last_row, b.last_row), std::min(a.last_column, b.last_column)};
  if (r.first_row > r.last_row || r.first_column > r.last_column) return std::nullopt;
  return r;
}

bool IsValidArea(const Area& area) {
  return area.first_row >= 1 && area.first_column >= 1 && area.last_row <= kMaxRows &&
         area.last_column <= kMaxColumns && area.first_row <= area.last_row &&
         area.first_column <= area.last_column;
}

std::string AbsoluteAddress(const Area& area) {
  std::string out;
  AppendA1(out, area.first_row, area.first_column, true);
  if (area.Rows() == 1 && area.Columns() == 1) return out;
  out += ':';
  AppendA1(out, area.last_row, area.last_column, true);
  return out;
}

std::string RelativeAddress(const Area& area) {
  std::string out;
  AppendA1(out, area.first_row, area.first_column);
  if (area.Rows() == 1 && area.Columns() == 1) return out;
  out += ':';
  AppendA1(out, area.last_row, area.last_column);
  return out;
}

bool LooksLikeCellReference(std::string_view text) {
  if (text.empty()) return false;
  // A1 form: 1-3 letters then digits, no "$".
  A1Scan scan = ScanA1(text);
  if (!scan.column_absolute && !scan.row_absolute && scan.letters >= 1 && scan.letters <= 3 &&
      scan.digits >= 1 && scan.length == text.size()) {
    return true;
  }
  // R1C1 form: R, C, R<n>, C<n>, R<n>C<n>.
  auto upper = [](char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  };
  size_t i = 0;
  bool any = false;
  if (i < text.size() && upper(text[i]) == 'R') {
    ++i;
    any = true;
    while (i < text.size() && IsDigit(text[i])) ++i;
  }
  if (i < text.size() && upper(text[i]) == 'C') {
    ++i;
    any = true;
    while (i < text.size() && IsDigit(text[i])) ++i;
  }
  return any && i == text.size();
}

bool SheetNameReadsUnquoted(std::string_view sheet_name) {
  if (sheet_name.empty()) return false;
  std::u32string cps = DecodeUtf8(sheet_name);
  if ((cps[0] >= U'0' && cps[0] <= U'9') || cps[0] == U'.') return false;
  for (char32_t c : cps) {
    bool ok = (c >= U'0' && c <= U'9') || c == U'_' || c == U'.' || IsLetter(c);
    if (!ok) return false;
  }
  return true;
}

bool SheetNameNeedsQuotes(std::string_view sheet_name) {
  return !SheetNameReadsUnquoted(sheet_name) || LooksLikeCellReference(sheet_name);
}

std::string UnquoteSheetName(std::string_view text) {
  if (text.size() < 2 || text.front() != '\'' || text.back() != '\'') return std::string(text);
  std::string out;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    out += text[i];
    if (text[i] == '\'' && text[i + 1] == '\'') ++i;
  }
  return out;
}

std::string QuoteSheetName(std::string_view sheet_name) {
  if (!SheetNameNeedsQuotes(sheet_name)) return std::string(sheet_name);
  std::string out = "'";
  for (char c : sheet_name) {
    out += c;
    if (c == '\'') out += '\'';
  }
  out += '\'';
  return out;
}

std::optional<ParsedReference> ParseReference(std::string_view text) {
  std::string_view original = text;
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  ParsedReference result;
  if (!text.empty() && text.front() == '\'') {
    // Quoted sheet name: '' stands for one quote.
    std::string sheet;
    size_t i = 1;
    bool closed = false;
    while (i < text.size()) {
      if (text[i] == '\'') {
        if (i + 1 < text.size() && text[i + 1] == '\'') {
          sheet += '\'';
          i += 2;
          continue;
        }
        closed = true;
        ++i;
        break;
      }
      sheet += text[i++];
    }
    if (!closed || i >= text.size() || text[i] != '!') return std::nullopt;
    result.sheet = sheet;
    result.sheet_was_quoted = true;
    text.remove_prefix(i + 1);
  } else if (size_t bang = text.rfind('!'); bang != std::string_view::npos) {
    result.sheet = std::string(text.substr(0, bang));
    if (result.sheet->empty()) return std::nullopt;
    text.remove_prefix(bang + 1);
  }
  std::string_view first = text, second;
  if (size_t colon = text.find(':'); colon != std::string_view::npos) {
    first = text.substr(0, colon);
    second = text.substr(colon + 1);
    if (second.empty()) return std::nullopt;
  }
  RefPart a, b;
  if (!ParsePart(first, &a)) return std::nullopt;
  if (second.empty()) {
    if (a.row == 0 || a.column == 0) return std::nullopt;  // "A" or "1" alone is no reference
    b = a;
  } else if (!ParsePart(second, &b)) {
    return std::nullopt;
  }
  // Both sides must be of the same shape: cells, whole columns or whole rows.
  bool a_cell = a.row != 0 && a.column != 0, b_cell = b.row != 0 && b.column != 0;
  if (a_cell != b_cell) return std::nullopt;
  if (!a_cell && ((a.row == 0) != (b.row == 0))) return std::nullopt;

  for (const RefPart* p : {&a, &b}) {
    if (p->row == -1) OutOfSheet(original, "row 0 does not exist");
    if (p->row > kMaxRows) OutOfSheet(original, "rows end at 1048576");
    if (p->column > kMaxColumns) OutOfSheet(original, "columns end at XFD");
  }
  Area area;
  area.first_row = a.row == 0 ? 1 : std::min(a.row, b.row);
  area.last_row = a.row == 0 ? kMaxRows : std::max(a.row, b.row);
  area.first_column = a.column == 0 ? 1 : std::min(a.column, b.column);
  area.last_column = a.column == 0 ? kMaxColumns : std::max(a.column, b.column);
  result.area = area;
  return result;
}

}  // namespace platform::excel
