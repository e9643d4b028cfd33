// The DISTINCT scan of one text column; see distinct_scan.h for when it stands in for SQLite's.
#include "platform/adodb/workbook/distinct_scan.h"

#include <sqlite3.h>

#include <new>
#include <utility>

#include "platform/adodb/sql/functions/text_order.h"
#include "platform/adodb/sql/parser.h"

namespace platform::adodb {
namespace {

constexpr std::string_view kSelectDistinct = "SELECT DISTINCT ";

bool IsSingleColumnDistinct(const SelectStatement& statement) {
  if (statement.cores.size() != 1 || !statement.order_by.empty()) return false;
  const SelectCore& core = statement.cores[0];
  return core.distinct && !core.top && core.items.size() == 1 &&
         core.items[0].expr->kind == ExprKind::Column && core.from.size() == 1 &&
         core.from[0]->kind == TableRef::Kind::Named && !core.where && core.group_by.empty() &&
         !core.having;
}

}  // namespace

std::optional<std::string> DistinctScanSql(std::string_view sql, const Translation& translation) {
  // The translation says cheaply what most statements are not; only a likely one is parsed.
  if (translation.columns.size() != 1 || translation.columns[0].type != ValueType::Text ||
      translation.sql.compare(0, kSelectDistinct.size(), kSelectDistinct) != 0) {
    return std::nullopt;
  }
  if (!IsSingleColumnDistinct(*ParseSelect(sql))) return std::nullopt;
  return "SELECT " + translation.sql.substr(kSelectDistinct.size());
}

bool DistinctFilter::FirstSeen(sqlite3_stmt* statement, int column) {
  // Each call into SQLite takes the connection's lock: a row costs two, the type is asked
  // only of a value that has no text.
  const char* data = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  if (data == nullptr) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
      return !std::exchange(null_seen_, true);
    }
    throw std::bad_alloc();  // SQLite could not make the text
  }
  std::string_view text(data, static_cast<size_t>(sqlite3_column_bytes(statement, column)));
  if (texts_.find(text) != texts_.end()) return false;
  texts_.emplace(text);
  return keys_.insert(TextOrderKey(text)).second;
}

}  // namespace platform::adodb
