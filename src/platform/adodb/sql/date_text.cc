// Date texts of the dialect: what stands between the "#" signs of a date literal, and the
// texts the date functions read as dates.
#include "platform/adodb/sql/date_text.h"

#include <charconv>
#include <string>

#include "platform/excel/conversions.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {
namespace {

// At most four characters, so at most 9999; from_chars refuses blanks and a plus sign, and the
// whole text must be consumed.
bool ReadInt(std::string_view text, int* out) {
  if (text.empty() || text.size() > 4) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

// Only spaces are trimmed, not tabs.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Splits "a<sep>b<sep>c" into three integers.
bool ReadTriple(std::string_view text, char sep, int* a, int* b, int* c) {
  // Only the first two separators split the text; a third one stays in c's part, which ReadInt
  // then refuses.
  size_t p1 = text.find(sep);
  if (p1 == std::string_view::npos) return false;
  size_t p2 = text.find(sep, p1 + 1);
  if (p2 == std::string_view::npos) return false;
  return ReadInt(text.substr(0, p1), a) && ReadInt(text.substr(p1 + 1, p2 - p1 - 1), b) &&
         ReadInt(text.substr(p2 + 1), c);
}

// The date is accepted only when its serial converts back to the same month and day, so a day past
// the month's end, such as 2/30/2023, is refused.
bool ValidDate(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1) return false;
  int y, m, d;
  excel::YmdFromSerial(excel::SerialFromYmd(year, month, day), &y, &m, &d);
  return m == month && d == day;
}

// digits is how many digits the year was written with: "05" gives 2005 and "75" gives 1975, but
// "0005" stays 5.
int FullYear(int year, size_t digits) {
  if (digits > 2) return year;
  return year < 30 ? 2000 + year : 1900 + year;
}

// "hh:mm[:ss] [AM|PM]" as a fraction of a day.
bool ReadTime(std::string_view text, double* fraction) {
  text = TrimBlanks(text);
  int add_hours = 0;
  bool twelve_hour = false;
  // The suffix may follow the digits with or without a blank, and in any case.
  if (text.size() >= 2) {
    std::string tail = excel::UpperCase(text.substr(text.size() - 2));
    if (tail == "AM" || tail == "PM") {
      twelve_hour = true;
      add_hours = tail == "PM" ? 12 : 0;
      text = TrimBlanks(text.substr(0, text.size() - 2));
    }
  }
  size_t c1 = text.find(':');
  if (c1 == std::string_view::npos) return false;
  size_t c2 = text.find(':', c1 + 1);
  int hh, mm, ss = 0;
  if (!ReadInt(text.substr(0, c1), &hh)) return false;
  if (c2 == std::string_view::npos) {
    if (!ReadInt(text.substr(c1 + 1), &mm)) return false;
  } else if (!ReadInt(text.substr(c1 + 1, c2 - c1 - 1), &mm) ||
             !ReadInt(text.substr(c2 + 1), &ss)) {
    return false;
  }
  if (twelve_hour) {
    if (hh < 1 || hh > 12) return false;
    // 12 AM becomes hour 0, 12 PM stays 12 and 1 PM becomes 13; hours 0 and 13 and above are
    // refused on the 12-hour clock.
    hh = hh % 12 + add_hours;
  }
  // Seconds default to 0 when left out; 6:00 gives 21600 / 86400 = 0.25 of a day.
  if (hh > 23 || mm > 59 || ss > 59) return false;
  *fraction = (hh * 3600 + mm * 60 + ss) / 86400.0;
  return true;
}

}  // namespace

bool ParseDateText(std::string_view text, double* serial, bool* has_time) {
  text = TrimBlanks(text);
  std::string_view date = text, time;
  // Only the first blank splits, so everything after it, "AM" included, is the time.
  if (size_t blank = text.find(' '); blank != std::string_view::npos) {
    date = text.substr(0, blank);
    time = text.substr(blank + 1);
  }
  double fraction = 0;
  *has_time = false;
  // The whole text goes to ReadTime, because "10:30 PM" was split at its blank.
  if (date.find(':') != std::string_view::npos) {  // a time alone
    if (!ReadTime(text, &fraction)) return false;
    *serial = fraction;
    *has_time = true;
    return true;
  }
  int a, b, c, year, month, day;
  if (ReadTriple(date, '/', &a, &b, &c)) {  // m/d/yyyy
    month = a;
    day = b;
    // The count of year digits is the length after the last separator, so "1/2/05" gives 2005.
    year = FullYear(c, date.size() - date.rfind('/') - 1);
  } else if (ReadTriple(date, '-', &a, &b, &c)) {  // yyyy-mm-dd
    year = a;
    month = b;
    day = c;
  } else if (ReadTriple(date, '.', &a, &b, &c)) {  // dd.mm.yyyy
    day = a;
    month = b;
    year = FullYear(c, date.size() - date.rfind('.') - 1);
  } else {
    return false;
  }
  if (!ValidDate(year, month, day)) return false;
  // The time is read only after the date is known valid, and a time that fails to read refuses the
  // whole text.
  if (!time.empty()) {
    if (!ReadTime(time, &fraction)) return false;
    *has_time = true;
  }
  *serial = excel::SerialFromYmd(year, month, day) + fraction;
  return true;
}

}  // namespace platform::adodb
