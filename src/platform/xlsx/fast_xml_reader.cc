// FastXmlReader: a streaming scanner for well-formed UTF-8 XML, refusing what XmlReader
// refuses; see the header for what it accepts.
#include "platform/xlsx/fast_xml_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/xlsx/utf8_check.h"
#include "platform/xlsx/xlsx_error.h"

namespace platform::xlsx {
namespace {

// Character classes, looked up rather than compared: the scanner's inner loops run over
// every byte of the largest parts.
enum : uint8_t { kSpace = 1, kDelimiter = 2 };
// Each byte's class is one table entry, built at compile time. The four whitespace bytes are both
// space and delimiter, so a name ends at whitespace as well as at '/', '>', '=', '<' or a quote.
struct CharClasses {
  uint8_t table[256] = {};
  constexpr CharClasses() {
    for (char c : {' ', '\t', '\n', '\r'})
      table[static_cast<unsigned char>(c)] = kSpace | kDelimiter;
    for (char c : {'/', '>', '=', '<', '"', '\''})
      table[static_cast<unsigned char>(c)] = kDelimiter;
  }
};
constexpr CharClasses kClasses;

inline bool IsSpace(char c) { return kClasses.table[static_cast<unsigned char>(c)] & kSpace; }
inline bool IsNameDelimiter(char c) {
  return kClasses.table[static_cast<unsigned char>(c)] & kDelimiter;
}

// Only the first byte of a name is checked. Every byte from 0x80 up passes, so non-ASCII names are
// accepted without decoding them; digits, '-' and '.' cannot start a name.
bool IsNameStart(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || u >= 0x80;
}

// Returns nullptr rather than `end` so callers can tell "not here yet" apart from a match. The
// length test returns early when the range is too short to hold the needle.
const char* Find(const char* begin, const char* end, const char* needle, size_t n) {
  if (static_cast<size_t>(end - begin) < n) return nullptr;
  const char* found = std::search(begin, end, needle, needle + n);
  return found == end ? nullptr : found;
}

bool StartsWith(const char* p, const char* end, const char* prefix) {
  size_t n = std::strlen(prefix);
  return static_cast<size_t>(end - p) >= n && std::memcmp(p, prefix, n) == 0;
}

// True when `p` (fewer bytes than `prefix`) could still become `prefix`.
bool CouldStart(const char* p, const char* end, const char* prefix) {
  // For example, with "<!-" as the last three bytes, have is 3 < 4 and the bytes match, so Parse
  // waits instead of taking the cut comment for a doctype.
  size_t have = static_cast<size_t>(end - p);
  return have < std::strlen(prefix) && std::memcmp(p, prefix, have) == 0;
}

// Line breaks in [begin, end), found with memchr: the parts are long and have few lines.
uint64_t CountLines(const char* begin, const char* end) {
  uint64_t lines = 0;
  while (begin < end) {
    const void* found = std::memchr(begin, '\n', static_cast<size_t>(end - begin));
    if (found == nullptr) break;
    ++lines;
    begin = static_cast<const char*>(found) + 1;
  }
  return lines;
}

// Starts with "XML ", so Fail gives it without the "malformed XML: " prefix.
constexpr char kDoctypeRefused[] =
    "XML document type declarations are not allowed (entity expansion and external entities are "
    "refused)";

}  // namespace

FastXmlReader::FastXmlReader(XmlHandler& handler, std::string part, XmlLimits limits)
    : handler_(&handler), part_(std::move(part)), limits_(limits) {}

FastXmlReader::~FastXmlReader() = default;

void FastXmlReader::Fail(const std::string& reason, const char* at) {
  const char* begin = region_;
  if (at < begin || at > begin + region_size_) at = begin + region_size_;
  uint64_t line = lines_before_ + 1 + static_cast<uint64_t>(std::count(begin, at, '\n'));
  const char* line_start = at;
  while (line_start > begin && line_start[-1] != '\n') --line_start;
  std::string where =
      " (line " + std::to_string(line) + ", column " + std::to_string(at - line_start + 1) + ")";
  // Refusals (the doctype and depth messages) start with "XML " and are kept apart from syntax
  // errors.
  bool refusal = reason.rfind("XML ", 0) == 0;
  throw PartError(part_, (refusal ? "" : "malformed XML: ") + reason + where);
}

void FastXmlReader::Feed(const char* data, size_t length, bool last, size_t utf8_checked) {
  if (fallback_) {
    fallback_->Feed(data, length, last);
    return;
  }
  if (started_) {
    FeedStarted(data, length, last, utf8_checked);
    return;
  }
  // The encoding is judged from the document's start, which the first chunk nearly always
  // holds whole: that chunk is then parsed where it lies, like the others.
  bool in_place = buffer_.empty();
  if (!in_place) buffer_.append(data, length);
  std::string_view head = in_place ? std::string_view(data, length) : std::string_view(buffer_);
  size_t skip = 0;
  switch (JudgeEncoding(head, last, &skip)) {
    case Encoding::Unknown:
      // The chunk belongs to the caller, so the undecided start is copied to be judged again with
      // the next chunk.
      if (in_place) buffer_.assign(data, length);
      return;
    case Encoding::Other: {
      started_ = true;
      fallback_ = std::make_unique<XmlReader>(*handler_, part_, limits_);
      // Copied because `head` may view buffer_, which is cleared on the next line.
      std::string pending(head.substr(skip));  // without a UTF-8 byte order mark
      buffer_.clear();
      fallback_->Feed(pending.data(), pending.size(), last);
      return;
    }
    case Encoding::Utf8:
      started_ = true;
      if (in_place) {
        FeedStarted(data + skip, length - skip, last,
                    utf8_checked > skip ? utf8_checked - skip : 0);
      } else {
        buffer_.erase(0, skip);
        ParseBuffer(last);
      }
      return;
  }
}

FastXmlReader::Encoding FastXmlReader::JudgeEncoding(std::string_view head, bool last,
                                                     size_t* skip) {
  // Five bytes are needed to compare with "<?xml"; a shorter start waits unless the document has
  // ended.
  if (head.size() < 5 && !last) return Encoding::Unknown;
  if (head.size() >= 2 &&
      ((head[0] == '\xFF' && head[1] == '\xFE') || (head[0] == '\xFE' && head[1] == '\xFF'))) {
    return Encoding::Other;
  }
  if (head.substr(0, 3) == "\xEF\xBB\xBF") {
    *skip = 3;
    head.remove_prefix(3);
  }
  // A document with no declaration is taken as UTF-8.
  if (head.substr(0, 5) != "<?xml") return Encoding::Utf8;
  size_t close = head.find("?>");
  // An unclosed declaration is waited for only up to 4096 bytes. Past that, or at the end,
  // `declaration` is empty below and the document counts as UTF-8.
  if (close == std::string_view::npos && !last && head.size() < 4096) return Encoding::Unknown;
  std::string_view declaration = head.substr(0, close == std::string_view::npos ? 0 : close);
  size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return Encoding::Utf8;
  size_t quote = declaration.find_first_of("\"'", at);
  size_t end =
      quote == std::string_view::npos ? quote : declaration.find(declaration[quote], quote + 1);
  // A missing quote, or one never closed, leaves the encoding unread and the document counts as
  // UTF-8.
  if (end == std::string_view::npos) return Encoding::Utf8;
  std::string encoding(declaration.substr(quote + 1, end - quote - 1));
  for (char& c : encoding) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Compared in lower case: encoding="UTF-8" gives utf-8 and stays here, while "ISO-8859-1" goes
  // to expat.
  return encoding == "utf-8" || encoding == "utf8" ? Encoding::Utf8 : Encoding::Other;
}

void FastXmlReader::FeedStarted(const char* data, size_t length, bool last, size_t utf8_checked) {
  // Chunks are parsed where they lie; only what a chunk leaves unparsed (an element cut by its
  // end) is copied, and then joined by the start of the next chunk until the parse is past it.
  if (!buffer_.empty()) {
    // For example, a 100-byte cut tag with a 64 KiB chunk: 4096 bytes are joined to it and parsed.
    // If the parse passes byte 100, the rest of the chunk is parsed in place from that point.
    constexpr size_t kBridgeBytes = 4096;  // a few rows or many cells
    size_t tail = buffer_.size();
    size_t bridge = std::min(length, kBridgeBytes);
    buffer_.append(data, bridge);
    // `last` holds only when the whole chunk was joined; otherwise more of the chunk follows.
    size_t parsed = ParseBuffer(last && bridge == length);
    if (bridge == length) return;
    if (parsed < tail) {
      // Still inside the element the last chunk cut: the rest of this chunk joins it.
      buffer_.append(data + bridge, length - bridge);
      ParseBuffer(last);
      return;
    }
    size_t from = parsed - tail;  // where the parse stands in `data`, past any sequence cut
    buffer_.clear();
    data += from;
    length -= from;
    utf8_checked = utf8_checked > from ? utf8_checked - from : 0;
  }
  size_t checked = 0;
  size_t consumed = ParseRegion(data, length, std::min(utf8_checked, length), last, &checked);
  // The unparsed tail is copied because the chunk does not outlive this call. Its bytes already
  // checked as UTF-8 carry over in validated_.
  buffer_.assign(data + consumed, length - consumed);
  validated_ = checked - consumed;
}

size_t FastXmlReader::ParseBuffer(bool last) {
  size_t checked = 0;
  size_t consumed = ParseRegion(buffer_.data(), buffer_.size(), validated_, last, &checked);
  buffer_.erase(0, consumed);
  validated_ = checked - consumed;
  return consumed;
}

size_t FastXmlReader::ParseRegion(const char* begin, size_t size, size_t validated, bool last,
                                  size_t* checked) {
  // Recorded for Fail, which places its line and column within this region.
  region_ = begin;
  region_size_ = size;
  // Only complete UTF-8 sequences are parsed; one cut by the region's end waits.
  const char* bad = nullptr;
  // Checking starts past the bytes known valid. valid_end stops before a sequence cut by the
  // region's end, and `bad` is set only for an invalid one.
  const char* valid_end = ValidateUtf8(begin + validated, begin + size, last, &bad);
  // Judged by `bad`: the end of an empty region of no data (the last Feed's) is nullptr too.
  if (bad != nullptr) Fail("not well-formed (invalid token)", bad);
  size_t parse_end = static_cast<size_t>(valid_end - begin);
  // The document counts as ended only when no cut sequence is held back.
  size_t consumed = Parse(begin, begin + parse_end, last && parse_end == size);
  // Only consumed bytes are counted, since the unconsumed ones are seen again in the next region.
  lines_before_ += CountLines(begin, begin + consumed);
  *checked = parse_end;
  return consumed;
}

size_t FastXmlReader::Parse(const char* begin, const char* end, bool last) {
  const char* p = begin;
  while (p < end) {
    if (*p != '<') {
      const char* lt = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
      if (lt == nullptr) {
        // Text with no '<' after it waits for more input, so each run reaches the handler in one
        // piece with its references whole.
        if (!last) break;
        lt = end;
      }
      // Text outside the root element may only be whitespace.
      if (!root_seen_ || root_closed_) {
        for (const char* q = p; q < lt; ++q) {
          if (!IsSpace(*q)) Fail(root_closed_ ? "junk after document element" : "syntax error", q);
        }
      } else {
        EmitText(p, lt);
      }
      p = lt;
      continue;
    }
    // Two bytes are needed to tell which kind of token starts here.
    if (end - p < 2) break;
    const char* next = nullptr;
    char c = p[1];
    if (c == '/') {
      if (!EndTag(p, end, &next)) break;
    } else if (c == '?') {
      const char* close = Find(p + 2, end, "?>", 2);
      if (close == nullptr) break;
      next = close + 2;
    } else if (c == '!') {
      if (CouldStart(p, end, "<!--") || CouldStart(p, end, "<![CDATA[")) break;
      if (StartsWith(p, end, "<!--")) {
        const char* close = Find(p + 4, end, "-->", 3);
        if (close == nullptr) break;
        next = close + 3;
      } else if (StartsWith(p, end, "<![CDATA[")) {
        if (!root_seen_ || root_closed_) Fail("syntax error", p);
        const char* close = Find(p + 9, end, "]]>", 3);
        if (close == nullptr) break;
        const char* text = p + 9;
        // A carriage return is rewritten only when the section holds one: CRLF and a lone CR both
        // become "\n". An empty section emits nothing.
        if (std::memchr(text, '\r', static_cast<size_t>(close - text)) != nullptr) {
          text_.clear();
          for (const char* q = text; q < close; ++q) {
            if (*q == '\r') {
              if (q + 1 < close && q[1] == '\n') continue;
              text_ += '\n';
            } else {
              text_ += *q;
            }
          }
          handler_->Text(text_.data(), text_.size());
        } else if (close > text) {
          handler_->Text(text, static_cast<size_t>(close - text));
        }
        next = close + 3;
      } else {
        // Any other "<!" construct is a doctype or something like one, and it is refused.
        Fail(kDoctypeRefused, p);
      }
    } else if (size_t whole = WholeElement(p, end)) {
      next = p + whole;
    } else {
      if (!StartTag(p, end, &next)) break;
    }
    p = next;
  }
  if (last) {
    if (p < end) Fail("unclosed token", p);
    if (!root_seen_ || !name_ends_.empty()) Fail("no element found", end);
  }
  return static_cast<size_t>(p - begin);
}

size_t FastXmlReader::WholeElement(const char* p, const char* end) {
  // Inside the root only, and with room for the element and a child below the depth cap.
  if (!root_seen_ || root_closed_ || static_cast<int>(name_ends_.size()) + 2 > limits_.max_depth) {
    return 0;
  }
  return handler_->WholeElement(p, end);
}

// Returns false, with no element opened, when the tag is cut by `end`. It is then parsed again
// from the start once more bytes arrive, which is why the attribute buffers are cleared first.
bool FastXmlReader::StartTag(const char* p, const char* end, const char** next) {
  if (root_closed_) Fail("junk after document element", p);
  const char* q = p + 1;
  if (q >= end) return false;
  if (!IsNameStart(*q)) Fail("not well-formed (invalid token)", q);
  while (q < end && !IsNameDelimiter(*q)) ++q;
  if (q >= end) return false;
  std::string_view name(p + 1, static_cast<size_t>(q - p - 1));
  attribute_storage_.clear();
  attribute_offsets_.clear();
  bool empty = false;
  for (;;) {
    bool spaced = false;
    while (q < end && IsSpace(*q)) {
      ++q;
      spaced = true;
    }
    if (q >= end) return false;
    if (*q == '>') {
      ++q;
      break;
    }
    if (*q == '/') {
      if (q + 1 >= end) return false;
      if (q[1] != '>') Fail("not well-formed (invalid token)", q);
      q += 2;
      empty = true;
      break;
    }
    // An attribute must follow whitespace, so `<c r="A1"s="2">` is refused.
    if (!spaced || !IsNameStart(*q)) Fail("not well-formed (invalid token)", q);
    const char* attribute = q;
    while (q < end && !IsNameDelimiter(*q)) ++q;
    const char* attribute_end = q;
    while (q < end && IsSpace(*q)) ++q;
    if (q >= end) return false;
    if (*q != '=') Fail("not well-formed (invalid token)", q);
    ++q;
    while (q < end && IsSpace(*q)) ++q;
    if (q >= end) return false;
    char quote = *q;
    if (quote != '"' && quote != '\'') Fail("not well-formed (invalid token)", q);
    ++q;
    const char* value_end =
        static_cast<const char*>(std::memchr(q, quote, static_cast<size_t>(end - q)));
    if (value_end == nullptr) return false;
    if (std::memchr(q, '<', static_cast<size_t>(value_end - q)) != nullptr) {
      Fail("not well-formed (invalid token)", q);
    }
    // Each name and value is stored in the same buffer, each ended by '\0'. Offsets are kept
    // instead of pointers because later appends may move the buffer.
    attribute_offsets_.push_back(attribute_storage_.size());
    attribute_storage_.append(attribute, static_cast<size_t>(attribute_end - attribute));
    attribute_storage_ += '\0';
    attribute_offsets_.push_back(attribute_storage_.size());
    Decode(q, value_end, true, attribute_storage_);
    attribute_storage_ += '\0';
    q = value_end + 1;
  }
  if (static_cast<int>(name_ends_.size()) + 1 > limits_.max_depth) {
    Fail("XML elements nest deeper than " + std::to_string(limits_.max_depth) + " levels", p);
  }
  // The array alternates name and value and ends with nullptr, in expat's form. Names sit at the
  // even indices, and each is compared with every earlier name.
  attributes_.clear();
  for (size_t offset : attribute_offsets_)
    attributes_.push_back(attribute_storage_.data() + offset);
  attributes_.push_back(nullptr);
  for (size_t i = 2; i + 1 < attributes_.size(); i += 2) {
    for (size_t k = 0; k < i; k += 2) {
      if (std::strcmp(attributes_[i], attributes_[k]) == 0) Fail("duplicate attribute", p);
    }
  }
  root_seen_ = true;
  // Open names are stored back to back. For example, with "worksheetsheetDatarow", name_ends_
  // holds 9, 18 and 21.
  names_.append(name.data(), name.size());
  name_ends_.push_back(names_.size());
  handler_->StartElement(name, attributes_.data());
  // A self-closing tag opens and closes at once, so the handler sees a matching start and end.
  if (empty) {
    name_ends_.pop_back();
    names_.resize(name_ends_.empty() ? 0 : name_ends_.back());
    handler_->EndElement(name);
    if (name_ends_.empty()) root_closed_ = true;
  }
  *next = q;
  return true;
}

bool FastXmlReader::EndTag(const char* p, const char* end, const char** next) {
  const char* q = p + 2;
  while (q < end && !IsNameDelimiter(*q)) ++q;
  std::string_view name(p + 2, static_cast<size_t>(q - p - 2));
  while (q < end && IsSpace(*q)) ++q;
  if (q >= end) return false;
  if (*q != '>') Fail("not well-formed (invalid token)", q);
  // An end tag with nothing open is junk, whether before the root or after it.
  if (name_ends_.empty()) Fail("junk after document element", p);
  // The last open name starts where the one before it ends. With ends 9, 18 and 21 that is 18,
  // giving "row".
  size_t start = name_ends_.size() > 1 ? name_ends_[name_ends_.size() - 2] : 0;
  if (std::string_view(names_).substr(start) != name) Fail("mismatched tag", p);
  name_ends_.pop_back();
  names_.resize(start);
  handler_->EndElement(name);
  if (name_ends_.empty()) root_closed_ = true;
  *next = q + 1;
  return true;
}

void FastXmlReader::EmitText(const char* begin, const char* end) {
  if (begin == end) return;
  size_t n = static_cast<size_t>(end - begin);
  // Text with no reference and no carriage return goes to the handler straight from the input,
  // with no copy.
  if (std::memchr(begin, '&', n) == nullptr && std::memchr(begin, '\r', n) == nullptr) {
    handler_->Text(begin, n);
    return;
  }
  text_.clear();
  Decode(begin, end, false, text_);
  handler_->Text(text_.data(), text_.size());
}

// Plain bytes are copied a run at a time. In attribute values, tabs, line feeds, CR and CRLF each
// become one space; in text, CR and CRLF become "\n".
void FastXmlReader::Decode(const char* begin, const char* end, bool attribute, std::string& out) {
  const char* run = begin;  // start of the bytes copied as they are
  for (const char* p = begin; p < end; ++p) {
    char c = *p;
    if (c != '&' && c != '\r' && !(attribute && (c == '\n' || c == '\t'))) continue;
    out.append(run, static_cast<size_t>(p - run));
    if (c == '\r') {
      if (p + 1 < end && p[1] == '\n') ++p;
      out += attribute ? ' ' : '\n';
    } else if (c != '&') {
      out += ' ';
    } else {
      const char* semicolon =
          static_cast<const char*>(std::memchr(p, ';', static_cast<size_t>(end - p)));
      // References longer than twelve bytes are refused, which bounds the search for the ';'.
      if (semicolon == nullptr || semicolon - p > 12) Fail("not well-formed (invalid token)", p);
      std::string_view entity(p + 1, static_cast<size_t>(semicolon - p - 1));
      if (entity == "lt") {
        out += '<';
      } else if (entity == "gt") {
        out += '>';
      } else if (entity == "amp") {
        out += '&';
      } else if (entity == "quot") {
        out += '"';
      } else if (entity == "apos") {
        out += '\'';
      } else if (entity.size() >= 2 && entity[0] == '#') {
        // Only a lower-case 'x' marks hex, so "&#X41;" is refused at its 'X'.
        bool hex = entity[1] == 'x';
        uint32_t code = 0;
        std::string_view digits = entity.substr(hex ? 2 : 1);
        if (digits.empty()) Fail("not well-formed (invalid token)", p);
        for (char d : digits) {
          int v = d >= '0' && d <= '9'          ? d - '0'
                  : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                  : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                : -1;
          // The bound is checked before each multiply, so the code stays under 0x10FFFF * 16 + 15
          // and cannot overflow. For example, "&#x41;" gives 65, which is appended as 'A'.
          if (v < 0 || code > 0x10FFFF) Fail("not well-formed (invalid token)", p);
          code = code * (hex ? 16 : 10) + static_cast<uint32_t>(v);
        }
        // Only characters XML allows are accepted, so references to NUL, most control codes and
        // surrogates are refused.
        bool valid = code == 0x9 || code == 0xA || code == 0xD ||
                     (code >= 0x20 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) ||
                     (code >= 0x10000 && code <= 0x10FFFF);
        if (!valid) Fail("reference to invalid character number", p);
        AppendUtf8(out, code);
      } else {
        Fail("undefined entity", p);
      }
      p = semicolon;
    }
    run = p + 1;
  }
  out.append(run, static_cast<size_t>(end - run));
}

}  // namespace platform::xlsx
