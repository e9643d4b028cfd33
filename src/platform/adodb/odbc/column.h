// OdbcColumn: one column of an ODBC result: how the driver's SQL type maps to the host's
// field type, and how a value of it is read into a Variant.
#pragma once

#include <sql.h>

#include <string>
#include <string_view>

#include "platform/adodb/data_type.h"
#include "platform/adodb/odbc/text_decoder.h"
#include "platform/excel/variant.h"

namespace platform::adodb {

// How a column's values are fetched.
enum class OdbcValueKind {
  Text,       // SQL_C_CHAR, UTF-8, any length
  Integer,    // SQL_C_SBIGINT
  Real,       // SQL_C_FLOAT: single precision, read back in its shortest decimal form
  Double,     // SQL_C_DOUBLE
  Decimal,    // SQL_C_CHAR parsed as a decimal number (no binary rounding on the way)
  Boolean,    // SQL_C_BIT
  BooleanText,// a boolean the driver hands over as text ("1", "0", "true", "f"...)
  Timestamp,  // SQL_C_TYPE_TIMESTAMP: dates and timestamps
  Time,       // SQL_C_TYPE_TIME: a time of day as a day fraction
};

struct OdbcColumn {
  std::string name;
  OdbcValueKind kind = OdbcValueKind::Text;
  DataType type = DataType::VarWChar;
};

// The column for a driver's SQL type (SQLDescribeCol) and type name (SQL_DESC_TYPE_NAME):
// character types, GUIDs, binaries, intervals and unknown types are text (202); integer types
// integers (3); float, double, real, numeric, decimal and money numbers (5); bit and
// boolean booleans (11); date, timestamp and time dates (7). A text column whose type name is
// "bool" or "boolean" is boolean: some drivers hand PostgreSQL booleans over as text.
OdbcColumn ClassifyColumn(std::string name, SQLSMALLINT sql_type, std::string_view type_name);

// Reads column `number` (1-based) of the current row of `statement` with SQLGetData.
// NULL gives a Null Variant. Character data passes through `decoder`; `*replaced` is set when
// it had to replace bytes. Throws AdoError with the driver's message when the driver cannot
// convert the value; the caller blots passwords out of it.
excel::Variant ReadColumn(SQLHSTMT statement, SQLUSMALLINT number, const OdbcColumn& column,
                          OdbcTextDecoder& decoder, bool* replaced);

}  // namespace platform::adodb
