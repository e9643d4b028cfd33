// QueryBlock: the twelve cells of one stored query, each as the host's text of the cell.
#pragma once

#include <array>
#include <string>

#include "lumora/config/config_layout.h"

namespace lumora::query {

// The cells of a query block in block order (Sources, QueryName, ManualQuery, Query,
// Criteria, Columns, Join, SortFields, GroupFields, GroupFieldsFunc, QueryActive,
// QueryOptions). Boolean cells hold "True" or "False"; an empty cell holds "".
struct QueryBlock {
  std::array<std::string, config::kQueryCellCount> cells;

  const std::string& Cell(config::BlockCell k) const {
    return cells[static_cast<size_t>(static_cast<int>(k) - 1)];
  }
  std::string& Cell(config::BlockCell k) {
    return cells[static_cast<size_t>(static_cast<int>(k) - 1)];
  }
};

}  // namespace lumora::query
