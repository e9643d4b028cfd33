// Shared pieces of the host functions: reading SQLite arguments as the dialect's values and
// the registration of each group (text, dates and formats), used by functions.cc.
#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform::adodb {

// The argument as text; numbers are written as the host writes them. Nothing for Null.
std::optional<std::string> ArgText(sqlite3_value* value);
// The argument as a number (texts parsed, "True"/"False" read). Nothing for Null; false in
// *ok (and the error set on ctx) for a text that is no number.
std::optional<double> ArgNumber(sqlite3_context* ctx, sqlite3_value* value, bool* ok);
// The argument as a date serial: numbers are serials, texts dd.mm.yyyy, m/d/yyyy or
// yyyy-mm-dd with an optional time. Nothing for Null; false in *ok (error set) otherwise.
std::optional<double> ArgDate(sqlite3_context* ctx, sqlite3_value* value, bool* ok);
// Sets a UTF-8 text result.
void ResultText(sqlite3_context* ctx, const std::string& text);

// The longest text, in bytes, a query may make (SQLite's length limit is set to it as well):
// far beyond what a cell holds, and small enough that building it cannot exhaust memory.
inline constexpr long long kMaxTextBytes = 1LL << 26;
// Sets the error for a text of `length` characters or bytes that `function` would make past
// kMaxTextBytes and returns true; false when the length is allowed.
bool TextTooLong(sqlite3_context* ctx, const char* function, long long length);

void RegisterTextFunctions(sqlite3* db);
void RegisterDateFunctions(sqlite3* db);

// Registers a scalar function usable in any query; throws AdoError when refused.
void AddFunction(sqlite3* db, const char* name, int args,
                 void (*fn)(sqlite3_context*, int, sqlite3_value**), bool deterministic = true);

// Format(value, pattern): date patterns (dd.mm.yyyy, hh:nn:ss, mmmm...) and number patterns
// (0.00, #,##0, 0%, and the named formats). kind: 't', 'n', 'd', 'b' or 'v' as the
// translator knows the value's type.
std::string FormatValue(sqlite3_value* value, const std::optional<std::string>& pattern,
                        char kind, bool* ok, std::string* error);

}  // namespace platform::adodb
