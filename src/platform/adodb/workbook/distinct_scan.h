// SELECT DISTINCT of one text column of one table, answered in one pass over the loaded table
// with a hash on each text's TEXT_CI key instead of SQLite's b-tree of collation calls (about
// ten a row). The criteria value lookup asks exactly this of tables of 100,000 rows.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/adodb/sql/translator.h"

struct sqlite3_stmt;

namespace platform::adodb {

// The SQLite statement to step instead of `translation` when `sql` (the dialect's text,
// translated into `translation`) is SELECT DISTINCT of one text column of one named table and
// nothing else: no TOP, WHERE, GROUP BY, HAVING, ORDER BY, UNION, join or subquery. It is the
// same SELECT without DISTINCT; a DistinctFilter keeps the first row of each value. SQLite
// answers that shape by scanning the table in row order and keeping the first row of each
// value too, so the records and their order are the same. Nothing for any other statement.
std::optional<std::string> DistinctScanSql(std::string_view sql, const Translation& translation);

// Tells the first row of each value of a text column from the rows that repeat a value, under
// the equality DISTINCT uses: texts equal under TEXT_CI are one value, and all Nulls are one.
class DistinctFilter {
 public:
  // True when the value of `column` in the current row of `statement` was not seen in an
  // earlier row. The column holds texts and Nulls (a loaded text column stores nothing else).
  // Throws std::bad_alloc.
  bool FirstSeen(sqlite3_stmt* statement, int column);

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };
  using TextSet = std::unordered_set<std::string, Hash, std::equal_to<>>;

  // Every text seen, exactly as stored: a repeated text (most rows) is known without its key.
  TextSet texts_;
  // The TEXT_CI keys of the values kept.
  TextSet keys_;
  bool null_seen_ = false;
};

}  // namespace platform::adodb
