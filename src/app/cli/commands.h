// The subcommands of the lumora command. Each returns the process exit status.
#pragma once

#include <string>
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

// lumora form: the configuration form, headless, driven by a script (see form_script.h).
struct FormOptions {
  std::string book;
  std::string script;         // a file, "-" for standard input, empty for none
  std::string output;         // empty: save in place
  bool dump = false;          // print the control tree with its state at the end
  bool keep_partial = false;  // save even after an error message or a failed script line
};
int RunForm(const FormOptions& options);

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitReported = 1;  // an error message was shown
inline constexpr int kExitUsage = 2;     // bad arguments or a file that cannot be used

}  // namespace app::cli
