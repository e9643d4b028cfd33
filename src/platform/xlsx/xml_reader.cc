// XmlReader: expat with document type declarations refused and depth capped; handler
// exceptions are carried across the C parser rather than thrown through it.
#include "platform/xlsx/xml_reader.h"

#include <expat.h>

#include <cstring>

#include "platform/xlsx/xlsx_error.h"

namespace platform::xlsx {

// The reader registers itself as expat's user data. Each static callback casts `user` back to
// reach the handler, the limits and the stored error.
XmlReader::XmlReader(XmlHandler& handler, std::string part, XmlLimits limits)
    : handler_(&handler),
      part_(std::move(part)),
      limits_(limits),
      parser_(XML_ParserCreate("UTF-8")) {
  if (parser_ == nullptr) throw std::bad_alloc();
  XML_SetUserData(parser_, this);
  XML_SetElementHandler(parser_, &XmlReader::OnStart, &XmlReader::OnEnd);
  XML_SetCharacterDataHandler(parser_, &XmlReader::OnText);
  XML_SetStartDoctypeDeclHandler(parser_, &XmlReader::OnDoctype);
  XML_SetEntityDeclHandler(parser_, &XmlReader::OnEntity);
  // Never read anything outside the document.
  XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
}

XmlReader::~XmlReader() { XML_ParserFree(parser_); }

// Only the first error is kept. Stopping with XML_FALSE makes the stop final, so XML_Parse returns
// an error status and Feed then rethrows error_.
void XmlReader::Fail(std::exception_ptr error) {
  if (!error_) error_ = std::move(error);
  XML_StopParser(parser_, XML_FALSE);
}

void XmlReader::Refuse(const std::string& reason) {
  // Expat counts columns from 0, hence the +1. The position reported is wherever the parser stands
  // when the refusal is made.
  std::string where = " (line " + std::to_string(XML_GetCurrentLineNumber(parser_)) + ", column " +
                      std::to_string(XML_GetCurrentColumnNumber(parser_) + 1) + ")";
  Fail(std::make_exception_ptr(PartError(part_, reason + where)));
}

void XmlReader::OnStart(void* user, const char* name, const char** attributes) {
  auto* self = static_cast<XmlReader*>(user);
  // Events that expat still reports after a failure are ignored, so the handler sees nothing past
  // the error.
  if (self->error_) return;
  // depth_ counts the open elements. With the default limit of 256, the 257th nested start tag is
  // refused and never reaches the handler.
  if (++self->depth_ > self->limits_.max_depth) {
    self->Refuse("XML elements nest deeper than " + std::to_string(self->limits_.max_depth) +
                 " levels");
    return;
  }
  // An exception must not unwind through expat's C frames, so it is caught here, stored, and
  // rethrown from Feed.
  try {
    self->handler_->StartElement(name, attributes);
  } catch (...) {
    self->Fail(std::current_exception());
  }
}

void XmlReader::OnEnd(void* user, const char* name) {
  auto* self = static_cast<XmlReader*>(user);
  if (self->error_) return;
  // This mirrors the increment in OnStart, so siblings do not add up to depth.
  --self->depth_;
  try {
    self->handler_->EndElement(name);
  } catch (...) {
    self->Fail(std::current_exception());
  }
}

void XmlReader::OnText(void* user, const char* data, int length) {
  auto* self = static_cast<XmlReader*>(user);
  if (self->error_) return;
  try {
    self->handler_->Text(data, static_cast<size_t>(length));
  } catch (...) {
    self->Fail(std::current_exception());
  }
}

// Any DOCTYPE is refused as soon as it starts, whether or not it declares anything.
void XmlReader::OnDoctype(void* user, const char*, const char*, const char*, int) {
  static_cast<XmlReader*>(user)->Refuse(
      "XML document type declarations are not allowed (entity expansion and external entities "
      "are refused)");
}

void XmlReader::OnEntity(void* user, const char*, int, const char*, int, const char*, const char*,
                         const char*, const char*) {
  // If the doctype refusal already stored an error, Fail keeps that first one.
  static_cast<XmlReader*>(user)->Refuse("XML entity declarations are not allowed");
}

void XmlReader::Feed(const char* data, size_t length, bool last) {
  // expat takes int lengths; large chunks go in slices.
  constexpr size_t kSlice = size_t{1} << 30;
  do {
    size_t n = length < kSlice ? length : kSlice;
    // Only the slice that ends the input is marked final. For example, 2.5 GiB with last=true goes
    // in as 1 GiB, then 1 GiB, then a final 0.5 GiB. An empty chunk still runs once, so
    // ParseAll("") tells expat that the document ended.
    bool final_slice = last && n == length;
    XML_Status status = XML_Parse(parser_, data, static_cast<int>(n), final_slice ? 1 : 0);
    // This is checked before the status because a stop from Fail also turns the status into an
    // error, and the stored exception is the more precise one.
    if (error_) std::rethrow_exception(error_);
    if (status != XML_STATUS_OK) {
      throw PartError(part_, std::string("malformed XML: ") +
                                 XML_ErrorString(XML_GetErrorCode(parser_)) + " (line " +
                                 std::to_string(XML_GetCurrentLineNumber(parser_)) + ", column " +
                                 std::to_string(XML_GetCurrentColumnNumber(parser_) + 1) + ")");
    }
    data += n;
    length -= n;
  } while (length > 0);
}

const char* FindAttribute(const char** attributes, std::string_view name) {
  // The pairs are scanned in order and the first exact match wins, prefix included.
  for (const char** a = attributes; *a != nullptr; a += 2) {
    if (name == a[0]) return a[1];
  }
  return nullptr;
}

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a "_xHHHH_" at text[at], or -1.
long EscapedUnit(std::string_view text, size_t at) {
  // All seven characters are needed: "_x", four hex digits, then "_". The x must be lowercase, but
  // the digits may be either case, so "_x0041_" gives 0x41.
  if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') {
    return -1;
  }
  long code = 0;
  for (size_t k = 2; k < 6; ++k) {
    int v = HexValue(text[at + k]);
    if (v < 0) return -1;
    code = code * 16 + v;
  }
  return code;
}
}  // namespace

void AppendUtf8(std::string& out, char32_t code) {
  // For example, U+00E9 takes the two-byte branch: 0xC0 | 0x03 gives 0xC3, then 0x80 | 0x29 gives
  // 0xA9.
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

size_t EscapeAt(std::string_view text, size_t at, char32_t* code) {
  long unit = EscapedUnit(text, at);
  if (unit < 0) return 0;
  // A code outside the surrogate range decodes on its own, controls such as _x0009_ included.
  if (unit < 0xD800 || unit > 0xDFFF) {
    *code = static_cast<char32_t>(unit);
    return 7;
  }
  // Only a high surrogate (D800–DBFF) may start a pair. A leading low surrogate gets -1, which
  // fails the range test below.
  long low = unit <= 0xDBFF ? EscapedUnit(text, at + 7) : -1;
  if (low < 0xDC00 || low > 0xDFFF) return 0;  // a lone surrogate
  *code = static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
  return 14;
}

std::string DecodeEscapedText(std::string_view text) {
  // Text without "_x" can hold no escape, so it is copied unchanged.
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t code;
    if (size_t length = EscapeAt(text, i, &code); length > 0) {
      AppendUtf8(out, code);
      i += length;
    } else {
      // A byte that starts no decodable escape is copied as it is; this includes the underscore of
      // a lone surrogate's escape.
      out += text[i++];
    }
  }
  return out;
}

}  // namespace platform::xlsx
