// RefreshTable: runs a table's sixteen queries and writes their rows into the workbook, as a
// block on a named range or sheet, relative to a triggering cell, or into named cells.
#pragma once

#include <functional>
#include <optional>

#include "platform/excel/application.h"
#include "platform/excel/variant.h"

namespace lumora::output {

// Refreshes the table given by number or by name (a name no table bears addresses table 0).
// `target` is the cell that triggered the refresh; the active cell when absent. Reports
// every problem in a message box itself. Returns false only when writing the output failed;
// true otherwise, also after a configuration message. Screen updating and events that this
// run switched off are switched on again in every case.
//
// `on_query`, when given, hears the number of each query just before it is executed, and 0
// once the queries are done and the block is being finished, so a caller can tell which
// query a message belongs to.
using QueryObserver = std::function<void(int query)>;
bool RefreshTable(platform::excel::Application& app, const platform::excel::Variant& table,
                  std::optional<platform::excel::Range> target = std::nullopt,
                  const QueryObserver& on_query = {});

}  // namespace lumora::output
