// Cell references: fast parsing and formatting of A1 references.
#include "platform/xlsx/cell_reference.h"

namespace platform::xlsx {

RefStatus ParseCellRef(std::string_view text, int* row, int* column) {
  size_t i = 0;
  long col = 0;
  if (i < text.size() && text[i] == '$') ++i;
  size_t letters = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') {
      col = col * 26 + (c - 'A' + 1);
    } else if (c >= 'a' && c <= 'z') {
      col = col * 26 + (c - 'a' + 1);
    } else {
      break;
    }
    if (++letters > 4) return RefStatus::OutOfRange;
    ++i;
  }
  if (letters == 0) return RefStatus::Malformed;
  if (i < text.size() && text[i] == '$') ++i;
  long r = 0;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    r = r * 10 + (text[i] - '0');
    if (++digits > 8) return RefStatus::OutOfRange;
    ++i;
  }
  if (digits == 0 || i != text.size()) return RefStatus::Malformed;
  if (r < 1 || r > excel::kMaxRows || col > excel::kMaxColumns) return RefStatus::OutOfRange;
  *row = static_cast<int>(r);
  *column = static_cast<int>(col);
  return RefStatus::Ok;
}

namespace {
// Whole columns ("A:C") and whole rows ("2:5").
RefStatus ParseLine(std::string_view first, std::string_view last, excel::Area* area) {
  auto strip = [](std::string_view s) {
    if (!s.empty() && s[0] == '$') s.remove_prefix(1);
    return s;
  };
  first = strip(first);
  last = strip(last);
  if (first.empty() || last.empty()) return RefStatus::Malformed;
  bool digits = first.find_first_not_of("0123456789") == std::string_view::npos &&
                last.find_first_not_of("0123456789") == std::string_view::npos;
  if (digits) {
    if (first.size() > 8 || last.size() > 8) return RefStatus::OutOfRange;
    long a = std::stol(std::string(first));
    long b = std::stol(std::string(last));
    if (a < 1 || b < 1 || a > excel::kMaxRows || b > excel::kMaxRows) return RefStatus::OutOfRange;
    *area = {static_cast<int>(std::min(a, b)), 1, static_cast<int>(std::max(a, b)),
             excel::kMaxColumns};
    return RefStatus::Ok;
  }
  int r = 0, a = 0, b = 0;
  RefStatus sa = ParseCellRef(std::string(first) + "1", &r, &a);
  RefStatus sb = ParseCellRef(std::string(last) + "1", &r, &b);
  if (sa != RefStatus::Ok) return sa;
  if (sb != RefStatus::Ok) return sb;
  *area = {1, std::min(a, b), excel::kMaxRows, std::max(a, b)};
  return RefStatus::Ok;
}
}  // namespace

RefStatus ParseAreaRef(std::string_view text, excel::Area* area) {
  size_t colon = text.find(':');
  int r1, c1, r2, c2;
  if (colon == std::string_view::npos) {
    RefStatus s = ParseCellRef(text, &r1, &c1);
    if (s != RefStatus::Ok) return s;
    *area = {r1, c1, r1, c1};
    return RefStatus::Ok;
  }
  std::string_view first = text.substr(0, colon);
  std::string_view last = text.substr(colon + 1);
  RefStatus s1 = ParseCellRef(first, &r1, &c1);
  RefStatus s2 = ParseCellRef(last, &r2, &c2);
  if (s1 == RefStatus::Malformed && s2 == RefStatus::Malformed) return ParseLine(first, last, area);
  if (s1 != RefStatus::Ok) return s1;
  if (s2 != RefStatus::Ok) return s2;
  *area = {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
  return RefStatus::Ok;
}

bool ParseSqref(std::string_view text, std::vector<excel::Area>* areas) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    if (end > pos) {
      excel::Area area;
      if (ParseAreaRef(text.substr(pos, end - pos), &area) != RefStatus::Ok) return false;
      areas->push_back(area);
    }
    pos = end + 1;
  }
  return true;
}

void AppendCellRef(std::string& out, int row, int column) {
  char letters[4];
  int n = 0;
  while (column > 0) {
    int rem = (column - 1) % 26;
    letters[n++] = static_cast<char>('A' + rem);
    column = (column - 1) / 26;
  }
  while (n > 0) out += letters[--n];
  char digits[12];
  int d = 0;
  do {
    digits[d++] = static_cast<char>('0' + row % 10);
    row /= 10;
  } while (row > 0);
  while (d > 0) out += digits[--d];
}

std::string AreaRef(const excel::Area& area) {
  std::string out;
  AppendCellRef(out, area.first_row, area.first_column);
  if (area.first_row != area.last_row || area.first_column != area.last_column) {
    out += ':';
    AppendCellRef(out, area.last_row, area.last_column);
  }
  return out;
}

}  // namespace platform::xlsx
