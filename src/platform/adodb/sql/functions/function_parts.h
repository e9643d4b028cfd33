// Shared pieces of the host functions: reading SQLite arguments as the dialect's values,
// setting results and errors, and the implementations each category file offers by name
// for the registration (registration.cc) to match against the catalogue.
#pragma once

#include <sqlite3.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/adodb/sql/value_type.h"

namespace platform::adodb {

// The argument as text; numbers are written as the host writes them. Nothing for Null.
std::optional<std::string> ArgText(sqlite3_value* value);
// The argument as a number (texts parsed, "True"/"False" read). Nothing for Null; false in
// *ok (and the error set on ctx) for a text that is no number.
std::optional<double> ArgNumber(sqlite3_context* ctx, sqlite3_value* value, bool* ok);
// The argument as a date serial: numbers are serials, texts dd.mm.yyyy, m/d/yyyy or
// yyyy-mm-dd with an optional time. Nothing for Null; false in *ok (error set) otherwise.
std::optional<double> ArgDate(sqlite3_context* ctx, sqlite3_value* value, bool* ok);
// The argument as the value type a translated call passes (see ValueTypeFromCode).
ValueType ArgValueType(sqlite3_value* value);
// Sets a UTF-8 text result.
void ResultText(sqlite3_context* ctx, const std::string& text);
// Ends the call with `message`, the dialect's description of what went wrong; the statement
// fails with it and the provider reports it as it is.
void ResultError(sqlite3_context* ctx, const std::string& message);

// The longest text, in bytes, a query may make (SQLite's length limit is set to it as well):
// far beyond what a cell holds, and small enough that building it cannot exhaust memory.
inline constexpr long long kMaxTextBytes = 1LL << 26;
// Sets the error for a text of `length` characters or bytes that `function` would make past
// kMaxTextBytes and returns true; false when the length is allowed.
bool TextTooLong(sqlite3_context* ctx, const char* function, long long length);

// Format(value, pattern): date patterns (dd.mm.yyyy, hh:nn:ss, mmmm...) and number patterns
// (0.00, #,##0, 0%, and the named formats), `type` being the value's type as the translator
// knows it.
std::string FormatValue(sqlite3_value* value, const std::optional<std::string>& pattern,
                        ValueType type);

// A date serial in its parts (the time rounded to whole seconds).
struct DateParts {
  int year, month, day, hour, minute, second;
  int weekday;  // 1 = Sunday, as the host counts by default
  int day_of_year;
};
DateParts SplitDate(double serial);

// Installs the collation TEXT_CI (collation.cc). Throws AdoError when it cannot.
void RegisterTextCollation(sqlite3* db);

using StepFunction = void (*)(sqlite3_context*, int, sqlite3_value**);
using FinalFunction = void (*)(sqlite3_context*);

// The implementation of a host function of the catalogue (sql/host_functions.h): `step` alone
// for a scalar function, `step` and `final` for an aggregate.
struct Implementation {
  std::string_view name;
  StepFunction step;
  FinalFunction final = nullptr;
};

// The implementations of each category, defined in the file of that name.
std::span<const Implementation> NumberFunctions();
std::span<const Implementation> TextFunctions();
std::span<const Implementation> DateFunctions();
std::span<const Implementation> FormatFunctions();
std::span<const Implementation> AggregateFunctions();

}  // namespace platform::adodb
