// The host's ordinary conversions; see conversions.h for the conventions.
#include "platform/excel/conversions.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/excel/host_error.h"
#include "platform/excel/unicode.h"

namespace platform::excel {
namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Shifts the year to start in March, so a leap day falls at the end of the shifted year and the
  // month formula below holds for every month; January and February count toward the year before.
  y -= m <= 2;
  // Floor division by 400 for negative years too, since C++ division truncates toward zero; each
  // 400-year era holds the same 146097 days.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the shifted year, 0-based, with March as month 0: (153*m+2)/5 gives the running month
  // lengths, 31 after March, 61 after April.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil: days since 1970-01-01 back to year, month and day, through the same
// March-based eras.
void CivilFromDays(int64_t z, int* year, int* month, int* day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Year within the era from the day within the era, taking out the leap days already passed: one
  // per four years, none per century, one again at 400 years.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  // Maps the March-based month back to 1..12; a January or February then moves the year up by one
  // below.
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  *year = static_cast<int>(y + (m <= 2));
  *month = static_cast<int>(m);
  *day = static_cast<int>(d);
}

// Computed once at static initialisation; every serial is a day count from this day, which is
// serial 0.
const int64_t kEpochDays = DaysFromCivil(1899, 12, 30);

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Both the width and a full parse must succeed: "7" passes with a minimum of 1, "12x" fails
// because from_chars stops before the x, and a text that is too long fails before any parse.
bool ParseUnsigned(std::string_view text, size_t min_digits, size_t max_digits, int* out) {
  if (text.size() < min_digits || text.size() > max_digits) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian leap rule: divisible by 4 but not by 100, or by 400; month must be 1..12 here, as
  // ParseDate checks before calling.
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

[[noreturn]] void TypeMismatch() { throw HostError(HostErrorCode::TypeMismatch, "Type mismatch"); }

double RoundHalfEvenChecked(const Variant& value, double lo, double hi) {
  // nearbyint follows the current rounding mode, half to even by default: 2.5 gives 2 and 3.5
  // gives 4. Texts and other values go through ToNumber first, so its errors pass through
  // unchanged.
  double n = std::nearbyint(ToNumber(value));  // default rounding mode: half to even
  // The negated form also sends NaN to Overflow, since every comparison with NaN is false. The
  // bounds apply to the rounded value: 32767.4 stays in range, 32767.5 rounds to 32768 and
  // overflows.
  if (!(n >= lo && n <= hi)) throw HostError(HostErrorCode::Overflow, "Overflow");
  return n;
}

}  // namespace

double SerialFromYmd(int year, int month, int day) {
  int64_t y = year;
  int64_t m0 = static_cast<int64_t>(month) - 1;
  // Floor division of the 0-based month by 12, written out for negative values: month 13 gives m0
  // 12 and one year more; month 0 gives m0 -1, (11+1)/12 = 1, so one year less.
  y += m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
  // Leaves m0 in 0..11: month 0 becomes 11, December of the year before, and month 13 becomes 0.
  m0 -= (m0 >= 0 ? m0 / 12 : -((11 - m0) / 12)) * 12;
  // The day is an offset from the first of the month, so day 0 is the last day of the month before
  // and day 32 runs into the next month.
  int64_t days = DaysFromCivil(y, static_cast<unsigned>(m0 + 1), 1) + day - 1;
  return static_cast<double>(days - kEpochDays);
}

void YmdFromSerial(double serial, int* year, int* month, int* day) {
  // The floor assigns a time part of either sign to the day on or before it: serial -0.25 gives
  // day -1.
  CivilFromDays(static_cast<int64_t>(std::floor(serial)) + kEpochDays, year, month, day);
}

std::string FormatNumber(double number) {
  if (number == 0) return "0";  // also -0
  char buf[64];
  double magnitude = std::fabs(number);
  // Fixed notation for magnitudes in [1e-5, 1e15), scientific outside; to_chars without a
  // precision writes the shortest text that reads back to the same double.
  auto format = (magnitude >= 1e-5 && magnitude < 1e15) ? std::chars_format::fixed
                                                        : std::chars_format::scientific;
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, number, format);
  // Reached only when the 64-byte buffer is too small.
  if (ec != std::errc()) return std::to_string(number);
  return std::string(buf, ptr);
}

std::string FormatDate(DateSerial date) {
  double day_part = std::floor(date.serial);
  // The time part is rounded to whole seconds; a fraction that rounds up to a full day moves to
  // the next day at midnight, so the text never shows 24:00:00.
  int64_t seconds = std::llround((date.serial - day_part) * 86400.0);
  if (seconds >= 86400) {
    day_part += 1;
    seconds -= 86400;
  }
  int y, m, d;
  YmdFromSerial(day_part, &y, &m, &d);
  char buf[48];
  // Midnight leaves the time out: serial 0 gives "30.12.1899" and serial 0.5 gives "30.12.1899
  // 12:00:00".
  if (seconds == 0) {
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d, m, y);
  } else {
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", d, m, y,
                  static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60));
  }
  return buf;
}

std::string ToText(const Variant& value) {
  switch (value.Kind()) {
    case VariantKind::Empty:
    case VariantKind::Null:
      return "";
    case VariantKind::Text:
      return value.AsText();
    case VariantKind::Number:
      return FormatNumber(value.AsNumber());
    case VariantKind::Boolean:
      return value.AsBoolean() ? "True" : "False";
    case VariantKind::Date:
      return FormatDate(value.AsDate());
    case VariantKind::Error:
      return std::string(ErrorText(value.AsError()));
  }
  // Reached only for a kind outside the enumerators.
  return "";
}

bool ParseNumber(std::string_view text, double* out) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // The sign is taken off by hand because from_chars does not accept a leading "+"; requiring a
  // digit or "." next also refuses a doubled sign such as "--5".
  if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.')) {
    return false;  // also keeps from_chars from taking "inf" and "nan"
  }
  double value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole remaining text must parse: "1.5x" and "1 2" both fail.
  if (ec != std::errc() || ptr != text.data() + text.size()) return false;
  *out = negative ? -value : value;
  return true;
}

bool ParseDate(std::string_view text, DateSerial* out) {
  text = Trim(text);
  std::string_view date = text, time;
  // Only the first blank splits date from time; blanks around the time are trimmed, but none may
  // stand inside it.
  if (size_t blank = text.find(' '); blank != std::string_view::npos) {
    date = text.substr(0, blank);
    time = Trim(text.substr(blank + 1));
  }
  size_t p1 = date.find('.');
  size_t p2 = p1 == std::string_view::npos ? p1 : date.find('.', p1 + 1);
  // Two dots are needed; a third dot lands in the year part, which then fails its four-digit
  // parse.
  if (p2 == std::string_view::npos) return false;
  int d, m, y;
  if (!ParseUnsigned(date.substr(0, p1), 1, 2, &d) ||
      !ParseUnsigned(date.substr(p1 + 1, p2 - p1 - 1), 1, 2, &m) ||
      !ParseUnsigned(date.substr(p2 + 1), 4, 4, &y)) {
    return false;
  }
  // The year needs exactly four digits and at least 100, so "0099" fails; the day is checked
  // against the month's real length, so 29.02 passes only in leap years.
  if (m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m) || y < 100) return false;
  double serial = SerialFromYmd(y, m, d);
  if (!time.empty()) {
    size_t c1 = time.find(':');
    if (c1 == std::string_view::npos) return false;
    size_t c2 = time.find(':', c1 + 1);
    int hh, mm, ss = 0;
    if (!ParseUnsigned(time.substr(0, c1), 1, 2, &hh)) return false;
    // The "hh:mm" form leaves seconds at 0; minutes and seconds need two digits each, hours one or
    // two.
    if (c2 == std::string_view::npos) {
      if (!ParseUnsigned(time.substr(c1 + 1), 2, 2, &mm)) return false;
    } else if (!ParseUnsigned(time.substr(c1 + 1, c2 - c1 - 1), 2, 2, &mm) ||
               !ParseUnsigned(time.substr(c2 + 1), 2, 2, &ss)) {
      return false;
    }
    if (hh > 23 || mm > 59 || ss > 59) return false;
    // Seconds of the day as a fraction of a day: 9:30 adds 34200/86400 = 0.395833.
    serial += (hh * 3600 + mm * 60 + ss) / 86400.0;
  }
  // `out` is written only on success.
  out->serial = serial;
  return true;
}

double ToNumber(const Variant& value) {
  switch (value.Kind()) {
    case VariantKind::Empty:
      return 0;
    case VariantKind::Number:
      return value.AsNumber();
    case VariantKind::Boolean:
      // True converts to -1, the host's boolean value.
      return value.AsBoolean() ? -1 : 0;
    case VariantKind::Date:
      return value.AsDate().serial;
    case VariantKind::Text: {
      double n;
      if (ParseNumber(value.AsText(), &n)) return n;
      // Boolean texts are tried only once the text is not a number, after trimming and regardless
      // of case.
      if (EqualsIgnoreCase(Trim(value.AsText()), "True")) return -1;
      if (EqualsIgnoreCase(Trim(value.AsText()), "False")) return 0;
      TypeMismatch();
    }
    case VariantKind::Null:
      throw HostError(HostErrorCode::InvalidUseOfNull, "Invalid use of Null");
    case VariantKind::Error:
      TypeMismatch();
  }
  // Reached only for a kind outside the enumerators.
  TypeMismatch();
}

bool ToBoolean(const Variant& value) {
  if (value.IsBoolean()) return value.AsBoolean();
  return ToNumber(value) != 0;
}

int16_t ToInt16(const Variant& value) {
  // The cast cannot overflow, since RoundHalfEvenChecked has already kept the value within the
  // int16_t range.
  return static_cast<int16_t>(RoundHalfEvenChecked(value, -32768.0, 32767.0));
}

int32_t ToInt32(const Variant& value) {
  return static_cast<int32_t>(RoundHalfEvenChecked(value, -2147483648.0, 2147483647.0));
}

}  // namespace platform::excel
