// SheetDataScanner: the one shape most rows and cells of a worksheet have, read straight from
// the bytes with no XML events and no side effects; anything else is left to the events.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::xlsx {

// A cell of the plain shape: <c r="B3" s="4" t="s"><v>12</v></c>, each attribute optional, in
// any order and behind one space (t only "n", "s" or "b"), or the same with no value
// (<c .../> or <c ...></c>).
struct ScannedCell {
  int row = 0;      // 0 when the cell has no reference
  int column = 0;   // 0 when the cell has no reference
  int xf = 0;       // the s attribute (0 when absent)
  char type = 'n';  // the t attribute's one letter: 'n' (also when absent), 's' or 'b'
  bool has_value = false;
  std::string_view value;  // the <v> text as written: it holds no reference and no "\r"
};

// The attributes of a row of the plain shape: <row r="3" spans="1:10"> (each optional).
struct ScannedRowHead {
  int row = 0;  // 0 when the row has no r attribute
  int spans_first = 0;
  int spans_last = 0;  // both 0 when the row has no spans attribute
};

// A row of the plain shape holding only plain cells, with nothing but white space between
// them, up to its </row>.
struct ScannedRow : ScannedRowHead {
  std::vector<ScannedCell> cells;
};

// The first byte in [p, end) that ends a text read straight from the bytes ("<", "&" or "\r"),
// or `end`. Sixteen bytes at a time where SSE2 is (every x86-64), else eight, since every cell
// has a value and every shared text a text to run over; inline, as it runs once a cell. In
// each eight-byte word the lowest byte flagged equal to a stop is exact (the borrow that may
// flag a false one only runs upwards from a true one).
inline const char* FindTextStop(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i less = _mm_set1_epi8('<');
  const __m128i amp = _mm_set1_epi8('&');
  const __m128i cr = _mm_set1_epi8('\r');
  while (end - p >= 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, less), _mm_cmpeq_epi8(block, amp)),
                     _mm_cmpeq_epi8(block, cr));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return p + std::countr_zero(mask);
    p += 16;
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    auto equal = [](uint64_t word, unsigned char c) {
      uint64_t v = word ^ (kOnes * c);
      return (v - kOnes) & ~v & kHighs;
    };
    while (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      uint64_t hits = equal(word, '<') | equal(word, '&') | equal(word, '\r');
      if (hits != 0) return p + (std::countr_zero(hits) >> 3);
      p += 8;
    }
  }
  while (p < end && *p != '<' && *p != '&' && *p != '\r') ++p;
  return p;
}

// The length of the plain cell element starting at `begin` (its "<") within [begin, end), its
// parts in *cell; 0 when the element is of another shape or cut off by `end`. Every accepted
// reference and style index is well-formed and inside the sheet's bounds: what the events
// would refuse, the scanner leaves to them.
size_t ScanCell(const char* begin, const char* end, ScannedCell* cell);

// The same for a whole row: its length, its attributes and cells in *row; 0 when the row or
// one of its cells is of another shape or the row is cut off by `end`. A row accepted is read
// from its own bytes alone: any `end` at or past its close gives the same row.
size_t ScanRow(const char* begin, const char* end, ScannedRow* row);
// The same with the cells appended to *cells, which is left as it was for a row refused.
size_t ScanRow(const char* begin, const char* end, ScannedRowHead* head,
               std::vector<ScannedCell>* cells);

}  // namespace platform::xlsx
