// Decoding of driver text: validation and repair of UTF-8, other character sets through ICU.
#include "platform/adodb/odbc/text_decoder.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include "platform/adodb/ado_error.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {
namespace {

// The length of the well-formed UTF-8 sequence starting at `at`, or 0 when it is not one
// (the ranges of the Unicode standard's table of well-formed byte sequences).
size_t SequenceLength(std::string_view text, size_t at) {
  auto byte = [&](size_t i) -> unsigned {
    return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0x100;
  };
  auto continuation = [&](size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
    return byte(i) >= low && byte(i) <= high;
  };
  unsigned lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    unsigned low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    return continuation(1, low, high) && continuation(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    unsigned low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
  }
  return 0;
}

bool IsUtf8Name(std::string_view charset) {
  return charset.empty() || excel::EqualsIgnoreCase(charset, "UTF-8") ||
         excel::EqualsIgnoreCase(charset, "UTF8");
}

}  // namespace

struct OdbcTextDecoder::Converter {
  UConverter* handle = nullptr;
  ~Converter() { ucnv_close(handle); }
};

OdbcTextDecoder::OdbcTextDecoder(std::string_view charset) {
  if (IsUtf8Name(charset)) return;
  converter_ = std::make_unique<Converter>();
  UErrorCode status = U_ZERO_ERROR;
  converter_->handle = ucnv_open(std::string(charset).c_str(), &status);
  if (U_FAILURE(status)) {
    throw AdoError("The character set '" + std::string(charset) + "' (Charset) is not known.");
  }
}

OdbcTextDecoder::~OdbcTextDecoder() = default;

bool OdbcTextDecoder::Decode(std::string& bytes) {
  size_t ascii = 0;
  while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
  if (ascii == bytes.size()) return false;
  if (converter_) {
    // ICU substitutes U+FFFD for a byte the character set does not define.
    UErrorCode status = U_ZERO_ERROR;
    std::u16string wide(bytes.size() * 2 + 4, u'\0');  // a byte gives at most two units
    int32_t length =
        ucnv_toUChars(converter_->handle, wide.data(), static_cast<int32_t>(wide.size()),
                      bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) {
      bytes = "\xEF\xBF\xBD";  // nothing readable: the value stands for one unknown character
      return true;
    }
    wide.resize(static_cast<size_t>(length));
    bool replaced = wide.find(u'\uFFFD') != std::u16string::npos;
    std::string out(wide.size() * 3, '\0');
    int32_t out_length = 0, substitutions = 0;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &out_length, wide.data(),
                       static_cast<int32_t>(wide.size()), 0xFFFD, &substitutions, &status);
    out.resize(static_cast<size_t>(out_length));
    bytes = std::move(out);
    return replaced || substitutions > 0;
  }
  bool replaced = false;
  std::string out;
  size_t copied = 0;
  for (size_t at = ascii; at < bytes.size();) {
    size_t length = SequenceLength(bytes, at);
    if (length != 0) {
      at += length;
      continue;
    }
    if (!replaced) out.reserve(bytes.size() + 8);
    replaced = true;
    out.append(bytes, copied, at - copied);
    out += "\xEF\xBF\xBD";  // U+FFFD for the invalid byte
    copied = ++at;
  }
  if (!replaced) return false;
  out.append(bytes, copied, std::string::npos);
  bytes = std::move(out);
  return true;
}

}  // namespace platform::adodb
