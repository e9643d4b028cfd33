// XmlReader: the expat parser, streaming, hardened against hostile input. It reads the small
// parts (which XmlNode builds trees from) and the large ones (worksheets, shared texts) that
// FastXmlReader hands over for being in an encoding other than UTF-8. Its protections are the
// ones FastXmlReader copies: no document type declarations at all (hence no entity expansion
// and no external entities ever fetched) and a cap on element depth.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

struct XML_ParserStruct;

namespace platform::xlsx {

// Receives parse events. Element names arrive as written, prefix included ("x:row"); a
// handler that cares compares LocalName(name). Attributes are a null-terminated array of
// name, value pairs, values already unescaped. Text may arrive in several pieces. A handler
// may throw: the reader stops and rethrows from Feed.
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void StartElement(std::string_view name, const char** attributes) = 0;
  virtual void EndElement(std::string_view name) = 0;
  virtual void Text(const char* /*data*/, size_t /*length*/) {}
  // A fast path for a handler's most frequent element, taken by FastXmlReader only: called at
  // a start tag with [begin, end) the valid UTF-8 from its "<" on. A handler may read a whole
  // element there (start tag to end tag, of a shape it knows to be well-formed and that the
  // events would read the same) and return its length; 0 asks for the ordinary events.
  virtual size_t WholeElement(const char* /*begin*/, const char* /*end*/) { return 0; }
};

struct XmlLimits {
  int max_depth = 256;  // Office parts nest a few dozen levels at most
};

class XmlReader {
 public:
  // `part` names the document in error messages.
  XmlReader(XmlHandler& handler, std::string part, XmlLimits limits = {});
  ~XmlReader();
  XmlReader(const XmlReader&) = delete;
  XmlReader& operator=(const XmlReader&) = delete;

  // Parses the next chunk; `last` marks the end of the document. Throws PartError with the
  // line and column for malformed or refused XML, or the handler's own exception.
  void Feed(const char* data, size_t length, bool last);
  // Parses a whole document.
  void ParseAll(std::string_view document) { Feed(document.data(), document.size(), true); }
  const std::string& PartName() const { return part_; }

 private:
  static void OnStart(void* self, const char* name, const char** attributes);
  static void OnEnd(void* self, const char* name);
  static void OnText(void* self, const char* data, int length);
  static void OnDoctype(void* self, const char* name, const char* sysid, const char* pubid,
                        int has_internal_subset);
  static void OnEntity(void* self, const char* name, int is_parameter, const char* value,
                       int value_length, const char* base, const char* system_id,
                       const char* public_id, const char* notation);
  void Fail(std::exception_ptr error);
  void Refuse(const std::string& reason);

  XmlHandler* handler_;
  std::string part_;
  XmlLimits limits_;
  XML_ParserStruct* parser_;
  int depth_ = 0;
  std::exception_ptr error_;
};

// "row" for "x:row" and "row".
inline std::string_view LocalName(std::string_view name) {
  size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The value of an attribute in an expat attribute array, or nullptr.
const char* FindAttribute(const char** attributes, std::string_view name);

// Appends the UTF-8 form of a code point (below U+110000, no surrogate).
void AppendUtf8(std::string& out, char32_t code);

// Decodes the _xHHHH_ escapes that spreadsheet text uses for characters XML cannot carry. An
// escaped surrogate pair (_xD83D__xDE00_) becomes its one character; the escape of a lone
// surrogate (_xD801_) is kept as written, since it stands for no character: the result is
// always valid UTF-8, and the text is written back as it was.
std::string DecodeEscapedText(std::string_view text);
// The length of the escape DecodeEscapedText decodes at text[at] (7, or 14 for a surrogate
// pair), its code point in *code; 0 where it decodes none.
size_t EscapeAt(std::string_view text, size_t at, char32_t* code);

}  // namespace platform::xlsx
