// Areas of the file format: cell ranges, whole columns and rows, and lists of them.
#include "platform/xlsx/cell_reference.h"

namespace platform::xlsx {

namespace {
// Whole columns ("A:C") and whole rows ("2:5").
RefStatus ParseLine(std::string_view first, std::string_view last, excel::Area* area) {
  // Each end may carry one leading '$'. Digits on both ends mean whole rows; otherwise both ends
  // are read as column letters.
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
    // Nine or more digits count as out of range before stol runs, so the number always fits in a
    // long.
    if (first.size() > 8 || last.size() > 8) return RefStatus::OutOfRange;
    long a = std::stol(std::string(first));
    long b = std::stol(std::string(last));
    if (a < 1 || b < 1 || a > excel::kMaxRows || b > excel::kMaxRows) return RefStatus::OutOfRange;
    *area = {static_cast<int>(std::min(a, b)), 1, static_cast<int>(std::max(a, b)),
             excel::kMaxColumns};
    return RefStatus::Ok;
  }
  int r = 0, a = 0, b = 0;
  // Column letters are read by appending row 1 and parsing the result as a cell ("C" is parsed as
  // "C1"), so the A1 codec checks the columns.
  RefStatus sa = excel::ParseA1Cell(std::string(first) + "1", &r, &a);
  RefStatus sb = excel::ParseA1Cell(std::string(last) + "1", &r, &b);
  if (sa != RefStatus::Ok) return sa;
  if (sb != RefStatus::Ok) return sb;
  *area = {1, std::min(a, b), excel::kMaxRows, std::max(a, b)};
  return RefStatus::Ok;
}
}  // namespace

// Ends given in either order are normalised so the area runs from its top-left to its bottom-right
// corner; e.g. "C9:A1" gives the same area as "A1:C9".
RefStatus ParseAreaRef(std::string_view text, excel::Area* area) {
  size_t colon = text.find(':');
  int r1, c1, r2, c2;
  if (colon == std::string_view::npos) {
    RefStatus s = excel::ParseA1Cell(text, &r1, &c1);
    if (s != RefStatus::Ok) return s;
    *area = {r1, c1, r1, c1};
    return RefStatus::Ok;
  }
  std::string_view first = text.substr(0, colon);
  std::string_view last = text.substr(colon + 1);
  RefStatus s1 = excel::ParseA1Cell(first, &r1, &c1);
  RefStatus s2 = excel::ParseA1Cell(last, &r2, &c2);
  // The text is tried as whole rows or columns only when neither end parses as a cell; with one
  // good end and one bad, the bad end's status is returned.
  if (s1 == RefStatus::Malformed && s2 == RefStatus::Malformed) return ParseLine(first, last, area);
  if (s1 != RefStatus::Ok) return s1;
  if (s2 != RefStatus::Ok) return s2;
  *area = {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
  return RefStatus::Ok;
}

// Repeated spaces give empty entries, which are skipped, and empty text returns true with nothing
// added. Areas parsed before a bad one stay in *areas even though false is returned.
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

}  // namespace platform::xlsx
