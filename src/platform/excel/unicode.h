// Case-insensitive text handling by full Unicode rules (ICU): how the host compares names.
#pragma once

#include <string>
#include <string_view>

namespace platform::excel {

// Upper-cases UTF-8 text by full Unicode rules (Cyrillic included), locale-independent.
// Invalid UTF-8 sequences are passed through as U+FFFD.
std::string UpperCase(std::string_view text);
// Lower-cases likewise.
std::string LowerCase(std::string_view text);
// True when both texts are equal after upper-casing.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// True for a code point the host takes as a letter in names (any alphabet).
bool IsLetter(char32_t code_point);
// Decodes UTF-8 into code points; invalid sequences become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace platform::excel
