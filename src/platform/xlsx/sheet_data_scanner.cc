// SheetDataScanner: plain rows and cells read byte by byte, each step checking for exactly the
// byte the plain shape has there and giving up at the first other one.
#include "platform/xlsx/sheet_data_scanner.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/excel/a1.h"

namespace platform::xlsx {
namespace {

template <size_t N>
bool Follows(const char* p, const char* end, const char (&text)[N]) {
  return end - p >= static_cast<ptrdiff_t>(N - 1) && std::memcmp(p, text, N - 1) == 0;
}

bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// The r attribute of the row a cell lies in, as written and as read: a cell's reference most
// often ends in these very digits, which then need no reading.
struct RowDigits {
  std::string_view text;
  int row = 0;
};

// Whether `p` starts with `digits` (at most seven, taken from the same region before `p`):
// with one masked eight-byte comparison where eight bytes are left.
bool SameDigits(const char* p, const char* end, std::string_view digits) {
  size_t n = digits.size();
  if constexpr (std::endian::native == std::endian::little) {
    if (end - p >= 8 && n < 8) {
      uint64_t here, there;
      std::memcpy(&here, p, 8);
      std::memcpy(&there, digits.data(), 8);  // the region goes on to `p` and beyond
      return ((here ^ there) & ((uint64_t{1} << (8 * n)) - 1)) == 0;
    }
  }
  return std::memcmp(p, digits.data(), n) == 0;
}

// Digits from `p`, at most `max_digits` of them and at least one, into *value; where they end,
// or nullptr.
const char* ScanNumber(const char* p, const char* end, int max_digits, long* value) {
  const char* start = p;
  long n = 0;
  // One digit past the most allowed is enough to refuse, and no more can overflow `n`.
  while (p < end && p - start <= max_digits && IsDigit(*p)) n = n * 10 + (*p++ - '0');
  if (p == start || p - start > max_digits) return nullptr;
  *value = n;
  return p;
}

// "B3": one to three capital letters and a row without leading zero, inside the sheet; where
// it ends, or nullptr for any other form (the events judge those).
const char* ScanReference(const char* p, const char* end, const RowDigits& row_digits,
                          ScannedCell* cell) {
  const char* start = p;
  int column = 0;
  // A fourth letter is enough to refuse, and no more can overflow `column`.
  while (p < end && p - start <= 3 && *p >= 'A' && *p <= 'Z') {
    column = column * 26 + (*p++ - 'A' + 1);
  }
  if (p == start || p - start > 3 || column > excel::kMaxColumns || p >= end || *p == '0') {
    return nullptr;
  }
  cell->column = column;
  size_t n = row_digits.text.size();
  if (n != 0 && static_cast<size_t>(end - p) > n && !IsDigit(p[n]) &&
      SameDigits(p, end, row_digits.text)) {
    cell->row = row_digits.row;
    return p + n;
  }
  long row = 0;
  p = ScanNumber(p, end, 7, &row);
  if (p == nullptr || row > excel::kMaxRows) return nullptr;
  cell->row = static_cast<int>(row);
  return p;
}

const char* ScanStyle(const char* p, const char* end, ScannedCell* cell) {
  long xf = 0;
  p = ScanNumber(p, end, 9, &xf);
  if (p == nullptr || xf > 0xFFFFFF) return nullptr;
  cell->xf = static_cast<int>(xf);
  return p;
}

const char* ScanType(const char* p, const char* end, ScannedCell* cell) {
  if (p >= end || (*p != 'n' && *p != 's' && *p != 'b')) return nullptr;
  cell->type = *p;
  return p + 1;
}

// Runs the attributes of a start tag from `p` (just past its name) to its ">" or "/>": spaces
// before each, lower-case keys, "=" with no space around it. Each goes to scan(key, value
// start), which returns where the value ends or nullptr. Returns where the ">" or "/" is, or
// nullptr for any other shape.
template <typename Scan>
const char* ScanAttributes(const char* p, const char* end, Scan scan) {
  for (;;) {
    if (p >= end) return nullptr;
    if (*p != ' ') return *p == '>' || *p == '/' ? p : nullptr;
    while (p < end && *p == ' ') ++p;
    if (p >= end) return nullptr;
    if (*p == '>' || *p == '/') return p;
    const char* equals = p;
    while (equals < end && *equals >= 'a' && *equals <= 'z') ++equals;
    if (equals == p || end - equals < 3 || equals[0] != '=' ||
        (equals[1] != '"' && equals[1] != '\'')) {
      return nullptr;
    }
    char quote = equals[1];
    const char* value_end = scan(std::string_view(p, static_cast<size_t>(equals - p)), equals + 2);
    if (value_end == nullptr || value_end >= end || *value_end != quote) return nullptr;
    p = value_end + 1;
  }
}

// The attributes of a cell in the order and quoting nearly every writer gives them: r, then s
// and t when present, in double quotes (<c r="B3" s="4" t="s">). From `p`, just past "<c",
// with at least kUsualRoom bytes before `end`, which such attributes never fill: where the ">"
// or "/" ending the start tag lies, the attributes in *cell; nullptr for any other shape, which
// ScanAnyAttributes then judges. What it accepts, ScanAnyAttributes accepts alike.
constexpr ptrdiff_t kUsualRoom = 48;

const char* ScanUsualAttributes(const char* p, const RowDigits& row_digits, ScannedCell* cell) {
  if (std::memcmp(p, " r=\"", 4) != 0) return nullptr;
  p += 4;
  // One to three capitals, then the row: its own digits most often, then the closing quote.
  auto letter = [](char c) { return static_cast<unsigned>(c - 'A'); };
  if (letter(p[0]) >= 26) return nullptr;
  int column = static_cast<int>(letter(p[0])) + 1;
  int letters = 1;
  while (letters < 3 && letter(p[letters]) < 26) {
    column = column * 26 + static_cast<int>(letter(p[letters])) + 1;
    ++letters;
  }
  p += letters;
  if (letter(*p) < 26 || column > excel::kMaxColumns || *p == '0') return nullptr;
  cell->column = column;
  size_t n = row_digits.text.size();
  if (n != 0 && p[n] == '"' && SameDigits(p, p + 8, row_digits.text)) {
    cell->row = row_digits.row;
    p += n;
  } else {
    long row = 0;
    p = ScanNumber(p, p + 8, 7, &row);
    if (p == nullptr || row > excel::kMaxRows || *p != '"') return nullptr;
    cell->row = static_cast<int>(row);
  }
  ++p;
  if (std::memcmp(p, " s=\"", 4) == 0) {
    long xf = 0;
    p = ScanNumber(p + 4, p + 14, 9, &xf);
    if (p == nullptr || xf > 0xFFFFFF || *p != '"') return nullptr;
    cell->xf = static_cast<int>(xf);
    ++p;
  }
  if (std::memcmp(p, " t=\"", 4) == 0) {
    char type = p[4];
    if ((type != 'n' && type != 's' && type != 'b') || p[5] != '"') return nullptr;
    cell->type = type;
    p += 6;
  }
  return *p == '>' || *p == '/' ? p : nullptr;
}

// The attributes of a row as nearly every writer gives them: r, then spans when present, in
// double quotes (<row r="3" spans="1:10">). From `p`, just past "<row", with at least
// kUsualRoom bytes before the end: where the ">" ending the start tag lies, the attributes in
// *row and the row's digits in *digits; nullptr for any other shape, which ScanAnyRowAttributes
// then judges. What it accepts, ScanAnyRowAttributes accepts alike.
const char* ScanUsualRowAttributes(const char* p, ScannedRowHead* row, RowDigits* digits) {
  if (std::memcmp(p, " r=\"", 4) != 0 || p[4] == '0') return nullptr;
  const char* start = p + 4;
  long number = 0;
  p = ScanNumber(start, start + 8, 7, &number);
  if (p == nullptr || number > excel::kMaxRows || *p != '"') return nullptr;
  row->row = static_cast<int>(number);
  *digits = {std::string_view(start, static_cast<size_t>(p - start)), row->row};
  ++p;
  if (std::memcmp(p, " spans=\"", 8) == 0) {
    long first = 0, last = 0;
    p = ScanNumber(p + 8, p + 14, 5, &first);
    if (p == nullptr || *p != ':') return nullptr;
    p = ScanNumber(p + 1, p + 7, 5, &last);
    if (p == nullptr || *p != '"') return nullptr;
    row->spans_first = static_cast<int>(first);
    row->spans_last = static_cast<int>(last);
    ++p;
  }
  return *p == '>' ? p : nullptr;
}

// The attributes of a row in any order and quoting, r and spans only. From `p`, just past
// "<row": where they end, the attributes in *row and the row's digits in *row_digits, or
// nullptr for any other shape.
const char* ScanAnyRowAttributes(const char* p, const char* end, ScannedRowHead* row,
                                 RowDigits* row_digits) {
  unsigned seen = 0;
  return ScanAttributes(p, end, [&](std::string_view key, const char* value) {
    long first = 0, last = 0;
    if (key == "r" && (seen & 1) == 0 && value < end && *value != '0') {
      seen |= 1;
      const char* digits = value;
      value = ScanNumber(value, end, 7, &first);
      if (value == nullptr || first > excel::kMaxRows) return static_cast<const char*>(nullptr);
      row->row = static_cast<int>(first);
      *row_digits = {std::string_view(digits, static_cast<size_t>(value - digits)), row->row};
      return value;
    }
    if (key != "spans" || (seen & 2) != 0) return static_cast<const char*>(nullptr);
    seen |= 2;
    value = ScanNumber(value, end, 5, &first);
    if (value == nullptr || value >= end || *value != ':') return static_cast<const char*>(nullptr);
    value = ScanNumber(value + 1, end, 5, &last);
    row->spans_first = static_cast<int>(first);
    row->spans_last = static_cast<int>(last);
    return value;
  });
}

// The attributes of a cell of the plain shape in any order and quoting: one space before each,
// a one-letter key; tighter than ScanAttributes for the most frequent element. From `p`, just
// past "<c": where they end (at `end` when cut off), or nullptr. A duplicate is the events' to
// refuse.
const char* ScanAnyAttributes(const char* p, const char* end, const RowDigits& row_digits,
                              ScannedCell* cell) {
  unsigned seen = 0;
  while (p < end && *p == ' ') {
    if (end - p < 5 || p[2] != '=' || (p[3] != '"' && p[3] != '\'')) return nullptr;
    char key = p[1];
    char quote = p[3];
    unsigned bit = key == 'r' ? 1 : key == 's' ? 2 : key == 't' ? 4 : 0;
    if (bit == 0 || (seen & bit) != 0) return nullptr;
    seen |= bit;
    p = bit == 1   ? ScanReference(p + 4, end, row_digits, cell)
        : bit == 2 ? ScanStyle(p + 4, end, cell)
                   : ScanType(p + 4, end, cell);
    if (p == nullptr || p >= end || *p != quote) return nullptr;
    ++p;
  }
  return p;
}

// The cell at `begin` into *cell, which starts out as a ScannedCell{}.
size_t ScanCellIn(const char* begin, const char* end, const RowDigits& row_digits,
                  ScannedCell* cell) {
  if (end - begin < 3 || begin[0] != '<' || begin[1] != 'c') return 0;
  const char* p =
      end - begin >= kUsualRoom ? ScanUsualAttributes(begin + 2, row_digits, cell) : nullptr;
  if (p == nullptr) {
    *cell = ScannedCell{};
    p = ScanAnyAttributes(begin + 2, end, row_digits, cell);
    if (p == nullptr) return 0;
  }
  if (p >= end) return 0;
  if (*p == '/') return Follows(p, end, "/>") ? static_cast<size_t>(p + 2 - begin) : 0;
  if (*p != '>') return 0;
  ++p;
  if (Follows(p, end, "</c>")) return static_cast<size_t>(p + 4 - begin);
  if (!Follows(p, end, "<v>")) return 0;
  p += 3;
  const char* text = p;
  p = FindTextStop(p, end);
  if (!Follows(p, end, "</v></c>")) return 0;
  cell->has_value = true;
  cell->value = std::string_view(text, static_cast<size_t>(p - text));
  return static_cast<size_t>(p + 8 - begin);
}

}  // namespace

size_t ScanCell(const char* begin, const char* end, ScannedCell* cell) {
  *cell = ScannedCell{};
  return ScanCellIn(begin, end, RowDigits{}, cell);
}

size_t ScanRow(const char* begin, const char* end, ScannedRow* row) {
  row->cells.clear();
  return ScanRow(begin, end, row, &row->cells);
}

size_t ScanRow(const char* begin, const char* end, ScannedRowHead* row,
               std::vector<ScannedCell>* cells) {
  if (!Follows(begin, end, "<row")) return 0;
  size_t cells_before = cells->size();
  auto refuse = [&] {
    cells->resize(cells_before);
    return size_t{0};
  };
  row->row = row->spans_first = row->spans_last = 0;
  RowDigits row_digits;
  const char* p =
      end - begin >= kUsualRoom ? ScanUsualRowAttributes(begin + 4, row, &row_digits) : nullptr;
  if (p == nullptr) {
    row->row = row->spans_first = row->spans_last = 0;
    row_digits = {};
    p = ScanAnyRowAttributes(begin + 4, end, row, &row_digits);
    if (p == nullptr || *p != '>') return 0;  // an empty row (<row/>) is left to the events
  }
  ++p;
  for (;;) {
    while (p < end && (*p == ' ' || *p == '\n' || *p == '\t' || *p == '\r')) ++p;
    if (Follows(p, end, "</row>")) return static_cast<size_t>(p + 6 - begin);
    if (end - p < 3 || p[0] != '<' || p[1] != 'c') return refuse();
    size_t length = ScanCellIn(p, end, row_digits, &cells->emplace_back());
    if (length == 0) return refuse();
    p += length;
  }
}

}  // namespace platform::xlsx
