// FastXmlReader: the reader for the large parts (worksheets, shared texts). A purpose-built
// scanner over UTF-8 input, several times faster than expat on cell markup, with the same
// protections as XmlReader: document type declarations refused (so no entity expansion and no
// external entities), only the five predefined entities and character references, depth
// capped, tags checked to match, UTF-8 validated. Documents in another encoding (a UTF-16
// byte order mark or an encoding declaration other than UTF-8) go to expat instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xlsx/xml_reader.h"

namespace platform::xlsx {

class FastXmlReader {
 public:
  // `part` names the document in error messages.
  FastXmlReader(XmlHandler& handler, std::string part, XmlLimits limits = {});
  ~FastXmlReader();
  FastXmlReader(const FastXmlReader&) = delete;
  FastXmlReader& operator=(const FastXmlReader&) = delete;

  // Parses the next chunk; `last` marks the end of the document. `utf8_checked` leading bytes
  // of the chunk are known to be valid UTF-8 continuing the chunks before (Utf8Checker, run on
  // the thread that inflates the part): they are not checked again. Throws PartError with the
  // line and column for malformed or refused XML, or the handler's own exception.
  void Feed(const char* data, size_t length, bool last, size_t utf8_checked = 0);

 private:
  enum class Encoding { Unknown, Utf8, Other };
  // The encoding the document's start declares (or its byte order mark shows); Unknown while
  // more of it is needed. *skip is set to the length of a UTF-8 byte order mark.
  static Encoding JudgeEncoding(std::string_view head, bool last, size_t* skip);
  // Feed once the encoding is known.
  void FeedStarted(const char* data, size_t length, bool last, size_t utf8_checked);
  // Parses what buffer_ holds and drops what was consumed; returns its length.
  size_t ParseBuffer(bool last);
  // Checks the UTF-8 of [begin + validated, begin + size) and parses complete tokens of the
  // region; returns how many bytes were consumed, and in *checked how many are valid UTF-8.
  size_t ParseRegion(const char* begin, size_t size, size_t validated, bool last, size_t* checked);
  // Parses complete tokens in [begin, end); returns how many bytes were consumed.
  size_t Parse(const char* begin, const char* end, bool last);
  // The handler's fast path for the element at `p`: its length, or 0.
  size_t WholeElement(const char* p, const char* end);
  bool StartTag(const char* p, const char* end, const char** next);
  bool EndTag(const char* p, const char* end, const char** next);
  void EmitText(const char* begin, const char* end);
  // Decodes entity and character references and normalises line ends; appends to `out`.
  void Decode(const char* begin, const char* end, bool attribute, std::string& out);
  [[noreturn]] void Fail(const std::string& reason, const char* at);

  XmlHandler* handler_;
  std::string part_;
  XmlLimits limits_;
  std::unique_ptr<XmlReader> fallback_;  // expat, for other encodings
  bool started_ = false;                 // the encoding check is done
  bool root_seen_ = false;
  bool root_closed_ = false;
  std::string buffer_;            // bytes a chunk left unparsed, waiting for the next
  size_t validated_ = 0;          // bytes at the start of buffer_ already checked as UTF-8
  const char* region_ = nullptr;  // the bytes being parsed (buffer_ or a chunk), for errors
  size_t region_size_ = 0;
  uint64_t lines_before_ = 0;      // line breaks in the consumed bytes
  std::string names_;              // open element names, back to back
  std::vector<size_t> name_ends_;  // end of each open name in names_
  std::string attribute_storage_;
  std::vector<size_t> attribute_offsets_;
  std::vector<const char*> attributes_;
  std::string text_;
};

}  // namespace platform::xlsx
