// The subcommands of the lumora command. Each returns the process exit status.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/cli/table_printer.h"

namespace app::cli {

struct RefreshOptions {
  std::string book;
  std::vector<std::string> tables;  // numbers or names; empty: every table
  std::string output;               // empty: save in place
  bool keep_partial = false;        // save even when a message reported an error
};
int RunRefresh(const RefreshOptions& options);

struct PreviewOptions {
  std::string book;
  std::string table;
  std::string query;
  OutputFormat format = OutputFormat::Table;
};
int RunPreview(const PreviewOptions& options);

int RunTables(const std::string& book);

struct SqlOptions {
  std::string book;
  std::string sql;
  OutputFormat format = OutputFormat::Table;
};
int RunSql(const SqlOptions& options);

// One user action of `lumora edit`: select a range, or type a value into it.
struct EditAction {
  enum class Kind { Select, Set };
  Kind kind = Kind::Select;
  std::string ref;    // "B2", "Лист1!B2", "'Лист 1'!B2:C3" or a workbook name
  std::string value;  // typed input, for Set
};
struct EditOptions {
  std::string book;
  std::vector<EditAction> actions;  // in the order given
  std::string output;               // empty: save in place
  bool keep_partial = false;        // save even when a message reported an error
};
// Turns --select REF and --set REF=VALUE arguments, in command-line order, into actions. A set
// splits at the first "=" outside a quoted sheet name. Prints why and returns false for a set
// without "=" or with an empty REF.
bool ParseEditActions(const std::vector<std::pair<EditAction::Kind, std::string>>& arguments,
                      std::vector<EditAction>* actions);
// Replays the actions with the add-in connected, prints the drop-down entries a selection
// leaves on its cell, and saves as RunRefresh does. A REF that names no reachable range (no
// such sheet or name, a hidden sheet, typing into a protected sheet) stops with exit status
// kExitUsage and saves nothing.
int RunEdit(const EditOptions& options);

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitReported = 1;  // an error message was shown
inline constexpr int kExitUsage = 2;     // bad arguments or a file that cannot be used

}  // namespace app::cli
