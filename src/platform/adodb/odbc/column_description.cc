// Reading a result column's description from the driver.
#include "platform/adodb/odbc/column_description.h"

#include <sqlext.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace platform::adodb {
namespace {

// The longest name read: the buffer length is a SQLSMALLINT.
constexpr size_t kLongestName = 16384;

// Calls read(buffer, capacity, &length) until the text fits: some drivers report the cut
// length rather than the whole one when it does not, so the buffer grows until the text
// leaves room. False when the driver refuses.
template <typename Read>
bool ReadName(Read read, std::string* out) {
  std::vector<SQLCHAR> buffer(1024);
  SQLSMALLINT length = 0;
  if (!read(buffer.data(), static_cast<SQLSMALLINT>(buffer.size()), &length)) return false;
  while (length >= static_cast<SQLSMALLINT>(buffer.size() - 1) && buffer.size() < kLongestName) {
    buffer.assign(
        std::min(kLongestName, std::max(buffer.size() * 2, static_cast<size_t>(length) + 1)), 0);
    if (!read(buffer.data(), static_cast<SQLSMALLINT>(buffer.size()), &length)) return false;
  }
  size_t size = std::min(static_cast<size_t>(std::max<SQLSMALLINT>(length, 0)), buffer.size() - 1);
  out->assign(reinterpret_cast<const char*>(buffer.data()), size);
  return true;
}

// A short text field of column `number`; empty when the driver has none.
std::string TextField(SQLHSTMT statement, SQLUSMALLINT number, SQLUSMALLINT field) {
  char text[128] = {};
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(
          SQLColAttribute(statement, number, field, text, sizeof text, &length, nullptr))) {
    return {};
  }
  return std::string(text,
                     std::clamp<size_t>(std::max<SQLSMALLINT>(length, 0), 0, sizeof text - 1));
}

bool NumericField(SQLHSTMT statement, SQLUSMALLINT number, SQLUSMALLINT field, SQLLEN* out) {
  *out = 0;
  return SQL_SUCCEEDED(SQLColAttribute(statement, number, field, nullptr, 0, nullptr, out));
}

// The concise type of a date or time whose verbose type is SQL_DATETIME.
SQLSMALLINT ConciseDateTime(SQLLEN code, std::string_view type_name) {
  switch (code) {
    case SQL_CODE_DATE:
      return SQL_TYPE_DATE;
    case SQL_CODE_TIME:
      return SQL_TYPE_TIME;
    case SQL_CODE_TIMESTAMP:
      return SQL_TYPE_TIMESTAMP;
    default:
      break;
  }
  if (type_name == "date") return SQL_TYPE_DATE;
  if (type_name.starts_with("time") && !type_name.starts_with("timestamp")) return SQL_TYPE_TIME;
  return SQL_TYPE_TIMESTAMP;
}

}  // namespace

bool DescribeColumn(SQLHSTMT statement, SQLUSMALLINT number, OdbcColumnDescription* out) {
  SQLSMALLINT sql_type = 0, digits = 0, nullable = 0;
  SQLULEN size = 0;
  auto read = [&](SQLCHAR* buffer, SQLSMALLINT capacity, SQLSMALLINT* length) {
    return SQL_SUCCEEDED(SQLDescribeCol(statement, number, buffer, capacity, length, &sql_type,
                                        &size, &digits, &nullable));
  };
  if (!ReadName(read, &out->name)) return false;
  out->sql_type = sql_type;
  out->size = size;
  out->type_name = TextField(statement, number, SQL_DESC_TYPE_NAME);
  return true;
}

bool DescribeColumnFromResult(SQLHSTMT statement, SQLUSMALLINT number, OdbcColumnDescription* out) {
  auto read = [&](SQLCHAR* buffer, SQLSMALLINT capacity, SQLSMALLINT* length) {
    return SQL_SUCCEEDED(
        SQLColAttribute(statement, number, SQL_DESC_NAME, buffer, capacity, length, nullptr));
  };
  SQLLEN type = 0, size = 0;
  if (!ReadName(read, &out->name) || !NumericField(statement, number, SQL_DESC_TYPE, &type)) {
    return false;
  }
  out->type_name = TextField(statement, number, SQL_DESC_LOCAL_TYPE_NAME);
  out->sql_type = static_cast<SQLSMALLINT>(type);
  if (type == SQL_DATETIME) {
    SQLLEN code = 0;
    NumericField(statement, number, SQL_DESC_DATETIME_INTERVAL_CODE, &code);
    out->sql_type = ConciseDateTime(code, out->type_name);
  }
  const bool decimal = type == SQL_NUMERIC || type == SQL_DECIMAL;
  NumericField(statement, number, decimal ? SQL_DESC_PRECISION : SQL_DESC_LENGTH, &size);
  out->size = size > 0 ? static_cast<SQLULEN>(size) : 0;
  return true;
}

}  // namespace platform::adodb
