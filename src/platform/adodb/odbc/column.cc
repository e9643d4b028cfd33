// Type mapping and value reading of ODBC result columns.
#include "platform/adodb/odbc/column.h"

#include <sqlext.h>

#include <charconv>
#include <cmath>
#include <vector>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/odbc/handle.h"
#include "platform/excel/conversions.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {
namespace {

[[noreturn]] void ReadFailed(SQLHSTMT statement, const OdbcColumn& column) {
  std::string detail = DiagnosticText(SQL_HANDLE_STMT, statement);
  throw AdoError("The value of field '" + column.name + "' could not be read" +
                 (detail.empty() ? std::string(".") : ": " + detail));
}

// Fetches a fixed-size value; false for NULL.
template <typename T>
bool ReadFixed(SQLHSTMT statement, SQLUSMALLINT number, SQLSMALLINT c_type, T* out,
               const OdbcColumn& column) {
  SQLLEN indicator = 0;
  SQLRETURN rc = SQLGetData(statement, number, c_type, out, sizeof(T), &indicator);
  if (!SQL_SUCCEEDED(rc)) ReadFailed(statement, column);
  return indicator != SQL_NULL_DATA;
}

// Fetches character data of any length in pieces; false for NULL. Most values fit the first
// piece, read into a buffer on the stack; a longer one continues in a buffer sized to the rest.
bool ReadRawText(SQLHSTMT statement, SQLUSMALLINT number, std::string* out,
                 const OdbcColumn& column) {
  out->clear();
  char first[1024];
  std::vector<char> rest;
  char* buffer = first;
  size_t size = sizeof first;
  for (;;) {
    SQLLEN indicator = 0;
    SQLRETURN rc = SQLGetData(statement, number, SQL_C_CHAR, buffer, static_cast<SQLLEN>(size),
                              &indicator);
    if (rc == SQL_NO_DATA) return true;  // every piece has been read
    if (!SQL_SUCCEEDED(rc)) ReadFailed(statement, column);
    if (indicator == SQL_NULL_DATA) return false;
    // A piece that filled the buffer leaves room for the terminating zero only.
    size_t room = size - 1;
    size_t got = (indicator == SQL_NO_TOTAL || static_cast<size_t>(indicator) > room)
                     ? room
                     : static_cast<size_t>(indicator);
    out->append(buffer, got);
    if (rc == SQL_SUCCESS) return true;
    if (got < room) return true;  // a warning other than truncation: the value is whole
    size_t wanted = indicator == SQL_NO_TOTAL ? size * 2
                                              : static_cast<size_t>(indicator) - room + 1;
    if (wanted > size) {
      rest.resize(wanted);
      buffer = rest.data();
      size = rest.size();
    }
  }
}

// Character data made UTF-8 by the connection's decoder; false for NULL.
bool ReadText(SQLHSTMT statement, SQLUSMALLINT number, std::string* out, const OdbcColumn& column,
              OdbcTextDecoder& decoder, bool* replaced) {
  if (!ReadRawText(statement, number, out, column)) return false;
  if (decoder.Decode(*out)) *replaced = true;
  return true;
}

// A number in the text form databases give decimals ("-1250.75", "1e3"); false otherwise.
bool ParseDecimal(const std::string& text, double* out) {
  std::string_view view = text;
  while (!view.empty() && view.front() == ' ') view.remove_prefix(1);
  while (!view.empty() && view.back() == ' ') view.remove_suffix(1);
  if (!view.empty() && view.front() == '+') view.remove_prefix(1);
  auto [ptr, ec] = std::from_chars(view.data(), view.data() + view.size(), *out);
  return ec == std::errc() && ptr == view.data() + view.size();
}

double TimeFraction(int hour, int minute, int second, double nanoseconds) {
  return (hour * 3600.0 + minute * 60.0 + second + nanoseconds / 1e9) / 86400.0;
}

}  // namespace

OdbcColumn ClassifyColumn(std::string name, SQLSMALLINT sql_type, std::string_view type_name) {
  OdbcColumn column;
  column.name = std::move(name);
  auto set = [&](OdbcValueKind kind, DataType type) {
    column.kind = kind;
    column.type = type;
  };
  switch (sql_type) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
      set(OdbcValueKind::Integer, DataType::Integer);
      break;
    case SQL_REAL:
      set(OdbcValueKind::Real, DataType::Double);
      break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
      set(OdbcValueKind::Double, DataType::Double);
      break;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
      set(OdbcValueKind::Decimal, DataType::Double);
      break;
    case SQL_BIT:
      set(OdbcValueKind::Boolean, DataType::Boolean);
      break;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIMESTAMP:
      set(OdbcValueKind::Timestamp, DataType::Date);
      break;
    case SQL_TYPE_TIME:
    case SQL_TIME:
      set(OdbcValueKind::Time, DataType::Date);
      break;
    default:
      set(OdbcValueKind::Text, DataType::VarWChar);
      break;
  }
  if (column.kind == OdbcValueKind::Text &&
      (excel::EqualsIgnoreCase(type_name, "bool") ||
       excel::EqualsIgnoreCase(type_name, "boolean"))) {
    set(OdbcValueKind::BooleanText, DataType::Boolean);
  }
  return column;
}

excel::Variant ReadColumn(SQLHSTMT statement, SQLUSMALLINT number, const OdbcColumn& column,
                          OdbcTextDecoder& decoder, bool* replaced) {
  switch (column.kind) {
    case OdbcValueKind::Text: {
      std::string text;
      if (!ReadText(statement, number, &text, column, decoder, replaced)) {
        return excel::Variant::Null();
      }
      return excel::Variant(std::move(text));
    }
    case OdbcValueKind::Integer: {
      SQLBIGINT value = 0;
      if (!ReadFixed(statement, number, SQL_C_SBIGINT, &value, column)) {
        return excel::Variant::Null();
      }
      return excel::Variant(static_cast<double>(value));
    }
    case OdbcValueKind::Real: {
      SQLREAL value = 0;
      if (!ReadFixed(statement, number, SQL_C_FLOAT, &value, column)) {
        return excel::Variant::Null();
      }
      // 0.1 stored in single precision is 0.100000001490116...: what the user typed, and
      // what the database shows, is the shortest decimal that reads back as the same float.
      char buffer[32];
      auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
      double widened = value;
      if (ec == std::errc()) std::from_chars(buffer, ptr, widened);
      return excel::Variant(widened);
    }
    case OdbcValueKind::Double: {
      SQLDOUBLE value = 0;
      if (!ReadFixed(statement, number, SQL_C_DOUBLE, &value, column)) {
        return excel::Variant::Null();
      }
      return excel::Variant(static_cast<double>(value));
    }
    case OdbcValueKind::Decimal: {
      std::string text;
      if (!ReadText(statement, number, &text, column, decoder, replaced)) {
        return excel::Variant::Null();
      }
      double value = 0;
      if (!ParseDecimal(text, &value)) {
        throw AdoError("The value of field '" + column.name + "' is not a number: '" + text +
                       "'.");
      }
      return excel::Variant(value);
    }
    case OdbcValueKind::Boolean: {
      unsigned char value = 0;
      if (!ReadFixed(statement, number, SQL_C_BIT, &value, column)) {
        return excel::Variant::Null();
      }
      return excel::Variant(value != 0);
    }
    case OdbcValueKind::BooleanText: {
      std::string text;
      if (!ReadText(statement, number, &text, column, decoder, replaced)) {
        return excel::Variant::Null();
      }
      std::string upper = excel::UpperCase(text);
      if (upper == "1" || upper == "T" || upper == "TRUE" || upper == "Y" || upper == "YES") {
        return excel::Variant(true);
      }
      if (upper == "0" || upper == "F" || upper == "FALSE" || upper == "N" || upper == "NO") {
        return excel::Variant(false);
      }
      throw AdoError("The value of field '" + column.name + "' is not a boolean: '" + text +
                     "'.");
    }
    case OdbcValueKind::Timestamp: {
      SQL_TIMESTAMP_STRUCT value = {};
      if (!ReadFixed(statement, number, SQL_C_TYPE_TIMESTAMP, &value, column)) {
        return excel::Variant::Null();
      }
      double serial = excel::SerialFromYmd(value.year, value.month, value.day) +
                      TimeFraction(value.hour, value.minute, value.second, value.fraction);
      return excel::Variant(excel::DateSerial{serial});
    }
    case OdbcValueKind::Time: {
      SQL_TIME_STRUCT value = {};
      if (!ReadFixed(statement, number, SQL_C_TYPE_TIME, &value, column)) {
        return excel::Variant::Null();
      }
      return excel::Variant(excel::DateSerial{TimeFraction(value.hour, value.minute,
                                                           value.second, 0)});
    }
  }
  return excel::Variant::Null();
}

}  // namespace platform::adodb
