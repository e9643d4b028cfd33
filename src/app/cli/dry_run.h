// refresh --dry-run: runs the tables' queries on the loaded copy of the workbook and says,
// per table and query, where the rows would land, which names would be redefined and which
// cells outside a table's previous block would be overwritten; the file is never written.
#pragma once

#include <vector>

#include "app/cli/workbook_session.h"

namespace app::cli {

// Refreshes `tables` in `session` (which is never saved) and prints the report on stdout.
// Returns kExitOk, or kExitFailed when a table reported an error.
int RunDryRun(WorkbookSession& session, const std::vector<int>& tables);

}  // namespace app::cli
