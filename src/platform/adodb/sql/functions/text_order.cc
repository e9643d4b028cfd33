// The TEXT_CI collator, the sort keys made with it and the weight table that orders the
// texts of the common alphabets without it.
#include "platform/adodb/sql/functions/text_order.h"

#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/usetiter.h>

#include <array>
#include <cstdint>

namespace platform::adodb {
namespace {

// Code points below this have a place in the weight table.
constexpr char32_t kTableEnd = 0x500;

// The primary weight of each simple character (see CompareByWeights); 0 for any other.
using WeightTable = std::array<uint16_t, kTableEnd>;

// The single collation element of `c` alone, or nothing when it has none or several.
std::optional<int32_t> OnlyElement(UCollator* collator, char32_t c) {
  const UChar unit = static_cast<UChar>(c);  // below U+0500: one UTF-16 unit, no surrogate
  UErrorCode status = U_ZERO_ERROR;
  UCollationElements* elements = ucol_openElements(collator, &unit, 1, &status);
  if (U_FAILURE(status)) return std::nullopt;
  const int32_t first = ucol_next(elements, &status);
  const int32_t second = ucol_next(elements, &status);
  ucol_closeElements(elements);
  if (U_FAILURE(status) || first == UCOL_NULLORDER || second != UCOL_NULLORDER) {
    return std::nullopt;
  }
  return first;
}

WeightTable BuildWeights() {
  WeightTable table{};
  UCollator* collator = TextCollator();
  if (collator == nullptr) return table;
  // The reasoning below holds for the root order at secondary strength with every character
  // weighed (blanks and punctuation too) and no case level; a collator set otherwise gets an
  // empty table, and every comparison goes to ICU.
  UErrorCode status = U_ZERO_ERROR;
  const bool as_expected =
      ucol_getStrength(collator) == UCOL_SECONDARY &&
      ucol_getAttribute(collator, UCOL_ALTERNATE_HANDLING, &status) == UCOL_NON_IGNORABLE &&
      ucol_getAttribute(collator, UCOL_CASE_LEVEL, &status) == UCOL_OFF;
  const std::optional<int32_t> letter_a = OnlyElement(collator, U'a');
  if (!as_expected || U_FAILURE(status) || !letter_a) return table;
  const int32_t common_secondary = ucol_secondaryOrder(*letter_a);

  for (char32_t c = 0; c < kTableEnd; ++c) {
    const std::optional<int32_t> element = OnlyElement(collator, c);
    if (!element || ucol_secondaryOrder(*element) != common_secondary) continue;
    // The weight of one or two bytes, left-aligned in 16 bits, as ICU compares primary
    // weights (a longer one takes two elements and was left out above).
    const int32_t primary = ucol_primaryOrder(*element);
    if (primary == 0) continue;
    table[c] = static_cast<uint16_t>(primary);
  }

  // A contraction weighs several characters as one: whenever all of its characters are in the
  // table, its last one leaves it, so that no text the table orders holds the contraction.
  icu::UnicodeSet contractions;
  ucol_getContractionsAndExpansions(collator, contractions.toUSet(), nullptr, true, &status);
  if (U_FAILURE(status)) return WeightTable{};
  auto held = [&](UChar32 c) { return c >= 0 && c < static_cast<UChar32>(kTableEnd) && table[c]; };
  for (icu::UnicodeSetIterator item(contractions); item.next();) {
    if (!item.isString()) {
      // A single character standing for a contraction of its own: not ordered by the table.
      for (UChar32 c = item.getCodepoint(); c <= item.getCodepointEnd(); ++c) {
        if (held(c)) table[c] = 0;
      }
      continue;
    }
    const icu::UnicodeString& text = item.getString();
    bool all_held = true;
    UChar32 last = 0;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
      last = text.char32At(i);
      all_held = all_held && held(last);
    }
    if (all_held && text.length() > 0) table[last] = 0;
  }
  return table;
}

const WeightTable& Weights() {
  static const WeightTable table = BuildWeights();
  return table;
}

// The weight of the character at text[*i], *i moved past it; 0 when the character is not in
// the table or the bytes are no UTF-8 (the table holds one- and two-byte characters only).
inline uint16_t NextWeight(const WeightTable& table, std::string_view text, size_t* i) {
  const unsigned char lead = static_cast<unsigned char>(text[*i]);
  if (lead < 0x80) {
    ++*i;
    return table[lead];
  }
  if (lead < 0xC2 || lead > 0xDF || *i + 1 >= text.size()) return 0;
  const unsigned char next = static_cast<unsigned char>(text[*i + 1]);
  if ((next & 0xC0) != 0x80) return 0;
  const char32_t c = (static_cast<char32_t>(lead & 0x1F) << 6) | (next & 0x3F);
  if (c >= kTableEnd) return 0;
  *i += 2;
  return table[c];
}

}  // namespace

UCollator* TextCollator() {
  static UCollator* collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* c = ucol_open("", &status);
    if (U_FAILURE(status)) return static_cast<UCollator*>(nullptr);
    ucol_setStrength(c, UCOL_SECONDARY);
    return c;
  }();
  return collator;
}

std::string TextOrderKey(std::string_view text) {
  UCollator* collator = TextCollator();
  if (collator == nullptr) return std::string();
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // Most keys of cell texts fit the first guess; a longer one is asked for again at its size.
  std::string key(64, '\0');
  int32_t length =
      ucol_getSortKey(collator, u.getBuffer(), u.length(), reinterpret_cast<uint8_t*>(key.data()),
                      static_cast<int32_t>(key.size()));
  if (length > static_cast<int32_t>(key.size())) {
    key.resize(static_cast<size_t>(length));
    length = ucol_getSortKey(collator, u.getBuffer(), u.length(),
                             reinterpret_cast<uint8_t*>(key.data()), length);
  }
  key.resize(length > 0 ? static_cast<size_t>(length - 1) : 0);  // without the final zero
  return key;
}

std::optional<int> CompareByWeights(std::string_view a, std::string_view b) {
  const WeightTable& table = Weights();
  size_t i = 0, j = 0;
  int order = 0;
  while (i < a.size() && j < b.size()) {
    const uint16_t x = NextWeight(table, a, &i);
    const uint16_t y = NextWeight(table, b, &j);
    if (x == 0 || y == 0) return std::nullopt;
    if (x != y) {
      order = x < y ? -1 : 1;
      break;
    }
  }
  if (order == 0) order = i < a.size() ? 1 : j < b.size() ? -1 : 0;
  // The rest of both texts must be held too: a character past the first difference could
  // still form a contraction with the one before it.
  while (i < a.size()) {
    if (NextWeight(table, a, &i) == 0) return std::nullopt;
  }
  while (j < b.size()) {
    if (NextWeight(table, b, &j) == 0) return std::nullopt;
  }
  return order;
}

}  // namespace platform::adodb
