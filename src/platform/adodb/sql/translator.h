// The translator from the workbook provider's SQL dialect to SQLite. It resolves every
// table and field name itself (without regard to case, for every alphabet), so the SQLite
// text it emits names only the loaded tables ("tbl_N"), their columns ("c1", "c2", ...)
// and the aliases it makes up ("t1", "c1", ...).
//
// How types flow: SQLite keeps no dates or booleans, so the translator tracks the type of
// every expression from the decided types of the source columns (ValueType): dates are
// stored and computed as serial day numbers and booleans as -1/0, and the type of each
// result column tells the provider how to read its values back (a serial in a Date column
// becomes a date again). Literals have their own types (#date# is a Date), functions
// declare theirs (Year gives an Integer, DateAdd a Date, Format a Text), MIN/MAX/FIRST/LAST
// keep their argument's type, and IIf/Nz/UNION merge the types of their branches. Where
// branches disagree the type is Variant, and the provider decides it from the values.
//
// Text comparison, LIKE, IN, BETWEEN, GROUP BY, DISTINCT, ORDER BY, MIN and MAX are made
// case-insensitive by the collation TEXT_CI and the functions that RegisterHostFunctions
// (sql/functions/functions.h) installs on the connection.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/adodb/sql/ast.h"

namespace platform::adodb {

enum class ValueType { Null, Text, Double, Integer, Boolean, Date, Variant };

// A table the translator can read: its SQLite name and its fields in order. The SQLite
// columns are named "c1", "c2", ... after the fields' positions.
struct SourceTable {
  std::string sql_name;
  std::vector<std::string> field_names;
  std::vector<ValueType> field_types;
};

// Finds (and loads on first use) the tables a statement names.
class TableResolver {
 public:
  virtual ~TableResolver() = default;
  // The table called `name` as written in the statement. Throws AdoError naming the table
  // when there is none. The reference stays valid while the resolver lives.
  virtual const SourceTable& Resolve(const std::string& name) = 0;
};

struct OutputColumn {
  std::string name;
  ValueType type = ValueType::Variant;
};

struct Translation {
  std::string sql;
  std::vector<OutputColumn> columns;
};

// Parses and translates one SELECT statement. Throws AdoError for syntax errors (with the
// position), unknown tables, fields and functions (named in the message).
Translation TranslateSql(std::string_view sql, TableResolver& resolver);

}  // namespace platform::adodb
