// Registration of the host functions, the TEXT_CI collation, conversions, number functions
// and the FIRST, LAST, StDev and Var aggregates.
#include "platform/adodb/sql/functions/functions.h"

#include <unicode/ucol.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/sql/functions/function_parts.h"
#include "platform/adodb/sql/parser.h"
#include "platform/excel/conversions.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {
namespace {

// The root collator at secondary strength: case is a tertiary difference, so it is ignored,
// while accents and distinct letters (е and ё) stay different.
UCollator* Collator() {
  static UCollator* collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* c = ucol_open("", &status);
    if (U_FAILURE(status)) return static_cast<UCollator*>(nullptr);
    ucol_setStrength(c, UCOL_SECONDARY);
    return c;
  }();
  return collator;
}

// Letters, digits and blanks of ASCII: for these the root collation at secondary strength
// orders like a byte comparison of upper-cased text, so the common case skips ICU.
bool IsPlainAscii(const char* text, int length) {
  for (int i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
          c == ' ')) {
      return false;
    }
  }
  return true;
}

// Sort keys of the texts compared lately: GROUP BY, DISTINCT and ORDER BY compare the same
// few texts over and over, and comparing two keys is a plain byte comparison.
struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

using SortKeys = std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>>;

SortKeys& Keys() {
  thread_local SortKeys keys;
  return keys;
}

// The texts looked up lately, in slots picked by a cheap hash: a sort compares the same few
// texts over and over, and one comparison of the text beats hashing it in full for the map.
// Each slot points into a node of the map, so it is emptied whenever the map is cleared.
struct RecentKey {
  std::string_view text;
  const std::string* key = nullptr;
};
constexpr size_t kRecentKeys = 64;

std::array<RecentKey, kRecentKeys>& RecentKeys() {
  thread_local std::array<RecentKey, kRecentKeys> recent;
  return recent;
}

void ClearSortKeys() {
  Keys().clear();
  RecentKeys().fill(RecentKey{});
}

// The key stays valid until the cache is cleared (the map's nodes do not move on rehash).
const std::string& SortKey(std::string_view text) {
  size_t slot = text.size() * 131;
  if (!text.empty()) {
    slot += static_cast<unsigned char>(text[text.size() / 2]) * 7u +
            static_cast<unsigned char>(text.back());
  }
  RecentKey& recent = RecentKeys()[slot % kRecentKeys];
  if (recent.key != nullptr && recent.text == text) return *recent.key;
  SortKeys& keys = Keys();
  auto found = keys.find(text);
  if (found != keys.end()) {
    recent = RecentKey{found->first, &found->second};
    return found->second;
  }
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  std::string key(64, '\0');
  int32_t length = ucol_getSortKey(Collator(), u.getBuffer(), u.length(),
                                   reinterpret_cast<uint8_t*>(key.data()),
                                   static_cast<int32_t>(key.size()));
  if (length > static_cast<int32_t>(key.size())) {
    key.resize(static_cast<size_t>(length));
    length = ucol_getSortKey(Collator(), u.getBuffer(), u.length(),
                             reinterpret_cast<uint8_t*>(key.data()), length);
  }
  key.resize(length > 0 ? static_cast<size_t>(length - 1) : 0);  // without the final zero
  auto added = keys.emplace(std::string(text), std::move(key)).first;
  recent = RecentKey{added->first, &added->second};
  return added->second;
}

int CollateTextCi(void*, int a_length, const void* a, int b_length, const void* b) {
  try {
    return CompareText(static_cast<const char*>(a), a_length, static_cast<const char*>(b),
                       b_length);
  } catch (const std::exception&) {
    // A collation cannot report an error, and no exception may unwind through SQLite: without
    // memory for the sort keys the texts compare by their bytes.
    const int n = std::min(a_length, b_length);
    const int order = std::memcmp(a, b, static_cast<size_t>(n));
    return order != 0 ? order : a_length - b_length;
  }
}

void Fail(sqlite3_context* ctx, const std::string& message) {
  sqlite3_result_error(ctx, message.c_str(), static_cast<int>(message.size()));
}

void ResultNumber(sqlite3_context* ctx, double number) { sqlite3_result_double(ctx, number); }

// jet_text(value, kind): the host's ordinary conversion to text.
void JetText(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const char* kind = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  char k = kind != nullptr ? kind[0] : 'v';
  int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
    return sqlite3_result_value(ctx, argv[0]);
  }
  double number = sqlite3_value_double(argv[0]);
  if (k == 'd') return ResultText(ctx, excel::FormatDate(excel::DateSerial{number}));
  if (k == 'b') return ResultText(ctx, number != 0 ? "True" : "False");
  ResultText(ctx, excel::FormatNumber(number));
}

double RoundHalfEven(double value, int digits) {
  double scale = std::pow(10.0, digits);
  double scaled = value * scale;
  // More places than the value has digits (the scaling overflows): nothing to round.
  if (!std::isfinite(scaled)) return value;
  double floor = std::floor(scaled);
  double fraction = scaled - floor;
  double tolerance = 1e-9 * std::max(1.0, std::fabs(scaled));
  double rounded;
  if (std::fabs(fraction - 0.5) < tolerance) {
    rounded = std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
  } else {
    rounded = std::round(scaled);
  }
  return rounded / scale;
}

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
double Sign(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }

void JetSqr(sqlite3_context* ctx, int, sqlite3_value** argv) {
  bool ok = true;
  std::optional<double> n = ArgNumber(ctx, argv[0], &ok);
  if (!ok) return;
  if (!n) return sqlite3_result_null(ctx);
  if (*n < 0) return Fail(ctx, "Invalid argument: Sqr of a negative number");
  ResultNumber(ctx, std::sqrt(*n));
}

void JetRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  bool ok = true;
  std::optional<double> n = ArgNumber(ctx, argv[0], &ok);
  if (!ok) return;
  int digits = 0;
  if (argc > 1) {
    std::optional<double> d = ArgNumber(ctx, argv[1], &ok);
    if (!ok) return;
    // Past 400 places no double has a digit left to round; the bound keeps the cast defined.
    if (d) digits = static_cast<int>(std::clamp(*d, -1.0, 400.0));
  }
  if (!n) return sqlite3_result_null(ctx);
  if (digits < 0) return Fail(ctx, "Invalid argument: Round with negative digits");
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
    Fail(ctx, "Division by zero");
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
  sqlite3_result_int64(ctx, *a % *b);
}

// jet_arith(op, a, b): + - * / as the host's provider computes them over values whose types
// show only when the query runs (texts, fields of mixed type), and every division: two texts
// joined by "+"; a text that reads as a number taken as that number, any other text a type
// mismatch; a division by zero an error, not Null.
void JetArith(sqlite3_context* ctx, int, sqlite3_value** argv) {
  static const std::string kMismatch = "Data type mismatch in criteria expression";
  const unsigned char* op_text = sqlite3_value_text(argv[0]);
  char op = op_text != nullptr ? static_cast<char>(op_text[0]) : '+';
  int a_type = sqlite3_value_type(argv[1]), b_type = sqlite3_value_type(argv[2]);
  if (a_type == SQLITE_NULL || b_type == SQLITE_NULL) return sqlite3_result_null(ctx);
  if (op == '+' && a_type == SQLITE_TEXT && b_type == SQLITE_TEXT) {
    return ResultText(ctx, *ArgText(argv[1]) + *ArgText(argv[2]));
  }
  if (op != '/' && a_type == SQLITE_INTEGER && b_type == SQLITE_INTEGER) {
    long long x = sqlite3_value_int64(argv[1]), y = sqlite3_value_int64(argv[2]), r = 0;
    bool overflow = op == '+'   ? __builtin_add_overflow(x, y, &r)
                    : op == '-' ? __builtin_sub_overflow(x, y, &r)
                                : __builtin_mul_overflow(x, y, &r);
    if (!overflow) return sqlite3_result_int64(ctx, r);
  }
  bool ok = true;
  std::optional<double> x = ArgNumber(ctx, argv[1], &ok);
  if (!ok) return Fail(ctx, kMismatch);
  std::optional<double> y = ArgNumber(ctx, argv[2], &ok);
  if (!ok) return Fail(ctx, kMismatch);
  switch (op) {
    case '+':
      return ResultNumber(ctx, *x + *y);
    case '-':
      return ResultNumber(ctx, *x - *y);
    case '*':
      return ResultNumber(ctx, *x * *y);
    default:
      if (*y == 0) return Fail(ctx, "Division by zero");
      return ResultNumber(ctx, *x / *y);
  }
}

void JetPow(sqlite3_context* ctx, int, sqlite3_value** argv) {
  bool ok = true;
  std::optional<double> a = ArgNumber(ctx, argv[0], &ok);
  if (!ok) return;
  std::optional<double> b = ArgNumber(ctx, argv[1], &ok);
  if (!ok) return;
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

template <long long kMin, long long kMax>
void JetCInteger(sqlite3_context* ctx, int, sqlite3_value** argv) {
  bool ok = true;
  std::optional<double> n = ArgNumber(ctx, argv[0], &ok);
  if (!ok) return;
  if (!n) return sqlite3_result_null(ctx);
  double rounded = std::nearbyint(*n);  // half to even, as the host converts
  if (!(rounded >= static_cast<double>(kMin) && rounded <= static_cast<double>(kMax))) {
    return Fail(ctx, "Overflow: " + excel::FormatNumber(*n) + " does not fit the integer type");
  }
  sqlite3_result_int64(ctx, static_cast<long long>(rounded));
}

void JetCbool(sqlite3_context* ctx, int, sqlite3_value** argv) {
  bool ok = true;
  std::optional<double> n = ArgNumber(ctx, argv[0], &ok);
  if (!ok) return;
  if (!n) return sqlite3_result_null(ctx);
  sqlite3_result_int(ctx, *n != 0 ? -1 : 0);
}

void JetCdate(sqlite3_context* ctx, int, sqlite3_value** argv) {
  bool ok = true;
  std::optional<double> d = ArgDate(ctx, argv[0], &ok);
  if (!ok) return;
  if (!d) return sqlite3_result_null(ctx);
  ResultNumber(ctx, *d);
}

// Val: the number at the start of a text, blanks ignored; 0 when there is none.
void JetVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
  std::optional<std::string> text = ArgText(argv[0]);
  if (!text) return sqlite3_result_null(ctx);
  std::string compact;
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
  if (i == digits_start || (i == digits_start + 1 && compact[digits_start] == '.')) {
    return ResultNumber(ctx, 0);
  }
  size_t mantissa_end = i;
  if (i < compact.size() && (compact[i] == 'e' || compact[i] == 'E')) {
    size_t j = i + 1;
    if (j < compact.size() && (compact[j] == '+' || compact[j] == '-')) ++j;
    size_t exponent_digits = j;
    while (j < compact.size() && std::isdigit(static_cast<unsigned char>(compact[j]))) ++j;
    if (j > exponent_digits) mantissa_end = j;
  }
  ResultNumber(ctx, std::strtod(compact.substr(0, mantissa_end).c_str(), nullptr));
}

// FIRST and LAST: the value of the first or last record of the group, Null included.
struct KeptValue {
  sqlite3_value* value;
  bool seen;
};

void FirstStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* kept = static_cast<KeptValue*>(sqlite3_aggregate_context(ctx, sizeof(KeptValue)));
  if (kept == nullptr || kept->seen) return;
  kept->value = sqlite3_value_dup(argv[0]);
  kept->seen = true;
}

void LastStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* kept = static_cast<KeptValue*>(sqlite3_aggregate_context(ctx, sizeof(KeptValue)));
  if (kept == nullptr) return;
  sqlite3_value_free(kept->value);
  kept->value = sqlite3_value_dup(argv[0]);
  kept->seen = true;
}

void KeptFinal(sqlite3_context* ctx) {
  auto* kept = static_cast<KeptValue*>(sqlite3_aggregate_context(ctx, 0));
  if (kept == nullptr || kept->value == nullptr) return sqlite3_result_null(ctx);
  sqlite3_result_value(ctx, kept->value);
  sqlite3_value_free(kept->value);
  kept->value = nullptr;
}

// StDev and Var of a sample (Welford's running sums).
struct Spread {
  double count, mean, m2;
};

void SpreadStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  auto* s = static_cast<Spread*>(sqlite3_aggregate_context(ctx, sizeof(Spread)));
  if (s == nullptr) return;
  double x = sqlite3_value_double(argv[0]);
  s->count += 1;
  double delta = x - s->mean;
  s->mean += delta / s->count;
  s->m2 += delta * (x - s->mean);
}

void VarFinal(sqlite3_context* ctx) {
  auto* s = static_cast<Spread*>(sqlite3_aggregate_context(ctx, 0));
  if (s == nullptr || s->count < 2) return sqlite3_result_null(ctx);
  ResultNumber(ctx, s->m2 / (s->count - 1));
}

void StDevFinal(sqlite3_context* ctx) {
  auto* s = static_cast<Spread*>(sqlite3_aggregate_context(ctx, 0));
  if (s == nullptr || s->count < 2) return sqlite3_result_null(ctx);
  ResultNumber(ctx, std::sqrt(s->m2 / (s->count - 1)));
}

// The functions a registration calls, kept as SQLite's user data of the function.
struct Callbacks {
  void (*step)(sqlite3_context*, int, sqlite3_value**) = nullptr;
  void (*final)(sqlite3_context*) = nullptr;
};

// A C++ exception must not unwind through SQLite's C frames: what escapes a host function
// ends its statement with an error instead, said in the user's terms.
template <typename Call>
void Guarded(sqlite3_context* ctx, Call call) {
  try {
    call();
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  } catch (const std::length_error&) {
    sqlite3_result_error_toobig(ctx);
  } catch (const std::exception& e) {
    Fail(ctx, e.what());
  }
}

void GuardedStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* callbacks = static_cast<Callbacks*>(sqlite3_user_data(ctx));
  Guarded(ctx, [&] { callbacks->step(ctx, argc, argv); });
}

void GuardedFinal(sqlite3_context* ctx) {
  auto* callbacks = static_cast<Callbacks*>(sqlite3_user_data(ctx));
  Guarded(ctx, [&] { callbacks->final(ctx); });
}

void DeleteCallbacks(void* callbacks) { delete static_cast<Callbacks*>(callbacks); }

void Register(sqlite3* db, const char* name, int args, int flags, Callbacks callbacks) {
  // SQLite calls DeleteCallbacks itself, also when the registration fails.
  auto* owned = new Callbacks(callbacks);
  const bool aggregate = callbacks.final != nullptr;
  if (sqlite3_create_function_v2(db, name, args, flags, owned, aggregate ? nullptr : GuardedStep,
                                 aggregate ? GuardedStep : nullptr,
                                 aggregate ? GuardedFinal : nullptr,
                                 DeleteCallbacks) != SQLITE_OK) {
    throw AdoError(std::string("Cannot register the SQL function ") + name + ".");
  }
}

void AddAggregate(sqlite3* db, const char* name, void (*step)(sqlite3_context*, int, sqlite3_value**),
                  void (*final)(sqlite3_context*)) {
  Register(db, name, 1, SQLITE_UTF8, Callbacks{step, final});
}

}  // namespace

int CompareText(const char* a, int a_length, const char* b, int b_length) {
  if (a_length == b_length && std::memcmp(a, b, static_cast<size_t>(a_length)) == 0) return 0;
  if (IsPlainAscii(a, a_length) && IsPlainAscii(b, b_length)) {
    int n = std::min(a_length, b_length);
    for (int i = 0; i < n; ++i) {
      unsigned char x = static_cast<unsigned char>(a[i]);
      unsigned char y = static_cast<unsigned char>(b[i]);
      if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
      if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
      if (x != y) return x < y ? -1 : 1;
    }
    return a_length < b_length ? -1 : a_length > b_length ? 1 : 0;
  }
  if (Keys().size() >= 65536) ClearSortKeys();  // bounds the memory; the cache refills itself
  const std::string& key_a = SortKey(std::string_view(a, static_cast<size_t>(a_length)));
  const std::string& key_b = SortKey(std::string_view(b, static_cast<size_t>(b_length)));
  int c = key_a.compare(key_b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::optional<std::string> ArgText(sqlite3_value* value) {
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
      return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return excel::FormatNumber(sqlite3_value_double(value));
    default: {
      const unsigned char* text = sqlite3_value_text(value);
      return std::string(reinterpret_cast<const char*>(text),
                         static_cast<size_t>(sqlite3_value_bytes(value)));
    }
  }
}

std::optional<double> ArgNumber(sqlite3_context* ctx, sqlite3_value* value, bool* ok) {
  *ok = true;
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
      return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return sqlite3_value_double(value);
    default: {
      std::string text = *ArgText(value);
      double number;
      if (excel::ParseNumber(text, &number)) return number;
      if (excel::EqualsIgnoreCase(text, "True")) return -1.0;
      if (excel::EqualsIgnoreCase(text, "False")) return 0.0;
      excel::DateSerial date;
      if (excel::ParseDate(text, &date)) return date.serial;
      *ok = false;
      Fail(ctx, "Data type mismatch: '" + text + "' is not a number");
      return std::nullopt;
    }
  }
}

std::optional<double> ArgDate(sqlite3_context* ctx, sqlite3_value* value, bool* ok) {
  *ok = true;
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
      return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return sqlite3_value_double(value);
    default: {
      std::string text = *ArgText(value);
      excel::DateSerial date;
      if (excel::ParseDate(text, &date)) return date.serial;
      double serial;
      bool has_time;
      if (ParseDateLiteral(text, &serial, &has_time)) return serial;
      *ok = false;
      Fail(ctx, "Data type mismatch: '" + text + "' is not a date");
      return std::nullopt;
    }
  }
}

void ResultText(sqlite3_context* ctx, const std::string& text) {
  sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

bool TextTooLong(sqlite3_context* ctx, const char* function, long long length) {
  if (length <= kMaxTextBytes) return false;
  Fail(ctx, std::string("The text made by ") + function + " would be longer than " +
                std::to_string(kMaxTextBytes) + " characters, the most a query can make");
  return true;
}

void AddFunction(sqlite3* db, const char* name, int args,
                 void (*fn)(sqlite3_context*, int, sqlite3_value**), bool deterministic) {
  Register(db, name, args, SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0),
           Callbacks{fn, nullptr});
}

void RegisterHostFunctions(sqlite3* db) {
  if (Collator() == nullptr ||
      sqlite3_create_collation_v2(db, "TEXT_CI", SQLITE_UTF8, nullptr, CollateTextCi, nullptr) !=
          SQLITE_OK) {
    throw AdoError("Cannot register the text collation.");
  }
  AddFunction(db, "jet_text", 2, JetText);
  AddFunction(db, "jet_int", 1, UnaryNumber<Floor>);
  AddFunction(db, "jet_fix", 1, UnaryNumber<Trunc>);
  AddFunction(db, "jet_sgn", 1, UnaryNumber<Sign>);
  AddFunction(db, "jet_sqr", 1, JetSqr);
  AddFunction(db, "jet_round", 1, JetRound);
  AddFunction(db, "jet_round", 2, JetRound);
  AddFunction(db, "jet_intdiv", 2, JetIntDiv);
  AddFunction(db, "jet_mod", 2, JetMod);
  AddFunction(db, "jet_pow", 2, JetPow);
  AddFunction(db, "jet_arith", 3, JetArith);
  AddFunction(db, "jet_cdbl", 1, JetCdbl);
  AddFunction(db, "jet_clng", 1, JetCInteger<-2147483648LL, 2147483647LL>);
  AddFunction(db, "jet_cint", 1, JetCInteger<-32768, 32767>);
  AddFunction(db, "jet_cbool", 1, JetCbool);
  AddFunction(db, "jet_cdate", 1, JetCdate);
  AddFunction(db, "jet_val", 1, JetVal);
  AddAggregate(db, "jet_first", FirstStep, KeptFinal);
  AddAggregate(db, "jet_last", LastStep, KeptFinal);
  AddAggregate(db, "jet_stdev", SpreadStep, StDevFinal);
  AddAggregate(db, "jet_var", SpreadStep, VarFinal);
  RegisterTextFunctions(db);
  RegisterDateFunctions(db);
}

}  // namespace platform::adodb
