// XmlWriter: the one XML writer under every part module: appends markup to a string with
// escaping and sanitising done once, here (whatever bytes a text holds, the markup written is
// well-formed UTF-8 XML), and nothing else (no indentation).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::xlsx {

class XmlWriter {
 public:
  // Appends to `out`, which must outlive the writer.
  explicit XmlWriter(std::string* out) : out_(out) {}

  // <?xml version="1.0" encoding="UTF-8" standalone="yes"?> and a line break.
  void Declaration();
  // "<name"; follow with Attr calls, then EndOpen or EndEmpty.
  void Open(std::string_view name) {
    *out_ += '<';
    *out_ += name;
  }
  void Attr(std::string_view name, std::string_view value);
  void Attr(std::string_view name, int64_t value);
  void AttrNumber(std::string_view name, double value);
  void EndOpen() { *out_ += '>'; }
  void EndEmpty() { *out_ += "/>"; }
  void Close(std::string_view name) {
    *out_ += "</";
    *out_ += name;
    *out_ += '>';
  }
  // Character data, escaped; bytes that are not UTF-8 become U+FFFD and characters XML cannot
  // carry (controls other than tab, line feed and CR, U+FFFE, U+FFFF) are dropped.
  void Text(std::string_view text) { AppendEscaped(*out_, text, false); }
  // Cell text: like Text, but characters XML cannot carry (a lone CR included) become _xHHHH_
  // escapes, and a literal "_xHHHH_" the reader would decode has its underscore escaped, so
  // that the text reads back exactly (DecodeEscapedText). A sequence the reader keeps as it
  // is (the escape of a lone surrogate) is written unchanged.
  void CellText(std::string_view text);
  void Raw(std::string_view markup) { *out_ += markup; }

  // Text (attribute false) or an attribute value (quotes, tabs and line breaks as character
  // references), sanitised as Text says.
  static void AppendEscaped(std::string& out, std::string_view text, bool attribute);

 private:
  std::string* out_;
};

// Shortest text that reads back as the same double ("3", "0.1", "1E+21" style avoided: uses
// to_chars' shortest form, e.g. "1e+21").
void AppendNumber(std::string& out, double value);
// True when text needs xml:space="preserve" to keep its blanks.
bool NeedsSpacePreserve(std::string_view text);

}  // namespace platform::xlsx
