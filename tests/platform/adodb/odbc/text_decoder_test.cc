// The decoding of driver text: which byte sequences pass as they are (the quick check made on
// every fetched value) and what the repair makes of the others, in UTF-8 and a declared
// character set.
#include "platform/adodb/odbc/text_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::adodb {
namespace {

TEST(OdbcTextDecoderTest, QuickCheckAgreesWithTheRepair) {
  const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    const char* what;
    std::string bytes;
    std::string decoded;  // what Decode leaves; equal to bytes when the check passes them
  } cases[] = {
      {"empty", "", ""},
      {"ASCII past a word", "plain ASCII text, 8 bytes a step", "plain ASCII text, 8 bytes a step"},
      {"Cyrillic", "Ёлкин Фёдор", "Ёлкин Фёдор"},
      {"three and four bytes", "€ 𝄞", "€ 𝄞"},
      {"stray byte after a word of ASCII", "abcdefghij\xFFk", "abcdefghij" + kBad + "k"},
      {"lone continuation byte",
       "a\x80"
       "b",
       "a" + kBad + "b"},
      {"overlong two bytes", "\xC0\x80", kBad + kBad},
      {"surrogate", "\xED\xA0\x80", kBad + kBad + kBad},
      {"past U+10FFFF", "\xF4\x90\x80\x80", kBad + kBad + kBad + kBad},
      {"cut at the end", "Ж\xD0", "Ж" + kBad},
      {"two-byte lead before ASCII", "\xD0x", kBad + "x"},
  };
  OdbcTextDecoder decoder("");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = c.bytes;
    bool replaced = decoder.Decode(text);
    EXPECT_EQ(text, c.decoded);
    EXPECT_EQ(replaced, c.bytes != c.decoded);
    EXPECT_EQ(decoder.IsClean(c.bytes), c.bytes == c.decoded);
  }
}

// Under a declared character set only ASCII passes unread: every other byte means something
// else there than in UTF-8, valid UTF-8 included.
TEST(OdbcTextDecoderTest, DeclaredCharacterSetPassesOnlyAscii) {
  OdbcTextDecoder decoder("windows-1251");
  EXPECT_TRUE(decoder.IsClean("plain ASCII text"));
  EXPECT_FALSE(decoder.IsClean("Ж"));
  std::string text = "\xCF\xF0\xE8\xE2\xE5\xF2";  // "Привет" in windows-1251
  EXPECT_FALSE(decoder.IsClean(text));
  EXPECT_FALSE(decoder.Decode(text));
  EXPECT_EQ(text, "Привет");
}

}  // namespace
}  // namespace platform::adodb
