// Number functions of the dialect on SQLite: Int, Fix, Sgn, Sqr, Round, \, Mod, ^, the
// checked arithmetic of + - * /, the conversions CDbl, CLng, CInt, CBool, and Val.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/adodb/sql/functions/function_parts.h"
#include "platform/excel/conversions.h"

namespace platform::adodb {
namespace {

void ResultNumber(sqlite3_context* ctx, double number) { sqlite3_result_double(ctx, number); }

// Scales by 10^digits, rounds ties to the even neighbour and scales back: 2.5 at 0 digits has
// floor 2 (even) and gives 2, 3.5 gives 4. A fraction counts as a tie within the tolerance, so
// 1.005 at 2 digits (scaled to 100.4999…) is treated as 100.5 and gives 1.00.
double RoundHalfEven(double value, int digits) {
  double scale = std::pow(10.0, digits);
  double scaled = value * scale;
  // More places than the value has digits (the scaling overflows): nothing to round.
  if (!std::isfinite(scaled)) return value;
  double floor = std::floor(scaled);
  double fraction = scaled - floor;
  // The tolerance grows with the scaled magnitude and never drops below 1e-9, so large scaled
  // values still catch ties that binary doubles miss by a few units.
  double tolerance = 1e-9 * std::max(1.0, std::fabs(scaled));
  double rounded;
  if (std::fabs(fraction - 0.5) < tolerance) {
    // For negatives the floor lies below: -2.5 has floor -3, and fmod(-3, 2) is -1 (odd), so the
    // result is -2.
    rounded = std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
  } else {
    rounded = std::round(scaled);
  }
  return rounded / scale;
}

// Shared shape of the one-argument functions: it returns with no result of its own when ArgNumber
// clears ok, gives Null for a Null argument, and otherwise applies Op.
template <double (*Op)(double)>
void UnaryNumber(sqlite3_context* ctx, int, sqlite3_value** argv) {
  bool ok = true;
  std::optional<double> n = ArgNumber(ctx, argv[0], &ok);
  if (!ok) return;
  if (!n) return sqlite3_result_null(ctx);
  ResultNumber(ctx, Op(*n));
}

double Floor(double x) { return std::floor(x); }
double Trunc(double x) { return std::trunc(x); }
// NaN fails both comparisons and yields 0.
double Sign(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }

void JetSqr(sqlite3_context* ctx, int, sqlite3_value** argv) {
  bool ok = true;
  std::optional<double> n = ArgNumber(ctx, argv[0], &ok);
  if (!ok) return;
  if (!n) return sqlite3_result_null(ctx);
  // A negative argument is an error here, not the NaN that std::sqrt would give.
  if (*n < 0) return ResultError(ctx, "Invalid argument: Sqr of a negative number");
  ResultNumber(ctx, std::sqrt(*n));
}

void JetRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  bool ok = true;
  std::optional<double> n = ArgNumber(ctx, argv[0], &ok);
  if (!ok) return;
  int digits = 0;
  // The digits argument is optional; a Null digits argument keeps 0.
  if (argc > 1) {
    std::optional<double> d = ArgNumber(ctx, argv[1], &ok);
    if (!ok) return;
    // Past 400 places no double has a digit left to round; the bound keeps the cast defined.
    if (d) digits = static_cast<int>(std::clamp(*d, -1.0, 400.0));
  }
  // The Null check comes before the digits check, so Round(Null, -1) gives Null rather than an
  // error.
  if (!n) return sqlite3_result_null(ctx);
  if (digits < 0) return ResultError(ctx, "Invalid argument: Round with negative digits");
  ResultNumber(ctx, RoundHalfEven(*n, digits));
}

// Integer operands as the host rounds them for \ and Mod.
bool IntegerOperands(sqlite3_context* ctx, sqlite3_value** argv, std::optional<long long>* a,
                     std::optional<long long>* b) {
  bool ok = true;
  std::optional<double> x = ArgNumber(ctx, argv[0], &ok);
  if (!ok) return false;
  std::optional<double> y = ArgNumber(ctx, argv[1], &ok);
  if (!ok) return false;
  if (x) *a = static_cast<long long>(std::nearbyint(*x));
  if (y) *b = static_cast<long long>(std::nearbyint(*y));
  if (y && **b == 0) {
    ResultError(ctx, "Division by zero");
    return false;
  }
  return true;
}

void JetIntDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
  std::optional<long long> a, b;
  if (!IntegerOperands(ctx, argv, &a, &b)) return;
  if (!a || !b) return sqlite3_result_null(ctx);
  sqlite3_result_int64(ctx, *a / *b);
}

void JetMod(sqlite3_context* ctx, int, sqlite3_value** argv) {
  std::optional<long long> a, b;
  if (!IntegerOperands(ctx, argv, &a, &b)) return;
  if (!a || !b) return sqlite3_result_null(ctx);
  // The remainder takes the sign of the dividend: -7 Mod 2 gives -1.
  sqlite3_result_int64(ctx, *a % *b);
}

// jet_arith(op, a, b): + - * / as the host's provider computes them over values whose types
// show only when the query runs (texts, fields of mixed type), and every division: two texts
// joined by "+"; a text that reads as a number taken as that number, any other text a type
// mismatch; a division by zero an error, not Null.
void JetArith(sqlite3_context* ctx, int, sqlite3_value** argv) {
  static const std::string kMismatch = "Data type mismatch in criteria expression";
  const unsigned char* op_text = sqlite3_value_text(argv[0]);
  // Only the first character of the operator text counts; a Null operator acts as '+'.
  char op = op_text != nullptr ? static_cast<char>(op_text[0]) : '+';
  int a_type = sqlite3_value_type(argv[1]), b_type = sqlite3_value_type(argv[2]);
  // A Null in either operand gives Null before any type is looked at, texts included.
  if (a_type == SQLITE_NULL || b_type == SQLITE_NULL) return sqlite3_result_null(ctx);
  // Two texts are joined and not added: '1' + '2' gives '12'.
  if (op == '+' && a_type == SQLITE_TEXT && b_type == SQLITE_TEXT) {
    return ResultText(ctx, *ArgText(argv[1]) + *ArgText(argv[2]));
  }
  // Integer pairs for + - * are computed exactly in 64 bits. On overflow the code falls through to
  // double arithmetic, so the sum stays approximate instead of wrapping. Division always takes the
  // double path: 7 / 2 gives 3.5.
  if (op != '/' && a_type == SQLITE_INTEGER && b_type == SQLITE_INTEGER) {
    long long x = sqlite3_value_int64(argv[1]), y = sqlite3_value_int64(argv[2]), r = 0;
    bool overflow = op == '+'   ? __builtin_add_overflow(x, y, &r)
                    : op == '-' ? __builtin_sub_overflow(x, y, &r)
                                : __builtin_mul_overflow(x, y, &r);
    if (!overflow) return sqlite3_result_int64(ctx, r);
  }
  bool ok = true;
  std::optional<double> x = ArgNumber(ctx, argv[1], &ok);
  // Any operand that ArgNumber rejects is reported as the type mismatch.
  if (!ok) return ResultError(ctx, kMismatch);
  std::optional<double> y = ArgNumber(ctx, argv[2], &ok);
  if (!ok) return ResultError(ctx, kMismatch);
  switch (op) {
    case '+':
      return ResultNumber(ctx, *x + *y);
    case '-':
      return ResultNumber(ctx, *x - *y);
    case '*':
      return ResultNumber(ctx, *x * *y);
    default:
      // A zero divisor is an error even for 0 / 0.
      if (*y == 0) return ResultError(ctx, "Division by zero");
      return ResultNumber(ctx, *x / *y);
  }
}

void JetPow(sqlite3_context* ctx, int, sqlite3_value** argv) {
  bool ok = true;
  std::optional<double> a = ArgNumber(ctx, argv[0], &ok);
  if (!ok) return;
  std::optional<double> b = ArgNumber(ctx, argv[1], &ok);
  if (!ok) return;
  // std::pow gives NaN for a negative base with a fractional exponent; that NaN is returned as it
  // is.
  if (!a || !b) return sqlite3_result_null(ctx);
  ResultNumber(ctx, std::pow(*a, *b));
}

void JetCdbl(sqlite3_context* ctx, int, sqlite3_value** argv) {
  bool ok = true;
  std::optional<double> n = ArgNumber(ctx, argv[0], &ok);
  if (!ok) return;
  if (!n) return sqlite3_result_null(ctx);
  ResultNumber(ctx, *n);
}

// CLng and CInt differ only in the bounds passed as template arguments.
template <long long kMin, long long kMax>
void JetCInteger(sqlite3_context* ctx, int, sqlite3_value** argv) {
  bool ok = true;
  std::optional<double> n = ArgNumber(ctx, argv[0], &ok);
  if (!ok) return;
  if (!n) return sqlite3_result_null(ctx);
  double rounded = std::nearbyint(*n);  // half to even, as the host converts
  // The check is on the rounded value, so CInt(32767.5) rounds to 32768 and overflows. The negated
  // form also rejects NaN, which fails both comparisons.
  if (!(rounded >= static_cast<double>(kMin) && rounded <= static_cast<double>(kMax))) {
    return ResultError(ctx,
                       "Overflow: " + excel::FormatNumber(*n) + " does not fit the integer type");
  }
  sqlite3_result_int64(ctx, static_cast<long long>(rounded));
}

void JetCbool(sqlite3_context* ctx, int, sqlite3_value** argv) {
  bool ok = true;
  std::optional<double> n = ArgNumber(ctx, argv[0], &ok);
  if (!ok) return;
  if (!n) return sqlite3_result_null(ctx);
  // True is -1 and false is 0; NaN differs from 0 and gives -1.
  sqlite3_result_int(ctx, *n != 0 ? -1 : 0);
}

// Val: the number at the start of a text, blanks ignored; 0 when there is none.
void JetVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
  std::optional<std::string> text = ArgText(argv[0]);
  if (!text) return sqlite3_result_null(ctx);
  std::string compact;
  // Blanks are dropped everywhere, not only at the start: '1 2 3' reads as 123.
  for (char c : *text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') compact += c;
  }
  size_t i = 0;
  if (i < compact.size() && (compact[i] == '+' || compact[i] == '-')) ++i;
  size_t digits_start = i;
  while (i < compact.size() && std::isdigit(static_cast<unsigned char>(compact[i]))) ++i;
  if (i < compact.size() && compact[i] == '.') {
    ++i;
    while (i < compact.size() && std::isdigit(static_cast<unsigned char>(compact[i]))) ++i;
  }
  // Neither a digit before nor after the point gives 0: 'abc', '.' and '-.' all give 0, while '.5'
  // reads as 0.5.
  if (i == digits_start || (i == digits_start + 1 && compact[digits_start] == '.')) {
    return ResultNumber(ctx, 0);
  }
  size_t mantissa_end = i;
  if (i < compact.size() && (compact[i] == 'e' || compact[i] == 'E')) {
    size_t j = i + 1;
    if (j < compact.size() && (compact[j] == '+' || compact[j] == '-')) ++j;
    size_t exponent_digits = j;
    while (j < compact.size() && std::isdigit(static_cast<unsigned char>(compact[j]))) ++j;
    // The exponent is kept only when digits follow it: '2E3x' gives 2000, and '1e' gives 1.
    if (j > exponent_digits) mantissa_end = j;
  }
  ResultNumber(ctx, std::strtod(compact.substr(0, mantissa_end).c_str(), nullptr));
}

// The SQL names under which each implementation is registered; NumberFunctions hands out this
// table.
constexpr Implementation kNumberFunctions[] = {
    {"jet_int", UnaryNumber<Floor>},
    {"jet_fix", UnaryNumber<Trunc>},
    {"jet_sgn", UnaryNumber<Sign>},
    {"jet_sqr", JetSqr},
    {"jet_round", JetRound},
    {"jet_intdiv", JetIntDiv},
    {"jet_mod", JetMod},
    {"jet_pow", JetPow},
    {"jet_arith", JetArith},
    {"jet_cdbl", JetCdbl},
    {"jet_clng", JetCInteger<-2147483648LL, 2147483647LL>},
    {"jet_cint", JetCInteger<-32768, 32767>},
    {"jet_cbool", JetCbool},
    {"jet_val", JetVal},
};

}  // namespace

std::span<const Implementation> NumberFunctions() { return kNumberFunctions; }

}  // namespace platform::adodb
