// RefreshTable: runs a table's sixteen queries and writes their rows into the workbook, as a
// block on a named range or sheet, relative to a triggering cell, or into named cells.
#pragma once

#include <optional>

#include "platform/excel/application.h"
#include "platform/excel/variant.h"

namespace lumora::output {

// Refreshes the table given by number or by name (a name no table bears addresses table 0).
// `target` is the cell that triggered the refresh; the active cell when absent. Reports
// every problem in a message box itself. Returns false only when writing the output failed;
// true otherwise, also after a configuration message. Screen updating and events that this
// run switched off are switched on again in every case.
bool RefreshTable(platform::excel::Application& app, const platform::excel::Variant& table,
                  std::optional<platform::excel::Range> target = std::nullopt);

}  // namespace lumora::output
