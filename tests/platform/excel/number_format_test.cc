// Displayed texts under number format codes: sections, digits, thousands, percent, scaling,
// literals, dates and times with Russian names, and the General format's rounding.
#include "platform/excel/number_format.h"

#include <gtest/gtest.h>

#include "platform/excel/conversions.h"

namespace platform::excel {
namespace {

// A value, a format code and the exact text expected on screen.
struct Case {
  Variant value;
  const char* code;
  const char* shown;
};

TEST(NumberFormat, ShowsValuesAsTheirCodesSay) {
  // 25 December 2013 plus 14:05:09 as a fraction of a day: (50400 + 300 + 9) / 86400 = 50709 /
  // 86400.
  const double kDate = SerialFromYmd(2013, 12, 25) + (14 * 3600 + 5 * 60 + 9) / 86400.0;
  // General hides binary noise (0.1 + 0.2 shows 0.3) and switches to six significant digits with
  // an exponent for large or tiny numbers. The thousands separator is a no-break space. A second
  // section shows negatives without their sign, and a third takes zero. -0.001 rounds to 0.00 with
  // no minus. Each comma after the digits divides by a thousand, so 2500000 shows 2.5. A negative
  // date fills with #. Booleans show in Russian.
  const Case cases[] = {
      {Variant(), "0.00", ""},
      {Variant(1234.5), "General", "1234.5"},
      {Variant(0.1 + 0.2), "General", "0.3"},
      {Variant(123456789012345.0), "General", "1.23457E+14"},
      {Variant(-0.000000000012), "General", "-1.2E-11"},
      {Variant(1234.567), "0", "1235"},
      {Variant(1234.567), "0.00", "1234.57"},
      {Variant(1234567.891), "#,##0.00", "1\u00A0234\u00A0567.89"},
      {Variant(-1234.5), "#,##0", "-1\u00A0235"},
      {Variant(-1234.5), "#,##0;(#,##0)", "(1\u00A0235)"},
      {Variant(0.0), "0.00;-0.00;\"ноль\"", "ноль"},
      {Variant(-0.001), "0.00", "0.00"},
      {Variant(0.256), "0.0%", "25.6%"},
      {Variant(5.0), "0 \"шт.\"", "5 шт."},
      {Variant(1500.0), "#,##0 [$₽-419]", "1\u00A0500 ₽"},
      {Variant(2500000.0), "0.0,,\" млн\"", "2.5 млн"},
      {Variant(12345.0), "0.00E+00", "1.23E+04"},
      {Variant(7.0), "000", "007"},
      {Variant(0.5), "#.##", ".5"},
      {Variant(DateSerial{kDate}), "General", "25.12.2013 14:05:09"},
      {Variant(DateSerial{kDate}), "dd.mm.yyyy", "25.12.2013"},
      {Variant(kDate), "d mmmm yyyy", "25 Декабрь 2013"},
      {Variant(kDate), "ddd, d mmm yy", "Ср, 25 дек 13"},
      {Variant(kDate), "hh:mm:ss", "14:05:09"},
      {Variant(kDate), "h:mm AM/PM", "2:05 PM"},
      {Variant(1.5), "[h]:mm", "36:00"},
      {Variant(-1.0), "dd.mm.yyyy", "########"},
      {Variant(true), "General", "ИСТИНА"},
      {Variant(false), "0.00", "ЛОЖЬ"},
      {Variant(CellError::Div0), "0.00", "#DIV/0!"},
      {Variant("текст"), "0.00", "текст"},
      {Variant("текст"), "0;-0;0;\"[\"@\"]\"", "[текст]"},
      {Variant(3.0), "[Red]0.0;[Blue]-0.0", "3.0"},
      {Variant(3.0), "0_);(0)", "3 "},
  };
  for (const Case& c : cases) {
    // Tags a failure with the code and the value's text, so a failing row is identifiable.
    SCOPED_TRACE(std::string(c.code) + " / " + ToText(c.value));
    EXPECT_EQ(FormatCellValue(c.value, c.code), c.shown);
  }
}

TEST(NumberFormat, UnreadableCodesNeverFail) {
  // Unclosed quotes and brackets, lone escapes, empty sections: some text, no failure.
  for (const char* code : {"\"", "[", "\\", "0;", ";;;", "[$", "0.0.0", "E+", "*", "_", "@@@"}) {
    SCOPED_TRACE(code);
    // Each malformed code must produce some text without throwing, for a number and for a text
    // alike.
    EXPECT_NO_THROW(FormatCellValue(Variant(-12.5), code));
    EXPECT_NO_THROW(FormatCellValue(Variant("x"), code));
  }
}

}  // namespace
}  // namespace platform::excel
