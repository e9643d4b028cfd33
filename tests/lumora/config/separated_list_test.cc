// Separated lists: field counting, the four index rules of ListField and empty fields.
#include "lumora/config/separated_list.h"

#include <gtest/gtest.h>

namespace lumora::config {
namespace {

TEST(SeparatedListTest, ListFieldCases) {
  struct Case {
    int index;
    const char* text;
    const char* separator;
    const char* expected;
  } cases[] = {
      // An empty text has one, empty, field.
      {0, "", ";", "1"},
      {1, "", ";", ""},
      {2, "", ";", ""},
      {-1, "", ";", ""},
      // A text without the separator is its own single field.
      {0, "abc", ";", "1"},
      {1, "abc", ";", "abc"},
      {2, "abc", ";", ""},
      {-1, "abc", ";", "abc"},
      // Counting forward and from the end.
      {0, "a;b;c", ";", "3"},
      {1, "a;b;c", ";", "a"},
      {3, "a;b;c", ";", "c"},
      {4, "a;b;c", ";", ""},
      {-1, "a;b;c", ";", "c"},
      {-3, "a;b;c", ";", "a"},
      // Below the first field: -4 lands on 0 (the count), -5 on -1 and so on round again.
      {-4, "a;b;c", ";", "3"},
      {-5, "a;b;c", ";", "c"},
      {-7, "a;b;c", ";", "a"},
      {-8, "a;b;c", ";", "3"},
      // Empty fields count like any other, also at both ends.
      {2, "a;;c", ";", ""},
      {3, "a;;c", ";", "c"},
      {0, ";", ";", "2"},
      {1, ";a;", ";", ""},
      {2, ";a;", ";", "a"},
      {3, ";a;", ";", ""},
      // Fields are not trimmed.
      {2, "a; b ;c", ";", " b "},
      // The connection list's two separators.
      {2, "Склад^DSN=sklad;UID=u", "^", "DSN=sklad;UID=u"},
      {2, "one^x,two^y", ",", "two^y"},
      // Multi-byte text around the separator.
      {2, "Город;Сумма", ";", "Сумма"},
      {-2, "Город;Сумма", ";", "Город"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("index ") + std::to_string(c.index) + " of '" + c.text + "'");
    EXPECT_EQ(ListField(c.index, c.text, c.separator), c.expected);
  }
}

TEST(SeparatedListTest, CountOccurrencesDoesNotOverlapAndIsCaseSensitive) {
  EXPECT_EQ(CountOccurrences(";", ""), 0);
  EXPECT_EQ(CountOccurrences(";", ";;;"), 3);
  EXPECT_EQ(CountOccurrences("aa", "aaaa"), 2);
  EXPECT_EQ(CountOccurrences("aa", "aaa"), 1);
  EXPECT_EQ(CountOccurrences("И", "и;И;и"), 1);
  EXPECT_EQ(CountOccurrences("^", "a^b,c"), 1);
}

TEST(SeparatedListTest, SplitFieldsAgreesWithListField) {
  for (const char* text : {"", "a", "a;;c", ";", "x;y;z;", "Город;;Сумма"}) {
    SCOPED_TRACE(text);
    const std::vector<std::string> fields = SplitFields(text, ";");
    ASSERT_EQ(std::to_string(fields.size()), ListField(0, text, ";"));
    for (size_t i = 0; i < fields.size(); ++i) {
      EXPECT_EQ(fields[i], ListField(static_cast<int>(i) + 1, text, ";"));
    }
  }
}

}  // namespace
}  // namespace lumora::config
