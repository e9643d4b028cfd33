// Number format codes rendered to display text; see number_format.h for what is covered.
#include "platform/excel/number_format.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/excel/conversions.h"

namespace platform::excel {
namespace {

// The no-break space that GroupThousands puts between digit groups. FormatNumberCode's minus test
// also skips its bytes as it skips zeros, so a grouped zero gets no sign.
constexpr std::string_view kNoBreakSpace = "\u00A0";
// Full month names for "mmmm" and longer, indexed by month - 1.
constexpr const char* kMonths[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                   "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
constexpr const char* kMonthsShort[] = {"янв", "фев", "мар", "апр", "май", "июн",
                                        "июл", "авг", "сен", "окт", "ноя", "дек"};
// Weekday names for "dddd" and longer. Index 0 is Sunday, which is the order FormatDateCode's
// weekday value follows.
constexpr const char* kDays[] = {"воскресенье", "понедельник", "вторник", "среда",
                                 "четверг",     "пятница",     "суббота"};
constexpr const char* kDaysShort[] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};

// Splits a code at ";" outside quotes, brackets and escapes.
std::vector<std::string_view> Sections(std::string_view code) {
  // Quoted text and bracketed parts are jumped over whole, and the character after "\", "_" or "*"
  // is skipped. A ";" inside any of these stays in its section, so "0\;0;-0" splits into "0\;0"
  // and "-0". An unclosed quote or bracket runs to the end of the code.
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i < code.size(); ++i) {
    char c = code[i];
    if (c == '"') {
      size_t end = code.find('"', i + 1);
      i = end == std::string_view::npos ? code.size() : end;
    } else if (c == '[') {
      size_t end = code.find(']', i + 1);
      i = end == std::string_view::npos ? code.size() : end;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;
    } else if (c == ';') {
      out.push_back(code.substr(start, i - start));
      start = i + 1;
    }
  }
  // The last section is whatever follows the final ";". So "0;" gives "0" and an empty section,
  // and an empty code gives one empty section.
  out.push_back(code.substr(std::min(start, code.size())));
  return out;
}

// A section's pieces: literal text and format tokens, brackets resolved.
struct Piece {
  // True for text shown as it is. False for a one-character format token or a kept "[h]", "[m]" or
  // "[s]" bracket.
  bool literal;
  std::string text;
};

std::vector<Piece> Tokenize(std::string_view section) {
  std::vector<Piece> out;
  // Consecutive literals merge into one piece, so callers see a single literal between two tokens.
  auto literal = [&](std::string_view text) {
    if (!out.empty() && out.back().literal) {
      out.back().text += text;
    } else {
      out.push_back({true, std::string(text)});
    }
  };
  for (size_t i = 0; i < section.size(); ++i) {
    char c = section[i];
    if (c == '"') {
      size_t end = section.find('"', i + 1);
      if (end == std::string_view::npos) end = section.size();
      // Text between quotes becomes literal without the quotes. An unclosed quote takes the rest
      // of the section.
      literal(section.substr(i + 1, end - i - 1));
      i = end;
    } else if (c == '\\') {
      if (i + 1 < section.size()) {
        // Escape a whole UTF-8 character.
        size_t len = 1;
        while (i + 1 + len < section.size() && (section[i + 1 + len] & 0xC0) == 0x80) ++len;
        literal(section.substr(i + 1, len));
        // i ends on the escaped character's last byte, and the loop's ++i moves past it.
        i += len;
      }
    } else if (c == '_') {
      // "_x" reserves the width of x, drawn here as one space. The character x itself is skipped.
      literal(" ");
      ++i;
    } else if (c == '*') {
      ++i;  // a fill character: drawn as nothing
    } else if (c == '[') {
      size_t end = section.find(']', i + 1);
      if (end == std::string_view::npos) end = section.size();
      std::string_view inside = section.substr(i + 1, end - i - 1);
      // A currency tag such as "[$₽-419]" contributes the text between "$" and the first "-", here
      // "₽". Without a "-" it contributes the rest of the bracket.
      if (!inside.empty() && inside[0] == '$') {
        size_t dash = inside.find('-');
        literal(
            inside.substr(1, dash == std::string_view::npos ? std::string_view::npos : dash - 1));
      } else if (!inside.empty() && (inside[0] == 'h' || inside[0] == 'H' || inside[0] == 'm' ||
                                     inside[0] == 'M' || inside[0] == 's' || inside[0] == 'S')) {
        // Elapsed-time brackets stay one token, brackets included, for FormatDateCode.
        out.push_back({false, "[" + std::string(inside) + "]"});
      }
      // Colours and conditions change nothing in the text.
      i = end;
    } else {
      // Every other character, digits and date letters included, becomes a one-character token.
      // FormatDateCode joins runs of them later.
      out.push_back({false, std::string(1, c)});
    }
  }
  return out;
}

// The letters, in either case, that make a section a date code and that FormatDateCode groups into
// runs.
bool IsDateToken(char c) {
  switch (c) {
    case 'd':
    case 'D':
    case 'm':
    case 'M':
    case 'y':
    case 'Y':
    case 'h':
    case 'H':
    case 's':
    case 'S':
      return true;
    default:
      return false;
  }
}

// Pads to at least two digits: 5 gives "05", 123 stays "123".
std::string TwoDigits(long long n) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%02lld", n);
  return buffer;
}

std::string FormatDateCode(double serial, const std::vector<Piece>& pieces) {
  // Runs of the same letter make one token ("yyyy", "mm").
  struct Token {
    bool literal;
    std::string text;
  };
  std::vector<Token> tokens;
  bool ampm = false;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    if (p.literal || p.text.size() > 1) {
      tokens.push_back({p.literal, p.text});
      continue;
    }
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(p.text[0])));
    if (c == 'a' && i + 4 < pieces.size() + 1) {
      std::string ahead;
      for (size_t k = i; k < pieces.size() && k < i + 5; ++k) ahead += pieces[k].text;
      // Five one-character pieces spelling AM/PM, all upper or all lower case, become one token.
      // They switch the hours of the whole section to the 12-hour clock.
      if (ahead == "AM/PM" || ahead == "am/pm") {
        tokens.push_back({false, "AM/PM"});
        ampm = true;
        i += 4;
        continue;
      }
    }
    // A letter joins the previous token only when that token is not literal and starts with the
    // same letter. So "dd.mm" gives "dd", "." and "mm".
    if (IsDateToken(c) && !tokens.empty() && !tokens.back().literal && tokens.back().text[0] == c) {
      tokens.back().text += c;
    } else if (IsDateToken(c)) {
      tokens.push_back({false, std::string(1, c)});
    } else if (c == '0' && !tokens.empty() && tokens.back().text[0] == '.') {
      tokens.back().text += '0';  // fractions of a second
    } else if (c == '.' && i + 1 < pieces.size() && pieces[i + 1].text == "0") {
      tokens.push_back({false, "."});
    } else {
      tokens.push_back({true, p.text});
    }
  }
  // Seconds are rounded as the host rounds them for display.
  double day = std::floor(serial);
  // The time of day in whole milliseconds: serial 45000.5 gives day 45000 and 43200000 ms, shown
  // as 12:00:00.
  long long total_ms = std::llround((serial - day) * 86400000.0);
  // A time that rounds up to 24:00:00 moves to the start of the next day.
  if (total_ms >= 86400000) {
    day += 1;
    total_ms -= 86400000;
  }
  int year, month, mday;
  YmdFromSerial(day, &year, &month, &mday);
  long long seconds = total_ms / 1000, hour = seconds / 3600, minute = seconds / 60 % 60,
            second = seconds % 60;
  // The fmod applied after adding 7 keeps the index in 0 to 6 even when day - 1 is negative.
  int weekday = static_cast<int>(std::fmod(std::fmod(day - 1, 7) + 7, 7));  // 1899-12-31: Sunday
  std::string out;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.literal) {
      out += t.text;
      continue;
    }
    char c = t.text[0];
    size_t n = t.text.size();
    // "m" next to hours or seconds means minutes.
    bool minutes = false;
    if (c == 'm') {
      // The nearest earlier token that is not literal decides first: after "hh" or an elapsed
      // bracket, "m" means minutes. Otherwise the next non-literal token decides, and an "s" there
      // means minutes, as in "mm:ss".
      for (size_t k = i; k-- > 0;) {
        if (tokens[k].literal) continue;
        minutes = tokens[k].text[0] == 'h' || tokens[k].text[0] == '[';
        break;
      }
      for (size_t k = i + 1; k < tokens.size() && !minutes; ++k) {
        if (tokens[k].literal) continue;
        minutes = tokens[k].text[0] == 's';
        break;
      }
    }
    if (c == '[') {
      char unit = static_cast<char>(std::tolower(static_cast<unsigned char>(t.text[1])));
      // Elapsed time counts whole days too: serial 1.5 shows 36 under "[h]" and 2160 under "[m]".
      // n - 2 is the number of letters inside the brackets, so "[hh]" pads to two digits.
      long long whole = static_cast<long long>(day) * 86400 + seconds;
      long long v = unit == 'h' ? whole / 3600 : unit == 'm' ? whole / 60 : whole;
      out += n - 2 >= 2 ? TwoDigits(v) : std::to_string(v);
    } else if (c == 'y') {
      // "y" and "yy" give the year's last two digits; "yyy" and longer give the full year.
      out += n <= 2 ? TwoDigits(year % 100) : std::to_string(year);
    } else if (c == 'm' && minutes) {
      out += n >= 2 ? TwoDigits(minute) : std::to_string(minute);
    } else if (c == 'm') {
      out += n >= 4   ? kMonths[month - 1]
             : n == 3 ? kMonthsShort[month - 1]
             : n == 2 ? TwoDigits(month)
                      : std::to_string(month);
    } else if (c == 'd') {
      out += n >= 4   ? kDays[weekday]
             : n == 3 ? kDaysShort[weekday]
             : n == 2 ? TwoDigits(mday)
                      : std::to_string(mday);
    } else if (c == 'h') {
      // On the 12-hour clock, hour 0 shows 12 and hour 13 shows 1.
      long long h = ampm ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
      out += n >= 2 ? TwoDigits(h) : std::to_string(h);
    } else if (c == 's') {
      out += n >= 2 ? TwoDigits(second) : std::to_string(second);
    } else if (c == '.') {
      long long fraction = total_ms % 1000;
      // Keeps the first n - 1 of the three millisecond digits, cutting rather than rounding. So
      // 250 ms under ".0" shows ".2", and 7 ms under ".00" shows ".00".
      std::string digits = std::to_string(1000 + fraction).substr(1, n - 1);
      out += "." + digits;
    } else if (t.text == "AM/PM") {
      out += hour < 12 ? "AM" : "PM";
    }
  }
  return out;
}

std::string GroupThousands(const std::string& digits) {
  std::string out;
  size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // A separator goes before each digit that has a multiple of three digits after it, so
    // "1234567" becomes "1 234 567".
    if (i > 0 && (n - i) % 3 == 0) out += kNoBreakSpace;
    out += digits[i];
  }
  return out;
}

std::string FormatNumberCode(double number, const std::vector<Piece>& pieces, bool sign) {
  // The placeholders between the first and the last digit token make the number; literals
  // before and after stay around it.
  int first = -1, last = -1;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const std::string& t = pieces[i].text;
    if (!pieces[i].literal && (t == "0" || t == "#" || t == "?")) {
      if (first < 0) first = static_cast<int>(i);
      last = static_cast<int>(i);
    }
  }
  bool percent = false;
  // A "%" anywhere in the section multiplies the value by 100 once.
  for (const Piece& p : pieces) percent |= !p.literal && p.text == "%";
  if (percent) number *= 100;
  if (first < 0) {
    // With no digit placeholders the section is text only, and the value itself is not shown.
    std::string out;
    for (const Piece& p : pieces) out += p.text;
    return out;
  }
  int int_zeros = 0, decimals = 0, decimal_zeros = 0, exponent_digits = -1;
  bool grouping = false, in_fraction = false;
  // Counts the digit part. int_zeros counts the "0" places before "."; decimals counts every
  // placeholder after it; decimal_zeros is the position of the last "0" after it; exponent_digits
  // counts the placeholders after "E". For example, "#,##0.0#" gives 1, 2, 1 and -1, with grouping
  // on.
  for (int i = first; i <= last; ++i) {
    const std::string& t = pieces[static_cast<size_t>(i)].text;
    if (pieces[static_cast<size_t>(i)].literal) continue;
    if (t == ".") {
      in_fraction = true;
    } else if (t == ",") {
      grouping = true;
    } else if (t == "E" || t == "e") {
      exponent_digits = 0;
    } else if (t == "0" || t == "#" || t == "?") {
      if (exponent_digits >= 0) {
        ++exponent_digits;
      } else if (in_fraction) {
        ++decimals;
        if (t == "0") decimal_zeros = decimals;
      } else if (t == "0") {
        ++int_zeros;
      }
    }
  }
  // A trailing "," after the digits scales by thousands.
  for (int i = last + 1;
       i < static_cast<int>(pieces.size()) && pieces[static_cast<size_t>(i)].text == ","; ++i) {
    number /= 1000;
  }
  double magnitude = std::fabs(number);
  std::string body;
  char buffer[512];
  if (exponent_digits >= 0) {
    // Scientific form: 12345 under "0.00E+00" prints "1.23E+04". The exponent is padded to as many
    // digits as there are placeholders after "E", and its sign is always written.
    std::snprintf(buffer, sizeof buffer, "%.*E", decimals, magnitude);
    std::string text = buffer;
    size_t e = text.find('E');
    std::string mantissa = text.substr(0, e);
    int exp = std::atoi(text.c_str() + e + 1);
    std::string exp_text = std::to_string(std::abs(exp));
    while (static_cast<int>(exp_text.size()) < exponent_digits) exp_text = "0" + exp_text;
    body = mantissa + "E" + (exp < 0 ? "-" : "+") + exp_text;
  } else if (magnitude >= 1e300) {
    std::snprintf(buffer, sizeof buffer, "%.*E", decimals, magnitude);
    body = buffer;
  } else {
    // Halves round away from zero, as the host rounds for display (printf rounds to even).
    double scale = std::pow(10.0, decimals);
    // 2.5 under "0" gives 3, where "%.0f" would give 2.
    double scaled = std::round(magnitude * scale);
    std::string integer, fraction;
    // Below 1e15 the rounded scaled value is a whole number that a double holds exactly. Its
    // digits split at decimals from the right: 1234.5 under "0.00" gives 123450, then "1234" and
    // "50".
    if (scaled < 1e15) {
      std::snprintf(buffer, sizeof buffer, "%.0f", scaled);
      std::string digits = buffer;
      if (static_cast<int>(digits.size()) <= decimals) {
        // Keeps at least one integer digit: 0.05 under "0.00" gives "5", padded to "005", then "0"
        // and "05".
        digits = std::string(static_cast<size_t>(decimals) + 1 - digits.size(), '0') + digits;
      }
      integer = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
      fraction = digits.substr(digits.size() - static_cast<size_t>(decimals));
    } else {
      std::snprintf(buffer, sizeof buffer, "%.*f", decimals, magnitude);
      std::string text = buffer;
      size_t dot = text.find('.');
      integer = text.substr(0, dot);
      fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    }
    // Optional decimal places ("#") drop their trailing zeros.
    while (static_cast<int>(fraction.size()) > decimal_zeros && !fraction.empty() &&
           fraction.back() == '0') {
      fraction.pop_back();
    }
    // Under "#.##", 0.5 shows as ".5". "0" placeholders then pad the integer part, so "000" shows
    // 7 as "007".
    if (integer == "0" && int_zeros == 0) integer.clear();
    while (static_cast<int>(integer.size()) < int_zeros) integer = "0" + integer;
    body = grouping ? GroupThousands(integer) : integer;
    if (decimals > 0) body += "." + fraction;
    if (body.empty()) body = "0";
  }
  // Negative values shown by a one-section code get a minus; zero after rounding gets none.
  bool negative = sign && number < 0 && body.find_first_not_of("0.\u00A0") != std::string::npos;
  std::string out;
  // Literals before the first placeholder come before the minus, so "₽"0 shows -5 as "₽-5".
  for (int i = 0; i < first; ++i) {
    const Piece& p = pieces[static_cast<size_t>(i)];
    out += p.literal || p.text != "%" ? p.text : "%";
  }
  out += (negative ? "-" : "") + body;
  for (size_t i = static_cast<size_t>(last) + 1; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    // Trailing "," tokens only scaled the value and are not shown.
    if (!p.literal && p.text == ",") continue;
    out += p.text;
  }
  return out;
}

// Plain form shows up to ten significant digits. Magnitudes of 1e11 and above, or below 1e-9,
// switch to scientific form with up to six significant digits, trailing zeros dropped and at least
// two exponent digits. So 123456789012 shows "1.23457E+11" and 1e-10 shows "1E-10".
std::string General(double number) {
  if (number == 0) return "0";
  char buffer[64];
  double magnitude = std::fabs(number);
  if (magnitude >= 1e11 || magnitude < 1e-9) {
    std::snprintf(buffer, sizeof buffer, "%.5E", number);
    std::string text = buffer;
    size_t e = text.find('E');
    std::string mantissa = text.substr(0, e);
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
    int exp = std::atoi(text.c_str() + e + 1);
    std::string exp_text = std::to_string(std::abs(exp));
    if (exp_text.size() < 2) exp_text = "0" + exp_text;
    return mantissa + "E" + (exp < 0 ? "-" : "+") + exp_text;
  }
  std::snprintf(buffer, sizeof buffer, "%.10g", number);
  return buffer;
}

// True when any non-literal token is an elapsed bracket or a date letter: "dd.mm.yyyy" and
// "[h]:mm" qualify, "0.00" does not.
bool IsDateSection(const std::vector<Piece>& pieces) {
  for (const Piece& p : pieces) {
    if (p.literal) continue;
    if (p.text[0] == '[' || IsDateToken(p.text[0])) return true;
  }
  return false;
}

}  // namespace

std::string FormatCellValue(const Variant& value, std::string_view code) {
  switch (value.Kind()) {
    case VariantKind::Empty:
    case VariantKind::Null:
      return "";
    case VariantKind::Boolean:
      return value.AsBoolean() ? "ИСТИНА" : "ЛОЖЬ";
    case VariantKind::Error:
      return std::string(ErrorText(value.AsError()));
    case VariantKind::Text: {
      auto sections = Sections(code);
      // Text uses only the fourth section, with "@" replaced by the text: 0;-0;0;"Итог: "@ shows А
      // as "Итог: А". With fewer sections the text shows unchanged.
      if (sections.size() < 4) return value.AsText();
      std::string out;
      for (const Piece& p : Tokenize(sections[3])) {
        out += !p.literal && p.text == "@" ? value.AsText() : p.text;
      }
      return out;
    }
    case VariantKind::Number:
    case VariantKind::Date:
      break;
  }
  double number = value.IsDate() ? value.AsDate().serial : value.AsNumber();
  bool general = code.empty() || code == "General" || code == "@";
  if (general) {
    if (value.IsDate()) return FormatDate(value.AsDate());
    return General(number);
  }
  auto sections = Sections(code);
  size_t index = 0;
  bool sign = true;
  // A negative value with a second section uses it, made positive, and gets no minus:
  // "0.00;(0.00)" shows -5 as "(5.00)". With one section the sign stays and FormatNumberCode adds
  // "-". Zero takes the third section only when one exists.
  if (number < 0 && sections.size() >= 2) {
    index = 1;
    sign = false;
    number = -number;
  } else if (number == 0 && sections.size() >= 3) {
    index = 2;
  }
  std::vector<Piece> pieces = Tokenize(sections[index]);
  std::string_view section = sections[index];
  // An empty or "General" section falls back to General, so "0;;" shows 0 as "0".
  if (section == "General" || section.empty()) return General(number);
  if (IsDateSection(pieces)) {
    // Dates before the epoch or beyond year 9999 cannot be shown, as in the host.
    if (number < 0 || number >= 2958466) return "########";
    return FormatDateCode(number, pieces);
  }
  return FormatNumberCode(number, pieces, sign);
}

bool IsRightAlignedByDefault(const Variant& value) { return value.IsNumber() || value.IsDate(); }

}  // namespace platform::excel
