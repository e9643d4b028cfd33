// OdbcTextDecoder: makes the bytes a driver hands over as character data into UTF-8, so that no
// byte sequence from an external source reaches a workbook unchecked.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform::adodb {

class OdbcTextDecoder {
 public:
  // `charset` is the character set the connection declares for the driver's text (its
  // "Charset" key: "windows-1251", "KOI8-R", "latin1"...); empty or UTF-8 means UTF-8, what
  // drivers on this platform give. Throws AdoError naming a character set it does not know.
  explicit OdbcTextDecoder(std::string_view charset);
  ~OdbcTextDecoder();
  OdbcTextDecoder(const OdbcTextDecoder&) = delete;
  OdbcTextDecoder& operator=(const OdbcTextDecoder&) = delete;

  // Turns `bytes` into UTF-8 in place: from the declared character set when there is one;
  // otherwise UTF-8 is kept as it is and every invalid sequence (a stray byte, a cut or
  // overlong sequence, a surrogate, a code point past U+10FFFF) becomes U+FFFD. Returns true
  // when something had to be replaced. Pure ASCII costs one scan.
  bool Decode(std::string& bytes);

 private:
  struct Converter;
  std::unique_ptr<Converter> converter_;  // null for UTF-8
};

}  // namespace platform::adodb
