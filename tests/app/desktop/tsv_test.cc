// Tab-separated clipboard text: quoting of tabs, line breaks and quotes both ways.
#include "app/desktop/tsv.h"

#include <gtest/gtest.h>

namespace app::desktop {
namespace {

TEST(Tsv, WritesAndReadsWhatSpreadsheetProgramsExchange) {
  TextGrid grid = {{"a", "", "c"}, {"с\tтабом", "две\nстроки", "\"кавычки\""}};
  std::string text = WriteTsv(grid);
  EXPECT_EQ(text, "a\t\tc\n\"с\tтабом\"\t\"две\nстроки\"\t\"\"\"кавычки\"\"\"\n");
  EXPECT_EQ(ReadTsv(text), grid);
  EXPECT_EQ(ReadTsv("1\t2\r\n3\t4\r\n"), (TextGrid{{"1", "2"}, {"3", "4"}}));
  EXPECT_EQ(ReadTsv("одно"), (TextGrid{{"одно"}}));
  EXPECT_EQ(ReadTsv(""), TextGrid{});
  EXPECT_EQ(ReadTsv("\"не закрыто\tдальше"), (TextGrid{{"не закрыто\tдальше"}}));
  EXPECT_EQ(ReadTsv("a\"b\tc"), (TextGrid{{"a\"b", "c"}}));
}

}  // namespace
}  // namespace app::desktop
