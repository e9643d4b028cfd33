// Opening the workbook a subcommand names: the checks that make a bad path a clear message
// (exit status 2) before the loader sees it, and the loading progress line.
#pragma once

#include <string>

#include "app/cli/workbook_session.h"

namespace app::cli {

// Why `path` cannot be used as a workbook, in the user's terms ("no such file", "is a
// directory, not a workbook", "cannot be read: permission denied"); empty when it can.
std::string UnusableBookReason(const std::string& path);

// Checks the path, opens the workbook in `session` with a progress line on a terminal and,
// when `need_config`, requires its _Config_ sheet (any letter case). Reports why and
// returns false when the file cannot be used: the caller exits with kExitUnusable.
bool OpenBook(WorkbookSession& session, const std::string& path, bool need_config);

}  // namespace app::cli
