// Date functions of the dialect on SQLite (Date, Now, Time, Year..Second, Weekday, DatePart,
// DateSerial, DateValue, DateAdd, DateDiff) and Format with date and number patterns.
// Dates are serial days since 1899-12-30, the fraction being the time of day.
#include <cmath>
#include <ctime>
#include <vector>

#include "platform/adodb/sql/functions/function_parts.h"
#include "platform/excel/conversions.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {
namespace {

constexpr double kSecondsPerDay = 86400.0;

// Whole seconds since the epoch of the serial, so that time parts come out exact.
long long TotalSeconds(double serial) { return std::llround(serial * kSecondsPerDay); }

struct DateParts {
  int year, month, day, hour, minute, second;
  int weekday;  // 1 = Sunday, as the host counts by default
  int day_of_year;
};

DateParts Split(double serial) {
  long long seconds = TotalSeconds(serial);
  long long days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  long long time = seconds - days * 86400;
  DateParts p{};
  excel::YmdFromSerial(static_cast<double>(days), &p.year, &p.month, &p.day);
  p.hour = static_cast<int>(time / 3600);
  p.minute = static_cast<int>(time / 60 % 60);
  p.second = static_cast<int>(time % 60);
  p.weekday = static_cast<int>(((days - 1) % 7 + 7) % 7) + 1;  // serial 1 was a Sunday
  p.day_of_year = static_cast<int>(days - static_cast<long long>(excel::SerialFromYmd(p.year, 1, 1))) + 1;
  return p;
}

double LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return excel::SerialFromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / kSecondsPerDay;
}

void JetNow(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_double(ctx, LocalNow()); }
void JetDate(sqlite3_context* ctx, int, sqlite3_value**) {
  sqlite3_result_double(ctx, std::floor(LocalNow()));
}
void JetTime(sqlite3_context* ctx, int, sqlite3_value**) {
  double now = LocalNow();
  sqlite3_result_double(ctx, now - std::floor(now));
}

std::string Interval(sqlite3_value* value) {
  std::optional<std::string> text = ArgText(value);
  return text ? excel::LowerCase(*text) : "";
}

void BadInterval(sqlite3_context* ctx, const std::string& interval) {
  std::string message = "Invalid argument: unknown date interval '" + interval + "'";
  sqlite3_result_error(ctx, message.c_str(), -1);
}

// DatePart(interval, date) and the Year, Month, Day... functions built on it.
void JetDatePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
  std::string interval = Interval(argv[0]);
  bool ok = true;
  std::optional<double> date = ArgDate(ctx, argv[1], &ok);
  if (!ok) return;
  if (!date) return sqlite3_result_null(ctx);
  DateParts p = Split(*date);
  int result;
  if (interval == "yyyy") result = p.year;
  else if (interval == "q") result = (p.month - 1) / 3 + 1;
  else if (interval == "m") result = p.month;
  else if (interval == "y") result = p.day_of_year;
  else if (interval == "d") result = p.day;
  else if (interval == "w") result = p.weekday;
  else if (interval == "ww") {
    int jan1_weekday = Split(excel::SerialFromYmd(p.year, 1, 1)).weekday;
    result = (p.day_of_year + jan1_weekday - 2) / 7 + 1;
  } else if (interval == "h") result = p.hour;
  else if (interval == "n") result = p.minute;
  else if (interval == "s") result = p.second;
  else return BadInterval(ctx, interval);
  sqlite3_result_int(ctx, result);
}

void JetDateSerial(sqlite3_context* ctx, int, sqlite3_value** argv) {
  double parts[3];
  for (int i = 0; i < 3; ++i) {
    bool ok = true;
    std::optional<double> n = ArgNumber(ctx, argv[i], &ok);
    if (!ok) return;
    if (!n) return sqlite3_result_null(ctx);
    parts[i] = std::nearbyint(*n);
  }
  int year = static_cast<int>(parts[0]);
  if (year >= 0 && year < 30) year += 2000;
  else if (year >= 30 && year < 100) year += 1900;
  sqlite3_result_double(ctx, excel::SerialFromYmd(year, static_cast<int>(parts[1]),
                                                  static_cast<int>(parts[2])));
}

void JetDateValue(sqlite3_context* ctx, int, sqlite3_value** argv) {
  bool ok = true;
  std::optional<double> date = ArgDate(ctx, argv[0], &ok);
  if (!ok) return;
  if (!date) return sqlite3_result_null(ctx);
  sqlite3_result_double(ctx, std::floor(*date));
}

double AddMonths(double serial, long long months) {
  DateParts p = Split(serial);
  long long total = static_cast<long long>(p.year) * 12 + (p.month - 1) + months;
  int year = static_cast<int>(total >= 0 ? total / 12 : (total - 11) / 12);
  int month = static_cast<int>(total - static_cast<long long>(year) * 12) + 1;
  // The day is kept, or cut to the month's last day (31 January + 1 month = 28 February).
  int last_day;
  int y, m;
  excel::YmdFromSerial(excel::SerialFromYmd(year, month + 1, 0), &y, &m, &last_day);
  int day = std::min(p.day, last_day);
  double time = serial - std::floor(serial);
  return excel::SerialFromYmd(year, month, day) + time;
}

void JetDateAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
  std::string interval = Interval(argv[0]);
  bool ok = true;
  std::optional<double> amount = ArgNumber(ctx, argv[1], &ok);
  if (!ok) return;
  std::optional<double> date = ArgDate(ctx, argv[2], &ok);
  if (!ok) return;
  if (!amount || !date) return sqlite3_result_null(ctx);
  long long n = static_cast<long long>(std::trunc(*amount));
  double result;
  if (interval == "yyyy") result = AddMonths(*date, n * 12);
  else if (interval == "q") result = AddMonths(*date, n * 3);
  else if (interval == "m") result = AddMonths(*date, n);
  else if (interval == "d" || interval == "y" || interval == "w") result = *date + static_cast<double>(n);
  else if (interval == "ww") result = *date + static_cast<double>(n * 7);
  else if (interval == "h") result = static_cast<double>(TotalSeconds(*date) + n * 3600) / kSecondsPerDay;
  else if (interval == "n") result = static_cast<double>(TotalSeconds(*date) + n * 60) / kSecondsPerDay;
  else if (interval == "s") result = static_cast<double>(TotalSeconds(*date) + n) / kSecondsPerDay;
  else return BadInterval(ctx, interval);
  sqlite3_result_double(ctx, result);
}

long long FloorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// DateDiff counts the interval boundaries crossed between the two dates.
void JetDateDiff(sqlite3_context* ctx, int, sqlite3_value** argv) {
  std::string interval = Interval(argv[0]);
  bool ok = true;
  std::optional<double> a = ArgDate(ctx, argv[1], &ok);
  if (!ok) return;
  std::optional<double> b = ArgDate(ctx, argv[2], &ok);
  if (!ok) return;
  if (!a || !b) return sqlite3_result_null(ctx);
  DateParts pa = Split(*a), pb = Split(*b);
  long long sa = TotalSeconds(*a), sb = TotalSeconds(*b);
  long long da = FloorDiv(sa, 86400), db = FloorDiv(sb, 86400);
  long long result;
  if (interval == "yyyy") result = pb.year - pa.year;
  else if (interval == "q") result = (pb.year * 4 + (pb.month - 1) / 3) - (pa.year * 4 + (pa.month - 1) / 3);
  else if (interval == "m") result = (pb.year * 12 + pb.month) - (pa.year * 12 + pa.month);
  else if (interval == "d" || interval == "y") result = db - da;
  else if (interval == "w") result = (db - da) / 7;
  else if (interval == "ww") result = FloorDiv(db - (pb.weekday - 1), 7) - FloorDiv(da - (pa.weekday - 1), 7);
  else if (interval == "h") result = FloorDiv(sb, 3600) - FloorDiv(sa, 3600);
  else if (interval == "n") result = FloorDiv(sb, 60) - FloorDiv(sa, 60);
  else if (interval == "s") result = sb - sa;
  else return BadInterval(ctx, interval);
  sqlite3_result_int64(ctx, result);
}

const char* const kMonthNames[] = {"январь", "февраль", "март",     "апрель",  "май",    "июнь",
                                   "июль",   "август",  "сентябрь", "октябрь", "ноябрь", "декабрь"};
const char* const kMonthShort[] = {"янв", "фев", "мар", "апр", "май", "июн",
                                   "июл", "авг", "сен", "окт", "ноя", "дек"};
const char* const kDayNames[] = {"воскресенье", "понедельник", "вторник", "среда",
                                 "четверг",     "пятница",     "суббота"};
const char* const kDayShort[] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};

std::string TwoDigits(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

bool IsDatePattern(const std::string& pattern) {
  bool quoted = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\\') {
      ++i;
      continue;
    }
    char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 'n' || l == 's' || l == 'q' ||
        l == 'w') {
      return true;
    }
  }
  return false;
}

std::string FormatDatePattern(double serial, const std::string& pattern) {
  DateParts p = Split(serial);
  std::string out;
  bool after_hour = false;  // "m" right after an hour means minutes
  size_t i = 0;
  auto run = [&](char c) {
    size_t n = 0;
    while (i + n < pattern.size() &&
           std::tolower(static_cast<unsigned char>(pattern[i + n])) == c) {
      ++n;
    }
    return n;
  };
  while (i < pattern.size()) {
    char c = pattern[i];
    char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == '"') {
      size_t close = pattern.find('"', i + 1);
      if (close == std::string::npos) close = pattern.size();
      out.append(pattern, i + 1, close - i - 1);
      i = close + 1;
      continue;
    }
    if (c == '\\' && i + 1 < pattern.size()) {
      out += pattern[i + 1];
      i += 2;
      continue;
    }
    if (pattern.compare(i, 5, "AM/PM") == 0 || pattern.compare(i, 5, "am/pm") == 0) {
      bool pm = p.hour >= 12;
      out += pattern[i] == 'A' ? (pm ? "PM" : "AM") : (pm ? "pm" : "am");
      i += 5;
      continue;
    }
    size_t n = (l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 'n' || l == 's' || l == 'q')
                   ? run(l)
                   : 0;
    if (n == 0) {
      out += c;
      ++i;
      continue;
    }
    i += n;
    switch (l) {
      case 'd':
        if (n == 1) out += std::to_string(p.day);
        else if (n == 2) out += TwoDigits(p.day);
        else if (n == 3) out += kDayShort[p.weekday - 1];
        else if (n == 4) out += kDayNames[p.weekday - 1];
        else out += excel::FormatDate(excel::DateSerial{std::floor(serial)});
        after_hour = false;
        break;
      case 'm':
        if (after_hour && n <= 2) {
          out += n == 1 ? std::to_string(p.minute) : TwoDigits(p.minute);
        } else if (n == 1) {
          out += std::to_string(p.month);
        } else if (n == 2) {
          out += TwoDigits(p.month);
        } else if (n == 3) {
          out += kMonthShort[p.month - 1];
        } else {
          out += kMonthNames[p.month - 1];
        }
        after_hour = false;
        break;
      case 'y':
        if (n <= 2) out += TwoDigits(p.year % 100);
        else out += std::to_string(p.year);
        break;
      case 'q':
        out += std::to_string((p.month - 1) / 3 + 1);
        break;
      case 'h':
        out += n == 1 ? std::to_string(p.hour) : TwoDigits(p.hour);
        after_hour = true;
        break;
      case 'n':
        out += n == 1 ? std::to_string(p.minute) : TwoDigits(p.minute);
        break;
      case 's':
        out += n == 1 ? std::to_string(p.second) : TwoDigits(p.second);
        break;
      default:
        break;
    }
  }
  return out;
}

// Number patterns: digits placeholders 0 and #, "." for the decimals, "," for thousands
// groups, "%" to show a percentage, text in quotes or after "\" copied; up to three sections
// separated by ";" (positive; negative; zero).
std::string FormatNumberPattern(double number, std::string pattern) {
  std::vector<std::string> sections;
  {
    size_t start = 0;
    bool quoted = false;
    for (size_t i = 0; i <= pattern.size(); ++i) {
      if (i < pattern.size() && pattern[i] == '"') quoted = !quoted;
      if (i == pattern.size() || (!quoted && pattern[i] == ';')) {
        sections.push_back(pattern.substr(start, i - start));
        start = i + 1;
      }
    }
  }
  bool negative = number < 0;
  std::string section = sections[0];
  bool sign = negative;
  if (negative && sections.size() > 1 && !sections[1].empty()) {
    section = sections[1];
    sign = false;
  } else if (number == 0 && sections.size() > 2 && !sections[2].empty()) {
    section = sections[2];
  }
  // Where the digits go and how.
  size_t first = section.find_first_of("0#");
  size_t last = section.find_last_of("0#");
  bool quoted = false;
  bool percent = false;
  for (char c : section) {
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '%') percent = true;
  }
  double value = std::fabs(number) * (percent ? 100 : 1);
  std::string prefix, suffix, body;
  if (first == std::string::npos) {
    prefix = section;
  } else {
    prefix = section.substr(0, first);
    suffix = section.substr(last + 1);
    body = section.substr(first, last - first + 1);
  }
  auto literal = [](const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '"') continue;
      if (text[i] == '\\' && i + 1 < text.size()) {
        out += text[++i];
        continue;
      }
      out += text[i];
    }
    return out;
  };
  std::string digits;
  if (!body.empty()) {
    size_t dot = body.find('.');
    std::string int_part = body.substr(0, dot);
    std::string frac_part = dot == std::string::npos ? "" : body.substr(dot + 1);
    bool group = int_part.find(',') != std::string::npos;
    int min_int = 0;
    for (char c : int_part) min_int += c == '0';
    int max_frac = 0, min_frac = 0;
    for (char c : frac_part) {
      if (c == '0' || c == '#') ++max_frac;
      if (c == '0') min_frac = max_frac;
    }
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", max_frac, value);
    std::string fixed = buf;
    std::string whole = fixed.substr(0, fixed.find('.'));
    std::string fraction = max_frac > 0 ? fixed.substr(fixed.find('.') + 1) : "";
    while (static_cast<int>(fraction.size()) > min_frac && !fraction.empty() &&
           fraction.back() == '0') {
      fraction.pop_back();
    }
    if (whole == "0" && min_int == 0) whole.clear();
    while (static_cast<int>(whole.size()) < min_int) whole.insert(whole.begin(), '0');
    if (group) {
      std::string grouped;
      for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
      }
      whole = grouped;
    }
    digits = whole + (fraction.empty() ? "" : "." + fraction);
    if (sign && std::strtod(fixed.c_str(), nullptr) == 0) sign = false;  // no "-0"
  }
  return (sign ? "-" : "") + literal(prefix) + digits + literal(suffix);
}

// Named formats of the host.
bool NamedFormat(const std::string& name, std::string* pattern, bool* is_date) {
  struct Named {
    const char* name;
    const char* pattern;
    bool date;
  };
  static const Named kNamed[] = {
      {"general date", "", true},       {"long date", "d mmmm yyyy", true},
      {"medium date", "dd-mmm-yy", true}, {"short date", "dd.mm.yyyy", true},
      {"long time", "hh:nn:ss", true},  {"medium time", "hh:nn AM/PM", true},
      {"short time", "hh:nn", true},    {"general number", "", false},
      {"fixed", "0.00", false},         {"standard", "#,##0.00", false},
      {"percent", "0.00%", false},      {"currency", "#,##0.00", false},
      {"scientific", "", false},
  };
  std::string lower = excel::LowerCase(name);
  for (const Named& n : kNamed) {
    if (lower == n.name) {
      *pattern = n.pattern;
      *is_date = n.date;
      return true;
    }
  }
  return false;
}

void JetFormat(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  std::optional<std::string> pattern = ArgText(argv[1]);
  std::optional<std::string> kind = ArgText(argv[2]);
  bool ok = true;
  std::string error;
  std::string text = FormatValue(argv[0], pattern, kind && !kind->empty() ? (*kind)[0] : 'v', &ok,
                                 &error);
  if (!ok) return sqlite3_result_error(ctx, error.c_str(), -1);
  ResultText(ctx, text);
}

}  // namespace

std::string FormatValue(sqlite3_value* value, const std::optional<std::string>& given,
                        char kind, bool* ok, std::string* error) {
  *ok = true;
  int type = sqlite3_value_type(value);
  std::string text = ArgText(value).value_or("");
  bool numeric = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
  std::string pattern = given.value_or("");
  bool date_pattern = false;
  if (!NamedFormat(pattern, &pattern, &date_pattern)) date_pattern = IsDatePattern(pattern);
  if (given && excel::LowerCase(*given) == "scientific" && numeric) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2E", sqlite3_value_double(value));
    return buf;
  }
  if (pattern.empty()) {
    // No pattern, or a general one: the ordinary conversion to text.
    if (!numeric) return text;
    double n = sqlite3_value_double(value);
    if (kind == 'd' || (date_pattern && given)) return excel::FormatDate(excel::DateSerial{n});
    if (kind == 'b') return n != 0 ? "True" : "False";
    return excel::FormatNumber(n);
  }
  if (date_pattern) {
    double serial;
    if (numeric) {
      serial = sqlite3_value_double(value);
    } else {
      excel::DateSerial d;
      double n;
      if (excel::ParseDate(text, &d)) {
        serial = d.serial;
      } else if (excel::ParseNumber(text, &n)) {
        serial = n;
      } else {
        return text;  // the host leaves a text that is no date as it is
      }
    }
    return FormatDatePattern(serial, pattern);
  }
  double number;
  if (numeric) {
    number = sqlite3_value_double(value);
  } else if (!excel::ParseNumber(text, &number)) {
    return text;
  }
  (void)error;
  return FormatNumberPattern(number, pattern);
}

void RegisterDateFunctions(sqlite3* db) {
  AddFunction(db, "jet_now", 0, JetNow, /*deterministic=*/false);
  AddFunction(db, "jet_date", 0, JetDate, /*deterministic=*/false);
  AddFunction(db, "jet_time", 0, JetTime, /*deterministic=*/false);
  AddFunction(db, "jet_datepart", 2, JetDatePart);
  AddFunction(db, "jet_dateserial", 3, JetDateSerial);
  AddFunction(db, "jet_datevalue", 1, JetDateValue);
  AddFunction(db, "jet_dateadd", 3, JetDateAdd);
  AddFunction(db, "jet_datediff", 3, JetDateDiff);
  AddFunction(db, "jet_format", 3, JetFormat);
}

}  // namespace platform::adodb
