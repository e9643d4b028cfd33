// What a driver says of one column of a prepared or executed statement: its name, SQL type,
// declared size and type name, read the portable way or from the fields a driver fills from
// the result alone.
#pragma once

#include <sql.h>

#include <string>

namespace platform::adodb {

struct OdbcColumnDescription {
  std::string name;          // as the driver wrote it (not yet checked as text)
  SQLSMALLINT sql_type = 0;  // concise: SQL_TYPE_TIMESTAMP, not SQL_DATETIME
  SQLULEN size = 0;          // characters of character data, digits of a decimal; 0 unknown
  std::string type_name;     // the data source's own ("int4", "float8", "bool"...)
};

// Column `number` (from 1) by SQLDescribeCol and the type name field (SQL_DESC_TYPE_NAME).
// False when the driver refuses; its diagnostics stay on the statement.
bool DescribeColumn(SQLHSTMT statement, SQLUSMALLINT number, OdbcColumnDescription* out);

// The same from the descriptor fields that psqlODBC fills from the result itself: SQLDescribeCol
// and the concise type, nullability and type name fields make it look the result's table up in
// the server's catalog first (a query per table on each connection, several milliseconds on a
// new one), for facts no column here needs. The verbose type of a date or time is made concise
// by the interval code or, where the driver leaves that unset, by the local type name; the
// size of a decimal is its precision, of anything else its length (a negative length, which
// the driver gives for bytea, is unknown).
bool DescribeColumnFromResult(SQLHSTMT statement, SQLUSMALLINT number, OdbcColumnDescription* out);

}  // namespace platform::adodb
