// The subcommands of the lumora command. Each returns the process exit status.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/cli/exit_status.h"
#include "app/cli/row_writer.h"

namespace app::cli {

struct RefreshOptions {
  std::string book;
  std::vector<std::string> tables;  // numbers or names; empty: every table
  std::string output;               // empty: save in place
  bool keep_partial = false;        // save even when a message reported an error
  bool dry_run = false;             // report what would be written; write nothing
};
int RunRefresh(const RefreshOptions& options);

struct PreviewOptions {
  std::string book;
  std::string table;
  std::string query;
  std::string sql_file;  // run this SQL (a file, or "-" for stdin) in the query's place
  OutputFormat format = OutputFormat::Table;
  DateStyle dates = DateStyle::Iso;
};
int RunPreview(const PreviewOptions& options);

struct TablesOptions {
  std::string book;
  OutputFormat format = OutputFormat::Table;  // Table: a listing; Json: one document
};
int RunTables(const TablesOptions& options);

struct SqlOptions {
  std::string book;
  std::string sql;       // the statement, or "-" for stdin
  std::string sql_file;  // or a file holding it ("-": stdin)
  OutputFormat format = OutputFormat::Table;
  DateStyle dates = DateStyle::Iso;
};
int RunSql(const SqlOptions& options);

struct CheckOptions {
  std::string book;
  bool connect = false;                       // also open every connection a query uses
  OutputFormat format = OutputFormat::Table;  // Table: a line a problem; Json: an array
};
// Reports every problem of the configuration it finds, writing nothing: 0 when none, 1
// with problems, 2 when the workbook cannot be used.
int RunCheck(const CheckOptions& options);

// Reads SQL text from a file, or from standard input for "-". Reports why and returns
// false when it cannot be read or is empty.
bool ReadSqlText(const std::string& source, std::string* sql);

// lumora form: the configuration form, headless, driven by a script (see form_script.h).
struct FormOptions {
  std::string book;
  std::string script;         // a file, "-" for standard input, empty for none
  std::string output;         // empty: save in place
  bool dump = false;          // print the control tree with its state at the end
  bool keep_partial = false;  // save even after an error message or a failed script line
};
int RunForm(const FormOptions& options);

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

}  // namespace app::cli
