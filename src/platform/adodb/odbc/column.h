// OdbcColumn: one column of an ODBC result: how the driver's SQL type maps to the host's
// field type, how its values are bound for fetching, and how a fetched value becomes a Variant.
#pragma once

#include <sqlext.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/adodb/data_type.h"
#include "platform/adodb/odbc/text_decoder.h"
#include "platform/excel/variant.h"

namespace platform::adodb {

// How a column's values are fetched.
enum class OdbcValueKind {
  Text,         // SQL_C_CHAR, UTF-8, any length
  Integer,      // SQL_C_SBIGINT
  Real,         // SQL_C_FLOAT: single precision, read back in its shortest decimal form
  Double,       // SQL_C_DOUBLE
  Decimal,      // SQL_C_CHAR parsed as a decimal number (no binary rounding on the way); also
                // a double of a driver whose text costs less than its own conversion
  Boolean,      // SQL_C_BIT
  BooleanText,  // a boolean the driver hands over as text ("1", "0", "true", "f"...)
  Timestamp,    // SQL_C_TYPE_TIMESTAMP: dates and timestamps
  Time,         // SQL_C_TYPE_TIME: a time of day as a day fraction
};

struct OdbcColumn {
  std::string name;
  OdbcValueKind kind = OdbcValueKind::Text;
  DataType type = DataType::VarWChar;
  // The C type the values are fetched as, and the bytes one bound value takes: the C type's
  // size, or for character data a buffer (terminating zero included) sized from the declared
  // length; a longer value is read whole apart from the buffer.
  SQLSMALLINT c_type = SQL_C_CHAR;
  size_t width = 0;
};

// The longest buffer a character value is bound with; a longer value is completed apart.
inline constexpr size_t kOdbcTextBufferBytes = 512;

// Bindings (and a way of describing columns) that cost one driver less than the portable ones
// and give the same fields and values, chosen by the driver's name. psqlODBC converts every value
// from the text the server sent: it turns a boolean it describes as text (BoolsAsChar, the default)
// into a bit cheaper than it copies the text out, and hands a double over as text cheaper than it
// parses it itself (three name comparisons and strtod a value); std::from_chars rounds as correctly
// as strtod, so the doubles are the same. Its dates and times are parsed by the driver whatever
// they are bound as, and read as text they would cost a formatting more: they stay bound as
// structures.
struct OdbcDriverTypes {
  bool booleans_as_bits = false;  // a text column typed "bool" or "boolean": SQL_C_BIT
  // A double typed "float8": SQL_C_CHAR, parsed here (not money, which psqlODBC calls a double
  // too but writes with its currency sign and separators, nor real).
  bool doubles_as_text = false;
  // Columns described from the result's own fields (DescribeColumnFromResult), not by
  // SQLDescribeCol, which makes psqlODBC query the catalog first.
  bool describe_from_result = false;
};

// The choices for the driver SQLGetInfo(SQL_DRIVER_NAME) names: psqlODBC's ("psqlodbcw.so",
// "psqlodbca.so", "PSQLODBC35W.DLL", any case) all; every other driver none.
OdbcDriverTypes DriverTypesFor(std::string_view driver_name);

// The column for a driver's SQL type, declared size (SQLDescribeCol) and type name
// (SQL_DESC_TYPE_NAME): character types, GUIDs, binaries, intervals and unknown types are
// text (202); integer types integers (3); float, double, real, numeric, decimal and money
// numbers (5); bit and boolean booleans (11); date, timestamp and time dates (7). A text
// column whose type name is "bool" or "boolean" is boolean: some drivers hand PostgreSQL
// booleans over as text. `driver` changes how some types are bound, never the field type or
// the values.
OdbcColumn ClassifyColumn(std::string name, SQLSMALLINT sql_type, SQLULEN declared_size,
                          std::string_view type_name, OdbcDriverTypes driver = {});

// True for the kinds fetched as character data (of any length).
bool IsCharacterKind(OdbcValueKind kind);

// The value of a fixed-size kind (not character data) from its bound C value at `data`.
excel::Variant FixedValue(const OdbcColumn& column, const void* data);

// The value of a character kind from its whole bytes: text passes through `decoder`
// (`*replaced` is set when bytes had to be replaced); decimals and booleans are parsed, a
// decimal written with the decimal point of the process's numeric locale (as psqlODBC writes
// it) as well. Throws AdoError "The value of field '<name>' is not a number: '<text>'." (or
// "is not a boolean") for text that is neither.
excel::Variant CharacterValue(const OdbcColumn& column, std::string_view bytes,
                              OdbcTextDecoder& decoder, bool* replaced);

}  // namespace platform::adodb
