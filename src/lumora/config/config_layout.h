// Where everything lives on the _Config_ sheet: the workbook-wide row, the columns of a
// table's settings and the sixteen twelve-cell query blocks of every table row.
#pragma once

#include <string_view>

namespace lumora::config {

// The very hidden sheet that holds a workbook's whole configuration.
inline constexpr std::string_view kConfigSheetName = "_Config_";

// Row of table t: table 0 is row 1, the workbook-wide values; table t (from 1) is row t + 1.
constexpr int TableRow(int table) { return table + 1; }
// The first table row; the table list runs down to the first empty cell in column A.
inline constexpr int kFirstTableRow = 2;

// Columns of row 1 (table 0). A1 and B1 are not used.
inline constexpr int kConnectionsColumn = 3;  // C1: "name^connection string" entries joined by ","
inline constexpr int kMenuRefreshAllColumn = 4;  // D1: Boolean, default False
inline constexpr int kMenuConfigColumn = 5;      // E1: Boolean, default True

// Columns 1 to 15 of a table's row; columns 16 to 50 are not used.
inline constexpr int kTableNameColumn = 1;
inline constexpr int kAddressColumn = 2;
inline constexpr int kHeaderColumn = 3;
inline constexpr int kTableAutoFilterColumn = 4;
inline constexpr int kOrderColumn = 5;
inline constexpr int kTableActiveRangesColumn = 6;
inline constexpr int kTableActiveMenuColumn = 7;
inline constexpr int kTableModeOutputColumn = 8;
inline constexpr int kTableOutputHShiftColumn = 9;
inline constexpr int kTableOutputVShiftColumn = 10;
inline constexpr int kTableBorderColumn = 11;
inline constexpr int kTableStyleColumn = 12;
inline constexpr int kTableInterfaceColumn = 13;
inline constexpr int kTableCaptionColumn = 14;
inline constexpr int kTableActivePopupColumn = 15;

// Queries of a table are numbered 1 to 16; number 0 is never stored.
inline constexpr int kFirstQuery = 1;
inline constexpr int kQueryCount = 16;

// The twelve cells of a query block, numbered k = 1 to 12 in block order.
enum class BlockCell : int {
  Sources = 1,
  QueryName = 2,
  ManualQuery = 3,
  Query = 4,
  Criteria = 5,
  Columns = 6,
  Join = 7,
  SortFields = 8,
  GroupFields = 9,
  GroupFieldsFunc = 10,
  QueryActive = 11,
  QueryOptions = 12,
};
inline constexpr int kQueryCellCount = 12;

// Column of cell k of query q: query 1 spans columns 51 to 62, query 16 columns 231 to 242.
constexpr int QueryColumn(int query, int cell) { return 12 * query + 38 + cell; }
constexpr int QueryColumn(int query, BlockCell cell) {
  return QueryColumn(query, static_cast<int>(cell));
}
// First and last column of query q's block.
constexpr int QueryFirstColumn(int query) { return QueryColumn(query, 1); }
constexpr int QueryLastColumn(int query) { return QueryColumn(query, kQueryCellCount); }

static_assert(QueryFirstColumn(1) == 51 && QueryLastColumn(1) == 62);
static_assert(QueryFirstColumn(16) == 231 && QueryLastColumn(16) == 242);

}  // namespace lumora::config
