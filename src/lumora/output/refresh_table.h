// RefreshTable: runs a table's sixteen queries and writes their rows into the workbook, as a
// block on a named range or sheet, relative to a triggering cell, or into named cells.
#pragma once

#include <optional>
#include <string>

#include "platform/excel/application.h"
#include "platform/excel/reference.h"
#include "platform/excel/variant.h"

namespace lumora::output {

// Refreshes the table given by number or by name (a name no table bears addresses table 0).
// `target` is the cell that triggered the refresh; the active cell when absent. Reports
// every problem in a message box itself. Returns false only when writing the output failed;
// true otherwise, also after a configuration message. Screen updating and events that this
// run switched off are switched on again in every case.
//
// `observer`, when given, hears how the run goes, so a caller can say which query a message
// belongs to and where each query's rows went.
class RefreshObserver {
 public:
  virtual ~RefreshObserver() = default;
  // Query `query` is about to be executed; 0 once the queries are done and the block is
  // being finished.
  virtual void QueryStarting(int /*query*/) {}
  // Query `query` wrote `records` records of `fields` fields into `area` of sheet `sheet`
  // (a header row or column included). Named cells report each name's area.
  virtual void QueryWritten(int /*query*/, const std::string& /*sheet*/,
                            const platform::excel::Area& /*area*/, long /*records*/,
                            int /*fields*/) {}
};
bool RefreshTable(platform::excel::Application& app, const platform::excel::Variant& table,
                  std::optional<platform::excel::Range> target = std::nullopt,
                  RefreshObserver* observer = nullptr);

}  // namespace lumora::output
