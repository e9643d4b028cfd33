// Reading SQLite arguments as the dialect's values, and setting results and errors.
#include <string>
#include <string_view>

#include "platform/adodb/sql/date_text.h"
#include "platform/adodb/sql/functions/function_parts.h"
#include "platform/excel/conversions.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {

// Integers and floats alike are read as doubles and formatted as numbers; a text is copied with
// its byte count, so it need not end at a NUL.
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

namespace {

// A null stays null and a number passes as it is; a text is read by `parse`, and one it
// refuses sets the result error "Data type mismatch: '<text>' is not <what>" and *ok false.
template <typename Parse>
std::optional<double> ArgConverted(sqlite3_context* ctx, sqlite3_value* value, bool* ok,
                                   Parse parse, std::string_view what) {
  *ok = true;
  // A number is used as it stands; only a text goes to parse.
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
      return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return sqlite3_value_double(value);
    default:
      break;
  }
  // Cannot be empty: a null has already returned.
  std::string text = *ArgText(value);
  if (std::optional<double> parsed = parse(text)) return parsed;
  *ok = false;
  // The error is set on ctx, so the caller must return without setting another result; *ok tells
  // it to.
  ResultError(ctx, "Data type mismatch: '" + text + "' is not " + std::string(what));
  return std::nullopt;
}

}  // namespace

// Tried in order: a number, then True as -1 and False as 0 in any case, then a date's serial;
// "true" gives -1.
std::optional<double> ArgNumber(sqlite3_context* ctx, sqlite3_value* value, bool* ok) {
  return ArgConverted(
      ctx, value, ok,
      [](const std::string& text) -> std::optional<double> {
        double number;
        if (excel::ParseNumber(text, &number)) return number;
        if (excel::EqualsIgnoreCase(text, "True")) return -1.0;
        if (excel::EqualsIgnoreCase(text, "False")) return 0.0;
        excel::DateSerial date;
        if (excel::ParseDate(text, &date)) return date.serial;
        return std::nullopt;
      },
      "a number");
}

// The host's date forms are tried before the dialect's own; whether a time was given is not needed
// here.
std::optional<double> ArgDate(sqlite3_context* ctx, sqlite3_value* value, bool* ok) {
  return ArgConverted(
      ctx, value, ok,
      [](const std::string& text) -> std::optional<double> {
        excel::DateSerial date;
        if (excel::ParseDate(text, &date)) return date.serial;
        double serial;
        bool has_time;
        if (ParseDateText(text, &serial, &has_time)) return serial;
        return std::nullopt;
      },
      "a date");
}

// A value that is not an integer is passed as -1.
ValueType ArgValueType(sqlite3_value* value) {
  return ValueTypeFromCode(sqlite3_value_type(value) == SQLITE_INTEGER ? sqlite3_value_int64(value)
                                                                       : -1);
}

void ResultError(sqlite3_context* ctx, const std::string& message) {
  sqlite3_result_error(ctx, message.c_str(), static_cast<int>(message.size()));
}

void ResultText(sqlite3_context* ctx, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may die when this returns.
  sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// A text of exactly kMaxTextBytes is still allowed; on refusal the error is set and the caller
// must return.
bool TextTooLong(sqlite3_context* ctx, const char* function, long long length) {
  if (length <= kMaxTextBytes) return false;
  ResultError(ctx, std::string("The text made by ") + function + " would be longer than " +
                       std::to_string(kMaxTextBytes) + " characters, the most a query can make");
  return true;
}

}  // namespace platform::adodb
