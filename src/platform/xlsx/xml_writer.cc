// XmlWriter: escaping and number formatting for everything the package writes.
#include "platform/xlsx/xml_writer.h"

#include <charconv>

namespace platform::xlsx {

void XmlWriter::Declaration() {
  *out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
}

void XmlWriter::AppendEscaped(std::string& out, std::string_view text, bool attribute) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char* replacement = nullptr;
    switch (text[i]) {
      case '&': replacement = "&amp;"; break;
      case '<': replacement = "&lt;"; break;
      case '>': replacement = "&gt;"; break;
      case '"': if (attribute) replacement = "&quot;"; break;
      case '\n': if (attribute) replacement = "&#10;"; break;
      case '\r': replacement = "&#13;"; break;
      case '\t': if (attribute) replacement = "&#9;"; break;
      default: break;
    }
    if (replacement != nullptr) {
      out.append(text.data() + start, i - start);
      out += replacement;
      start = i + 1;
    }
  }
  out.append(text.data() + start, text.size() - start);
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

namespace {
bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
void AppendEscapeCode(std::string& out, unsigned code) {
  static const char kHex[] = "0123456789ABCDEF";
  out += "_x";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
  out += '_';
}
}  // namespace

void XmlWriter::CellText(std::string_view text) {
  size_t start = 0;
  std::string& out = *out_;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    bool control = (c < 0x20 && c != '\t' && c != '\n') ;
    bool literal_escape = c == '_' && i + 6 < text.size() && text[i + 1] == 'x' &&
                          IsHex(text[i + 2]) && IsHex(text[i + 3]) && IsHex(text[i + 4]) &&
                          IsHex(text[i + 5]) && text[i + 6] == '_';
    if (control || literal_escape) {
      AppendEscaped(out, text.substr(start, i - start), false);
      AppendEscapeCode(out, control ? c : 0x5F);
      start = control ? i + 1 : i + 1;  // for "_": the escape stands for the underscore itself
    }
  }
  AppendEscaped(out, text.substr(start), false);
}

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
