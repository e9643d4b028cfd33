// The name quoting rule and its inverse.
#include "lumora/query/name_quoting.h"

#include <gtest/gtest.h>

namespace lumora::query {
namespace {

TEST(NameQuotingTest, QuoteAndUnquoteCases) {
  struct Case {
    const char* name;
    const char* quoted;
    const char* unquoted;  // UnquoteName of the quoted form
  } cases[] = {
      {"Лист1$", "[Лист1$]", "Лист1$"},
      {"Мои продажи", "[Мои продажи]", "Мои продажи"},
      {"Продажи", "Продажи", "Продажи"},
      {"Sales2013", "Sales2013", "Sales2013"},
      {"", "", ""},
      {"$", "[$]", "$"},
      {" ", "[ ]", " "},
      // Already enclosed: never enclosed a second time.
      {"[Лист1$]", "[Лист1$]", "Лист1$"},
      {"[Мои продажи]", "[Мои продажи]", "Мои продажи"},
      // A leading "[" alone is enough to leave the name as it is.
      {"[Лист 1", "[Лист 1", "Лист "},
      // Brackets elsewhere do not count.
      {"a [b]", "[a [b]]", "a [b]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QuoteName(c.name), c.quoted);
    EXPECT_EQ(QuoteName(QuoteName(c.name)), c.quoted);
    EXPECT_EQ(UnquoteName(c.quoted), c.unquoted);
  }
}

TEST(NameQuotingTest, UnquoteLeavesOtherNamesAndSurvivesALoneBracket) {
  EXPECT_EQ(UnquoteName("Лист1$"), "Лист1$");
  EXPECT_EQ(UnquoteName("x]"), "x]");
  EXPECT_EQ(UnquoteName("["), "");
  EXPECT_EQ(UnquoteName("[]"), "");
}

}  // namespace
}  // namespace lumora::query
