// The names the loaded tables and their columns bear in SQLite, shared by the table loading
// that creates them and the translator that names them in the text it emits.
#pragma once

#include <cstddef>
#include <string>

namespace platform::adodb {

// "tbl_1", "tbl_2"...: the `number`th table (1-based) loaded into a database.
inline std::string SqlTableName(size_t number) { return "tbl_" + std::to_string(number); }

// "\"c1\"", "\"c2\""...: the column of the field at `index` (0-based), quoted for SQL text.
// The translator names the result columns of every SELECT the same way.
inline std::string QuotedColumnName(size_t index) {
  return "\"c" + std::to_string(index + 1) + "\"";
}

// True when `sql` is such a column name: a result column the translator named.
inline bool IsQuotedColumnName(const std::string& sql) { return sql.rfind("\"c", 0) == 0; }

}  // namespace platform::adodb
