// Formatting on SQLite: jet_text, the host's ordinary conversion to text, and Format with
// date patterns (dd.mm.yyyy, hh:nn, mmmm...), number patterns (0.00, #,##0, 0%) and the
// host's named formats.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/adodb/sql/functions/function_parts.h"
#include "platform/excel/conversions.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {
namespace {

// jet_text(value, type): the host's ordinary conversion to text of a value of the type.
void JetText(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // A Null value gives Null whatever the kind says.
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const ValueType kind = ArgValueType(argv[1]);
  int type = sqlite3_value_type(argv[0]);
  // Texts and blobs pass through unchanged without consulting the kind; only numbers are
  // converted.
  if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
    return sqlite3_result_value(ctx, argv[0]);
  }
  double number = sqlite3_value_double(argv[0]);
  // A date is a numeric serial here, so a number of kind Date goes through the host's date
  // formatting instead of the number formatting.
  if (kind == ValueType::Date) return ResultText(ctx, excel::FormatDate(excel::DateSerial{number}));
  // Any nonzero number is True: -1 and 2 both give "True".
  if (kind == ValueType::Boolean) return ResultText(ctx, number != 0 ? "True" : "False");
  ResultText(ctx, excel::FormatNumber(number));
}

// Indexed by month - 1; the two weekday tables below are indexed by weekday - 1, so weekday 1
// picks their first entry.
const char* const kMonthNames[] = {"январь", "февраль", "март",     "апрель",  "май",    "июнь",
                                   "июль",   "август",  "сентябрь", "октябрь", "ноябрь", "декабрь"};
const char* const kMonthShort[] = {"янв", "фев", "мар", "апр", "май", "июн",
                                   "июл", "авг", "сен", "окт", "ноя", "дек"};
const char* const kDayNames[] = {"воскресенье", "понедельник", "вторник", "среда",
                                 "четверг",     "пятница",     "суббота"};
const char* const kDayShort[] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};

// Zero-pads to at least two digits: 7 gives "07", 12 stays "12".
std::string TwoDigits(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// True as soon as an unquoted, unescaped d, m, y, h, n, s, q or w appears in either case, so
// "0.00" is a number pattern and "dd.mm" a date one; a backslash hides the character after it.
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

// Each run of one repeated letter, case ignored, is one token, so "dd.mm.yyyy" is three tokens
// joined by two literal dots; quoted text and escaped characters are copied as they stand.
std::string FormatDatePattern(double serial, const std::string& pattern) {
  DateParts p = SplitDate(serial);
  std::string out;
  bool after_hour = false;  // "m" right after an hour means minutes
  size_t i = 0;
  // Counts how often c repeats from position i without moving i; at "yyyy" it returns 4.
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
      // An unclosed quote copies the rest of the pattern.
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
    // Only these two exact casings match; the first letter picks the marker's case, and the hour
    // printed by h tokens stays on the 24-hour clock.
    if (pattern.compare(i, 5, "AM/PM") == 0 || pattern.compare(i, 5, "am/pm") == 0) {
      bool pm = p.hour >= 12;
      out += pattern[i] == 'A' ? (pm ? "PM" : "AM") : (pm ? "pm" : "am");
      i += 5;
      continue;
    }
    // 'w' is no token here, so it is copied as a literal character.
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
        // d and dd give the day of month, ddd and dddd the short and full weekday name, five or
        // more the host's date format of the day part alone.
        if (n == 1)
          out += std::to_string(p.day);
        else if (n == 2)
          out += TwoDigits(p.day);
        else if (n == 3)
          out += kDayShort[p.weekday - 1];
        else if (n == 4)
          out += kDayNames[p.weekday - 1];
        else
          out += excel::FormatDate(excel::DateSerial{std::floor(serial)});
        after_hour = false;
        break;
      case 'm':
        // m or mm after an h token means minutes: in "hh:mm" the colon is a literal and leaves
        // after_hour set; mmm and longer are always month names.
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
        // y and yy give the year mod 100 padded, 2024 giving "24"; three or more letters give the
        // full year.
        if (n <= 2)
          out += TwoDigits(p.year % 100);
        else
          out += std::to_string(p.year);
        break;
      case 'q':
        // Month 8 gives (7 / 3) + 1 = 3.
        out += std::to_string((p.month - 1) / 3 + 1);
        break;
      case 'h':
        out += n == 1 ? std::to_string(p.hour) : TwoDigits(p.hour);
        // Only d and m tokens clear this again; other tokens and literals keep it.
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
    // Runs to size inclusive so the last section is pushed too; "0;;" gives three sections, the
    // last two empty.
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
  // A nonempty negative section replaces the minus: "0;(0)" prints -5 as "(5)"; an empty one keeps
  // the first section with a leading minus.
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
  // An unquoted % anywhere scales by 100 and stays in the text: 0.125 with "0.0%" gives "12.5%".
  double value = std::fabs(number) * (percent ? 100 : 1);
  std::string prefix, suffix, body;
  if (first == std::string::npos) {
    // A section without placeholders prints only its literal text, as a zero section "none" would.
    prefix = section;
  } else {
    prefix = section.substr(0, first);
    suffix = section.substr(last + 1);
    body = section.substr(first, last - first + 1);
  }
  // Drops quote marks and turns "\x" into x.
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
    // A comma anywhere in the integer part turns on grouping by threes.
    bool group = int_part.find(',') != std::string::npos;
    int min_int = 0;
    for (char c : int_part) min_int += c == '0';
    int max_frac = 0, min_frac = 0;
    // max_frac counts every decimal placeholder, min_frac the position of the last 0; ".0#" gives
    // 2 and 1.
    for (char c : frac_part) {
      if (c == '0' || c == '#') ++max_frac;
      if (c == '0') min_frac = max_frac;
    }
    char buf[512];
    // Rounds to max_frac places, then trims trailing zeros down to min_frac: 1.5 with "0.0#"
    // prints "1.50", trimmed to "1.5".
    std::snprintf(buf, sizeof buf, "%.*f", max_frac, value);
    std::string fixed = buf;
    std::string whole = fixed.substr(0, fixed.find('.'));
    std::string fraction = max_frac > 0 ? fixed.substr(fixed.find('.') + 1) : "";
    while (static_cast<int>(fraction.size()) > min_frac && !fraction.empty() &&
           fraction.back() == '0') {
      fraction.pop_back();
    }
    // Without a 0 in the integer part a zero whole vanishes: 0.5 with "#.00" gives ".50".
    if (whole == "0" && min_int == 0) whole.clear();
    while (static_cast<int>(whole.size()) < min_int) whole.insert(whole.begin(), '0');
    if (group) {
      std::string grouped;
      for (size_t i = 0; i < whole.size(); ++i) {
        // A comma goes where the digits left are a multiple of three: "1234567" becomes
        // "1,234,567".
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
      }
      whole = grouped;
    }
    digits = whole + (fraction.empty() ? "" : "." + fraction);
    // A value that rounds to zero loses its minus: -0.001 with "0.00" gives "0.00".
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
  // An empty pattern sends FormatValue to the ordinary conversion; "scientific" is recognised by
  // name there instead.
  static const Named kNamed[] = {
      {"general date", "", true},         {"long date", "d mmmm yyyy", true},
      {"medium date", "dd-mmm-yy", true}, {"short date", "dd.mm.yyyy", true},
      {"long time", "hh:nn:ss", true},    {"medium time", "hh:nn AM/PM", true},
      {"short time", "hh:nn", true},      {"general number", "", false},
      {"fixed", "0.00", false},           {"standard", "#,##0.00", false},
      {"percent", "0.00%", false},        {"currency", "#,##0.00", false},
      {"scientific", "", false},
  };
  // The name is lowered into a copy before *pattern is written, which FormatValue relies on by
  // passing one string as both.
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
  // A Null pattern arrives as nothing and means the ordinary conversion.
  std::optional<std::string> pattern = ArgText(argv[1]);
  std::string text = FormatValue(argv[0], pattern, ArgValueType(argv[2]));
  ResultText(ctx, text);
}

// Handed out by FormatFunctions for registration.
constexpr Implementation kFormatFunctions[] = {
    {"jet_text", JetText},
    {"jet_format", JetFormat},
};

}  // namespace

std::string FormatValue(sqlite3_value* value, const std::optional<std::string>& given,
                        ValueType kind) {
  int type = sqlite3_value_type(value);
  // Numbers are written in the host's number format; Null becomes an empty text.
  std::string text = ArgText(value).value_or("");
  bool numeric = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
  std::string pattern = given.value_or("");
  bool date_pattern = false;
  // A named format replaces the pattern; any other text is classed by its letters.
  if (!NamedFormat(pattern, &pattern, &date_pattern)) date_pattern = IsDatePattern(pattern);
  // Checked on the given name since its table pattern is empty: 1234.5 gives "1.23E+03"; a text
  // value falls through to being returned as it is.
  if (given && excel::LowerCase(*given) == "scientific" && numeric) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2E", sqlite3_value_double(value));
    return buf;
  }
  if (pattern.empty()) {
    // No pattern, or a general one: the ordinary conversion to text.
    if (!numeric) return text;
    double n = sqlite3_value_double(value);
    // General Date turns a number into a date, while General Number or no pattern follow the kind.
    if (kind == ValueType::Date || (date_pattern && given))
      return excel::FormatDate(excel::DateSerial{n});
    if (kind == ValueType::Boolean) return n != 0 ? "True" : "False";
    return excel::FormatNumber(n);
  }
  if (date_pattern) {
    double serial;
    // Numbers are serials; a text is tried first as a date, then as a number taken as a serial.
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
  return FormatNumberPattern(number, pattern);
}

// A view of the static table, valid for the whole program.
std::span<const Implementation> FormatFunctions() { return kFormatFunctions; }

}  // namespace platform::adodb
