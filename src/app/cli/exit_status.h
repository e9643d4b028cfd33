// The exit statuses every lumora subcommand uses, so scripts can decide from them alone.
#pragma once

namespace app::cli {

// 0: everything asked for was done.
inline constexpr int kExitOk = 0;
// 1: a table or a query reported an error (or check found problems); what could be done
// was done, and the messages on stderr say where.
inline constexpr int kExitFailed = 1;
// 2: bad arguments, or a file that cannot be used: missing, unreadable, a directory, not a
// workbook, or without the _Config_ sheet a subcommand needs. Nothing was done.
inline constexpr int kExitUnusable = 2;

// Former names of the same statuses.
inline constexpr int kExitReported = kExitFailed;
inline constexpr int kExitUsage = kExitUnusable;

// The contract as --help and the README state it.
inline constexpr const char* kExitStatusHelp =
    "Exit status: 0 success; 1 a table or query reported an error (check: problems found); "
    "2 bad arguments or a file that cannot be used (missing, unreadable, a directory, not a "
    "workbook, no _Config_ sheet where one is needed).";

}  // namespace app::cli
