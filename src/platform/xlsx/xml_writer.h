// XmlWriter: the one XML writer under every part module: appends markup to a string with
// escaping done once, here, and nothing else (no indentation, no validation).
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
  // Character data, escaped.
  void Text(std::string_view text) { AppendEscaped(*out_, text, false); }
  // Cell text: also encodes characters XML cannot carry (controls, a lone CR) and literal
  // "_xHHHH_" sequences as _xHHHH_ escapes, so that the text reads back exactly.
  void CellText(std::string_view text);
  void Raw(std::string_view markup) { *out_ += markup; }
  std::string& Out() { return *out_; }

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
