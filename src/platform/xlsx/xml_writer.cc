// XmlWriter: escaping and number formatting for everything the package writes.
#include "platform/xlsx/xml_writer.h"

#include <charconv>

#include "platform/xlsx/xml_reader.h"

namespace platform::xlsx {
namespace {

enum class Mode { kText, kAttribute, kCell };

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence of a non-ASCII lead byte at `s`, or 0 when the
// bytes are not UTF-8 (a stray continuation byte, an overlong form, a surrogate, a cut-off
// sequence, a legacy single-byte text).
size_t Utf8Length(const unsigned char* s, size_t left) {
  unsigned char c = s[0];
  size_t n = c >= 0xC2 && c <= 0xDF   ? 2
             : c >= 0xE0 && c <= 0xEF ? 3
             : c >= 0xF0 && c <= 0xF4 ? 4
                                      : 0;
  if (n == 0 || left < n) return 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c == 0xE0) lo = 0xA0;
  if (c == 0xED) hi = 0x9F;
  if (c == 0xF0) lo = 0x90;
  if (c == 0xF4) hi = 0x8F;
  if (s[1] < lo || s[1] > hi) return 0;
  for (size_t k = 2; k < n; ++k) {
    if (s[k] < 0x80 || s[k] > 0xBF) return 0;
  }
  return n;
}

void AppendEscapeCode(std::string& out, unsigned code) {
  static const char kHex[] = "0123456789ABCDEF";
  out += "_x";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
  out += '_';
}

// Every text the package writes passes here, so that no byte sequence from any source (a
// driver's legacy single-byte text, a decoded escape, a typed control character) makes a part
// that is not well-formed. Bytes that are not UTF-8 become U+FFFD. Characters XML 1.0 cannot
// carry (controls other than tab, line feed and carriage return; U+FFFE, U+FFFF) become
// _xHHHH_ escapes in cell text, which readers decode back; elsewhere (attributes, formulas,
// names) the format has no escape and readers decode none, so they are dropped. In cell text
// an underscore that starts a sequence the reader would decode is itself escaped (_x005F_),
// so that the text reads back exactly; an undecodable one (a lone surrogate's escape kept as
// loaded) is written as it is, so an untouched text is written back unchanged.
void AppendSanitized(std::string& out, std::string_view text, Mode mode) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  size_t start = 0;
  size_t i = 0;
  auto replace = [&](size_t length, const char* replacement) {
    out.append(text.data() + start, i - start);
    if (replacement != nullptr) out += replacement;
    i += length;
    start = i;
  };
  while (i < size) {
    unsigned char c = data[i];
    if (c >= 0x80) {
      size_t length = Utf8Length(data + i, size - i);
      if (length == 0) {
        replace(1, kReplacement);
      } else if (c == 0xEF && data[i + 1] == 0xBF && data[i + 2] >= 0xBE) {  // U+FFFE, U+FFFF
        unsigned code = data[i + 2] == 0xBE ? 0xFFFE : 0xFFFF;
        replace(3, nullptr);
        if (mode == Mode::kCell) AppendEscapeCode(out, code);
      } else {
        i += length;
      }
      continue;
    }
    const char* replacement = nullptr;
    switch (c) {
      case '&':
        replacement = "&amp;";
        break;
      case '<':
        replacement = "&lt;";
        break;
      case '>':
        replacement = "&gt;";
        break;
      case '"':
        if (mode == Mode::kAttribute) replacement = "&quot;";
        break;
      case '\n':
        if (mode == Mode::kAttribute) replacement = "&#10;";
        break;
      case '\t':
        if (mode == Mode::kAttribute) replacement = "&#9;";
        break;
      case '\r':
        if (mode != Mode::kCell) replacement = "&#13;";
        break;
      case '_': {
        char32_t code;
        if (mode == Mode::kCell && EscapeAt(text, i, &code) > 0) replacement = "_x005F_";
        break;
      }
      default:
        break;
    }
    if (replacement != nullptr) {
      replace(1, replacement);
    } else if (c < 0x20 && c != '\n' && c != '\t') {
      replace(1, nullptr);
      if (mode == Mode::kCell) AppendEscapeCode(out, c);
    } else {
      ++i;
    }
  }
  out.append(text.data() + start, size - start);
}

}  // namespace

void XmlWriter::Declaration() {
  *out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
}

void XmlWriter::AppendEscaped(std::string& out, std::string_view text, bool attribute) {
  AppendSanitized(out, text, attribute ? Mode::kAttribute : Mode::kText);
}

void XmlWriter::Attr(std::string_view name, std::string_view value) {
  *out_ += ' ';
  *out_ += name;
  *out_ += "=\"";
  AppendEscaped(*out_, value, true);
  *out_ += '"';
}

void XmlWriter::Attr(std::string_view name, int64_t value) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  Attr(name, std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

void XmlWriter::AttrNumber(std::string_view name, double value) {
  std::string text;
  AppendNumber(text, value);
  Attr(name, text);
}

void XmlWriter::CellText(std::string_view text) { AppendSanitized(*out_, text, Mode::kCell); }

void AppendNumber(std::string& out, double value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, static_cast<size_t>(result.ptr - buffer));
}

bool NeedsSpacePreserve(std::string_view text) {
  if (text.empty()) return false;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  return blank(text.front()) || blank(text.back()) || text.find('\n') != std::string_view::npos ||
         text.find("  ") != std::string_view::npos;
}

}  // namespace platform::xlsx
