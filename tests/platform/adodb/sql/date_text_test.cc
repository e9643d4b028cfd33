// Date texts as literals and date functions read them: the three orders of day, month and
// year, times with and without a date, and texts that are no date.
#include "platform/adodb/sql/date_text.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::adodb::testing {
namespace {

TEST(DateTextTest, ReadsDatesAndTimes) {
  struct Case {
    const char* text;
    double serial;
    bool has_time;
  };
  const Case cases[] = {
      {"12/25/2013", 41633, false},
      {"2013-12-25 10:30", 41633 + 10.5 / 24, true},
      {"25.12.2013 23:59:59", 41633 + 86399.0 / 86400, true},
      {" 12/25/13 ", 41633, false},
      {"1.1.30", 10959, false},
      {"10:30 PM", 22.5 / 24, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double serial = 0;
    bool has_time = true;
    ASSERT_TRUE(ParseDateText(c.text, &serial, &has_time));
    EXPECT_NEAR(serial, c.serial, 1e-9);
    EXPECT_EQ(has_time, c.has_time);
  }
}

TEST(DateTextTest, RefusesWhatIsNoDate) {
  for (const char* text : {"", "2013", "2/30/2013", "13/1/2013", "25.12.2013 24:00", "13:00 PM",
                           "12/25/2013 noon", "a/b/c"}) {
    SCOPED_TRACE(text);
    double serial = 0;
    bool has_time = false;
    EXPECT_FALSE(ParseDateText(text, &serial, &has_time));
  }
}

}  // namespace
}  // namespace platform::adodb::testing
