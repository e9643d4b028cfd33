// The option writer: every write leaves 30 positional fields and keeps the others.
#include "lumora/query/query_options.h"

#include <gtest/gtest.h>

#include "lumora/config/separated_list.h"

namespace lumora::query {
namespace {

// A list of n fields has n - 1 separators, so a full 30-field list holds 29 semicolons.
std::string Semicolons(int n) { return std::string(static_cast<size_t>(n), ';'); }

// WithOption sets the given field of a ';' list, counting from 1. It pads the list to 30 fields
// and keeps every other field and any beyond 30; field 0 leaves the list as it is.
TEST(QueryOptionsTest, WriterCases) {
  struct Case {
    const char* name;
    std::string options;
    int field;
    const char* value;
    std::string expected;
  } cases[] = {
      {"row limit on an empty cell", "", 2, "10", ";10" + Semicolons(28)},
      {"first field on an empty cell", "", 1, "True", "True" + Semicolons(29)},
      {"last field on an empty cell", "", 30, "x", Semicolons(29) + "x"},
      {"short list is padded and keeps its fields", "True;5;Итог$", 7, "Склад",
       "True;5;Итог$;;;;Склад" + Semicolons(23)},
      {"full list keeps every other field",
       "True;5;Итог$;False;True;False;Склад;True" + Semicolons(22), 3, "Отчет",
       "True;5;Отчет;False;True;False;Склад;True" + Semicolons(22)},
      {"a field can be emptied", "True;5" + Semicolons(28), 2, "", "True;" + Semicolons(28)},
      {"value with blanks is kept as typed", "", 2, " 5 ", "; 5 " + Semicolons(28)},
      // More than 30 fields: nothing is dropped.
      {"extra fields survive", Semicolons(31) + "z", 1, "True", "True" + Semicolons(31) + "z"},
      {"field 0 changes nothing", "a;b", 0, "x", "a;b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WithOption(c.options, c.field, c.value), c.expected);
  }
}

// Four writes in turn must not disturb each other; the QueryOptionField values serve as field
// numbers.
TEST(QueryOptionsTest, WrittenFieldsReadBackByPosition) {
  std::string options;
  options = WithOption(options, QueryOptionField::QueryTopValue, "25");
  options = WithOption(options, QueryOptionField::QueryDistinct, OptionFlagText(true));
  options = WithOption(options, QueryOptionField::QuerySource, "Склад");
  options = WithOption(options, QueryOptionField::QueryHeader, OptionFlagText(false));
  // Index 0 reads back "30", matching the 30 fields the writer leaves; the options themselves
  // start at index 1.
  EXPECT_EQ(config::ListField(0, options, ";"), "30");
  EXPECT_EQ(config::ListField(1, options, ";"), "True");
  EXPECT_EQ(config::ListField(2, options, ";"), "25");
  EXPECT_EQ(config::ListField(7, options, ";"), "Склад");
  EXPECT_EQ(config::ListField(8, options, ";"), "False");
  // Field 3 was never written and reads as empty.
  EXPECT_EQ(config::ListField(3, options, ";"), "");
}

// Only the exact text "True" is on: no case folding, no trimming, no numeric truth values.
TEST(QueryOptionsTest, FlagsAreOnOnlyForTheExactText) {
  EXPECT_TRUE(OptionFlagIsOn("True"));
  for (const char* off : {"False", "", "true", "TRUE", "True ", "1", "-1"}) {
    SCOPED_TRACE(off);
    EXPECT_FALSE(OptionFlagIsOn(off));
  }
}

}  // namespace
}  // namespace lumora::query
