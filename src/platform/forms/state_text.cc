// Quoting for listings.
#include "platform/forms/state_text.h"

namespace platform::forms {

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  // Only the backslash, the quote, \n, \r and \t are escaped; every other byte is copied as it is.
  // For example, a"b becomes "a\"b".
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  out += '"';
  return out;
}

}  // namespace platform::forms
