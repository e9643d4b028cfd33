// The host's conversions: text of numbers and dates, parsing, 16-bit rounding, case folding.
#include "platform/excel/conversions.h"

#include <gtest/gtest.h>

#include "platform/excel/host_error.h"
#include "platform/excel/unicode.h"

namespace platform::excel {
namespace {

// Pairs each value with the text ToText gives for it. Empty and Null both give "". Negative zero
// shows as "0". One third shows 16 significant digits. Booleans are "True" and "False". Dates are
// day.month.year, with a time only when the serial has a fraction: 41633.5 gives 12:00:00. Serial
// 0 is 30.12.1899.
TEST(ConversionsTest, TextOfValues) {
  struct Case {
    Variant value;
    std::string text;
  } cases[] = {
      {Variant(), ""},
      {Variant::Null(), ""},
      {Variant(3.0), "3"},
      {Variant(-2.5), "-2.5"},
      {Variant(0.1), "0.1"},
      {Variant(1.0 / 3), "0.3333333333333333"},
      {Variant(1234567.0), "1234567"},
      {Variant(1e21), "1e+21"},
      {Variant(-0.0), "0"},
      {Variant(true), "True"},
      {Variant(false), "False"},
      {Variant(DateSerial{41633}), "25.12.2013"},
      {Variant(DateSerial{41633.5}), "25.12.2013 12:00:00"},
      {Variant(DateSerial{0}), "30.12.1899"},
      {Variant(CellError::NA), "#N/A"},
      {Variant("Город"), "Город"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ToText(c.value), c.text);
  }
}

TEST(ConversionsTest, ParsesNumbersAndRejectsTheRest) {
  double n = 0;
  // Surrounding spaces, a plus or minus sign, an exponent in either case and a leading dot are all
  // accepted.
  for (auto [text, expected] : std::vector<std::pair<const char*, double>>{
           {"3", 3}, {" -2.5 ", -2.5}, {"+7", 7}, {"1e3", 1000}, {".5", 0.5}, {"1E-2", 0.01}}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(ParseNumber(text, &n));
    EXPECT_DOUBLE_EQ(n, expected);
  }
  // Rejected: empty text, a comma decimal, inf and nan, an inner space, a doubled sign, trailing
  // letters and a lone sign.
  for (const char* bad : {"", "abc", "1,5", "inf", "nan", "1 2", "--1", "12abc", "+"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseNumber(bad, &n));
  }
}

TEST(ConversionsTest, DatesRoundTripThroughText) {
  DateSerial d;
  ASSERT_TRUE(ParseDate("25.12.2013", &d));
  EXPECT_EQ(d.serial, 41633);
  // A single-digit day and month are accepted and come back with two digits each; seconds that
  // were not given print as 00.
  ASSERT_TRUE(ParseDate("1.3.1900 06:30", &d));
  EXPECT_EQ(FormatDate(d), "01.03.1900 06:30:00");
  ASSERT_TRUE(ParseDate("29.02.2000 23:59:59", &d));
  EXPECT_EQ(FormatDate(d), "29.02.2000 23:59:59");
  // Rejected: 29 February in a non-leap year, day 32, month 13, a two-digit year, hyphens, hour 24
  // and a single-digit minute.
  for (const char* bad : {"29.02.2001", "32.01.2000", "1.13.2000", "01.01.20", "1-1-2000",
                          "01.01.2000 24:00", "01.01.2000 1:5"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseDate(bad, &d));
  }
  // Out-of-range parts roll over. Month 13 becomes January of the next year, month 0 becomes
  // December of the year before, and day 0 becomes the last day of the month before.
  EXPECT_EQ(SerialFromYmd(2013, 13, 1), SerialFromYmd(2014, 1, 1));
  EXPECT_EQ(SerialFromYmd(2014, 0, 1), SerialFromYmd(2013, 12, 1));
  EXPECT_EQ(SerialFromYmd(2014, 3, 0), SerialFromYmd(2014, 2, 28));
}

TEST(ConversionsTest, SixteenBitConversionRoundsHalfToEvenAndOverflows) {
  // Halves round to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Empty gives 0 and true gives
  // -1. Numeric text is parsed first.
  EXPECT_EQ(ToInt16(Variant(2.5)), 2);
  EXPECT_EQ(ToInt16(Variant(3.5)), 4);
  EXPECT_EQ(ToInt16(Variant(-2.5)), -2);
  EXPECT_EQ(ToInt16(Variant("12")), 12);
  EXPECT_EQ(ToInt16(Variant()), 0);
  EXPECT_EQ(ToInt16(Variant(true)), -1);
  EXPECT_EQ(ToInt16(Variant(32767.4)), 32767);
  EXPECT_EQ(ToInt16(Variant(-32768.0)), -32768);
  // 32767.5 rounds to 32768, one past the 16-bit maximum, so the error code is Overflow.
  try {
    ToInt16(Variant(32767.5));
    FAIL() << "no overflow";
  } catch (const HostError& e) {
    EXPECT_EQ(e.Code(), HostErrorCode::Overflow);
  }
  try {
    // Text that is not a number fails with TypeMismatch, a different code from Overflow.
    ToInt16(Variant("abc"));
    FAIL() << "no type mismatch";
  } catch (const HostError& e) {
    EXPECT_EQ(e.Code(), HostErrorCode::TypeMismatch);
  }
  // Null and cell errors cannot become a number and throw.
  EXPECT_THROW(ToInt16(Variant::Null()), HostError);
  EXPECT_THROW(ToInt16(Variant(CellError::Div0)), HostError);
}

TEST(ConversionsTest, BooleansFromTextAndNumbers) {
  // "True" and "False" in text match in any case. Empty is false and any non-zero number is true.
  // Other text throws.
  EXPECT_TRUE(ToBoolean(Variant("TRUE")));
  EXPECT_TRUE(ToBoolean(Variant("true")));
  EXPECT_FALSE(ToBoolean(Variant("False")));
  EXPECT_FALSE(ToBoolean(Variant()));
  EXPECT_TRUE(ToBoolean(Variant(2.0)));
  EXPECT_THROW(ToBoolean(Variant("да")), HostError);
}

TEST(UnicodeTest, CaseInsensitiveForEveryAlphabet) {
  // Cyrillic letters fold too, ё included, and ß expands to SS, so the upper-case text can be
  // longer than the input.
  EXPECT_EQ(UpperCase("Город ёлка"), "ГОРОД ЁЛКА");
  EXPECT_EQ(UpperCase("straße"), "STRASSE");
  EXPECT_TRUE(EqualsIgnoreCase("Продажи", "ПРОДАЖИ"));
  EXPECT_TRUE(EqualsIgnoreCase("Sales", "sALES"));
  EXPECT_FALSE(EqualsIgnoreCase("Продажи", "Продажа"));
  EXPECT_TRUE(IsLetter(U'Ж'));
  EXPECT_FALSE(IsLetter(U'1'));
}

}  // namespace
}  // namespace platform::excel
