// Date functions of the dialect on SQLite: Date, Now, Time, Year..Second, Weekday, DatePart,
// DateSerial, DateValue, DateAdd, DateDiff and CDate. Dates are serial days since
// 1899-12-30, the fraction being the time of day.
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

// The local clock time is turned into a serial, whole seconds only.
double LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return excel::SerialFromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / kSecondsPerDay;
}

void JetNow(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_double(ctx, LocalNow()); }
void JetDate(sqlite3_context* ctx, int, sqlite3_value**) {
  // Dropping the fraction leaves today at midnight.
  sqlite3_result_double(ctx, std::floor(LocalNow()));
}
void JetTime(sqlite3_context* ctx, int, sqlite3_value**) {
  double now = LocalNow();
  // Only the fraction, the time of day, is kept.
  sqlite3_result_double(ctx, now - std::floor(now));
}

// Lowercased so "YYYY" and "yyyy" agree; a null interval becomes an empty text, which no branch
// matches, so it ends in BadInterval.
std::string Interval(sqlite3_value* value) {
  std::optional<std::string> text = ArgText(value);
  return text ? excel::LowerCase(*text) : "";
}

void BadInterval(sqlite3_context* ctx, const std::string& interval) {
  ResultError(ctx, "Invalid argument: unknown date interval '" + interval + "'");
}

// DatePart(interval, date) and the Year, Month, Day... functions built on it.
void JetDatePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
  std::string interval = Interval(argv[0]);
  bool ok = true;
  std::optional<double> date = ArgDate(ctx, argv[1], &ok);
  // A refused date has already set the error; a null date gives Null.
  if (!ok) return;
  if (!date) return sqlite3_result_null(ctx);
  DateParts p = SplitDate(*date);
  int result;
  // The interval must match exactly, after lowercasing.
  if (interval == "yyyy")
    result = p.year;
  else if (interval == "q")
    result = (p.month - 1) / 3 + 1;
  else if (interval == "m")
    result = p.month;
  else if (interval == "y")
    result = p.day_of_year;
  else if (interval == "d")
    result = p.day;
  else if (interval == "w")
    result = p.weekday;
  else if (interval == "ww") {
    // Weeks start on Sunday and week 1 holds 1 January: with 1 January a Tuesday (weekday 3), 6
    // January gives (6 + 3 - 2) / 7 + 1 = 2, since that Sunday begins week 2.
    int jan1_weekday = SplitDate(excel::SerialFromYmd(p.year, 1, 1)).weekday;
    result = (p.day_of_year + jan1_weekday - 2) / 7 + 1;
  } else if (interval == "h")
    result = p.hour;
  else if (interval == "n")
    result = p.minute;
  else if (interval == "s")
    result = p.second;
  else
    return BadInterval(ctx, interval);
  sqlite3_result_int(ctx, result);
}

void JetDateSerial(sqlite3_context* ctx, int, sqlite3_value** argv) {
  double parts[3];
  for (int i = 0; i < 3; ++i) {
    bool ok = true;
    std::optional<double> n = ArgNumber(ctx, argv[i], &ok);
    if (!ok) return;
    if (!n) return sqlite3_result_null(ctx);
    // Each part is rounded to the nearest whole number; any null part makes the result Null.
    parts[i] = std::nearbyint(*n);
  }
  int year = static_cast<int>(parts[0]);
  // Two-digit years go to 2000-2029 and 1930-1999; negative years and years of 100 and above stay
  // as given.
  if (year >= 0 && year < 30)
    year += 2000;
  else if (year >= 30 && year < 100)
    year += 1900;
  sqlite3_result_double(
      ctx, excel::SerialFromYmd(year, static_cast<int>(parts[1]), static_cast<int>(parts[2])));
}

void JetDateValue(sqlite3_context* ctx, int, sqlite3_value** argv) {
  bool ok = true;
  std::optional<double> date = ArgDate(ctx, argv[0], &ok);
  if (!ok) return;
  if (!date) return sqlite3_result_null(ctx);
  // The time of day is dropped; CDate keeps it.
  sqlite3_result_double(ctx, std::floor(*date));
}

double AddMonths(double serial, long long months) {
  DateParts p = SplitDate(serial);
  long long total = static_cast<long long>(p.year) * 12 + (p.month - 1) + months;
  // Floor division keeps months 1..12 for totals below zero: a total of -1 gives year -1 and month
  // 12.
  int year = static_cast<int>(total >= 0 ? total / 12 : (total - 11) / 12);
  int month = static_cast<int>(total - static_cast<long long>(year) * 12) + 1;
  // The day is kept, or cut to the month's last day (31 January + 1 month = 28 February).
  int last_day;
  int y, m;
  // Day 0 of the following month is taken, and converting it back yields this month's last day.
  excel::YmdFromSerial(excel::SerialFromYmd(year, month + 1, 0), &y, &m, &last_day);
  int day = std::min(p.day, last_day);
  // The time of day is carried over unchanged.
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
  // The amount is cut toward zero: 1.9 adds 1 and -1.9 subtracts 1.
  long long n = static_cast<long long>(std::trunc(*amount));
  double result;
  if (interval == "yyyy")
    result = AddMonths(*date, n * 12);
  else if (interval == "q")
    result = AddMonths(*date, n * 3);
  else if (interval == "m")
    result = AddMonths(*date, n);
  else if (interval == "d" || interval == "y" || interval == "w")
    result = *date + static_cast<double>(n);
  else if (interval == "ww")
    result = *date + static_cast<double>(n * 7);
  else if (interval == "h")
    result = static_cast<double>(TotalSeconds(*date) + n * 3600) / kSecondsPerDay;
  else if (interval == "n")
    result = static_cast<double>(TotalSeconds(*date) + n * 60) / kSecondsPerDay;
  else if (interval == "s")
    result = static_cast<double>(TotalSeconds(*date) + n) / kSecondsPerDay;
  else
    return BadInterval(ctx, interval);
  // "y" and "w" add days, as "d" does; hours, minutes and seconds add to whole seconds so the
  // result has no rounding drift.
  sqlite3_result_double(ctx, result);
}

// Rounds toward minus infinity for a positive b: FloorDiv(-1, 86400) is -1, where plain division
// gives 0.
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
  DateParts pa = SplitDate(*a), pb = SplitDate(*b);
  long long sa = TotalSeconds(*a), sb = TotalSeconds(*b);
  // Day numbers come from whole seconds, so the time of day does not change a count of days.
  long long da = FloorDiv(sa, 86400), db = FloorDiv(sb, 86400);
  // For "w" the days are divided toward zero (-8 days give -1); for "ww" each day is moved back to
  // its Sunday, so the difference counts the Sundays crossed.
  long long result;
  // Boundaries, not lengths: from 31 December to 1 January "yyyy" gives 1.
  if (interval == "yyyy")
    result = pb.year - pa.year;
  else if (interval == "q")
    result = (pb.year * 4 + (pb.month - 1) / 3) - (pa.year * 4 + (pa.month - 1) / 3);
  else if (interval == "m")
    result = (pb.year * 12 + pb.month) - (pa.year * 12 + pa.month);
  else if (interval == "d" || interval == "y")
    result = db - da;
  else if (interval == "w")
    result = (db - da) / 7;
  else if (interval == "ww")
    result = FloorDiv(db - (pb.weekday - 1), 7) - FloorDiv(da - (pa.weekday - 1), 7);
  else if (interval == "h")
    result = FloorDiv(sb, 3600) - FloorDiv(sa, 3600);
  else if (interval == "n")
    result = FloorDiv(sb, 60) - FloorDiv(sa, 60);
  else if (interval == "s")
    result = sb - sa;
  else
    return BadInterval(ctx, interval);
  sqlite3_result_int64(ctx, result);
}

void JetCdate(sqlite3_context* ctx, int, sqlite3_value** argv) {
  bool ok = true;
  std::optional<double> d = ArgDate(ctx, argv[0], &ok);
  if (!ok) return;
  if (!d) return sqlite3_result_null(ctx);
  // Unlike DateValue, the time of day is kept.
  sqlite3_result_double(ctx, *d);
}

constexpr Implementation kDateFunctions[] = {
    {"jet_now", JetNow},
    {"jet_date", JetDate},
    {"jet_time", JetTime},
    {"jet_datepart", JetDatePart},
    {"jet_dateserial", JetDateSerial},
    {"jet_datevalue", JetDateValue},
    {"jet_dateadd", JetDateAdd},
    {"jet_datediff", JetDateDiff},
    {"jet_cdate", JetCdate},
};

}  // namespace

DateParts SplitDate(double serial) {
  long long seconds = TotalSeconds(serial);
  // Rounding to whole seconds first makes a time a hair before midnight the next day at 00:00:00;
  // floor division keeps time within 0..86399, so serial -0.25 gives day -1 at 18:00.
  long long days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  long long time = seconds - days * 86400;
  DateParts p{};
  excel::YmdFromSerial(static_cast<double>(days), &p.year, &p.month, &p.day);
  p.hour = static_cast<int>(time / 3600);
  p.minute = static_cast<int>(time / 60 % 60);
  p.second = static_cast<int>(time % 60);
  // Weekday 1 is Sunday and 7 is Saturday: day 0 gives ((-1 % 7) + 7) % 7 + 1 = 7.
  p.weekday = static_cast<int>(((days - 1) % 7 + 7) % 7) + 1;  // serial 1 was a Sunday
  // 1 January gives 1.
  p.day_of_year =
      static_cast<int>(days - static_cast<long long>(excel::SerialFromYmd(p.year, 1, 1))) + 1;
  return p;
}

std::span<const Implementation> DateFunctions() { return kDateFunctions; }

}  // namespace platform::adodb
