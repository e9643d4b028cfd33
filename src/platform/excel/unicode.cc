// Unicode case mapping through ICU, with an ASCII fast path for the common case.
#include "platform/excel/unicode.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace platform::excel {
namespace {

// Only bytes below 0x80 count, so any UTF-8 lead or continuation byte fails the test; empty text
// counts as ASCII.
bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string UpperCase(std::string_view text) {
  // For ASCII only a-z need mapping, which gives ICU's root upper-casing without converting to
  // UTF-16.
  if (IsAscii(text)) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
  }
  // The root locale makes the result independent of the process's default locale. Full mapping can
  // change the length: "ß" upper-cases to "SS".
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.toUpper(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::string LowerCase(std::string_view text) {
  if (IsAscii(text)) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

// The checks run in order: exact bytes, then a per-byte ASCII comparison, then full upper-casing.
// So "straße" equals "STRASSE" only through the ICU path.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a == b) return true;  // the usual match (a reference naming a sheet) needs no case mapping
  if (IsAscii(a) && IsAscii(b)) {
    // ASCII upper-casing never changes length, so texts of different sizes cannot match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      char x = a[i], y = b[i];
      if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
      if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
      if (x != y) return false;
    }
    return true;
  }
  return UpperCase(a) == UpperCase(b);
}

bool IsLetter(char32_t code_point) { return u_isUAlphabetic(static_cast<UChar32>(code_point)); }

std::u32string DecodeUtf8(std::string_view text) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  std::u32string out;
  out.reserve(static_cast<size_t>(u.length()));
  // `i` counts UTF-16 units; U16_LENGTH is 2 for a surrogate pair, so each code point is pushed
  // once. The reserved UTF-16 length is an upper bound on the count.
  for (int32_t i = 0; i < u.length();) {
    UChar32 c = u.char32At(i);
    out.push_back(static_cast<char32_t>(c));
    i += U16_LENGTH(c);
  }
  return out;
}

}  // namespace platform::excel
