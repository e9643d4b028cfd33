// Console: everything lumora says on stderr (errors that say where they happened, notes,
// verbose detail, a progress line on a terminal) at the verbosity the user chose. stdout
// is left to results. Subcommands report through it, so --quiet and --verbose hold for all.
#pragma once

#include <streambuf>
#include <string>
#include <utility>

namespace app::cli {

enum class Verbosity { Quiet, Normal, Verbose };

// Where a message belongs. Empty parts are left out of the text.
struct ErrorPlace {
  int table = 0;  // 0: no table
  std::string table_name;
  int query = 0;  // 0: no query
  std::string query_name;
  std::string setting;  // the setting or cell concerned, as "Address (_Config_!B3)"

  // A table alone.
  static ErrorPlace Table(int number, std::string name) {
    ErrorPlace where;
    where.table = number;
    where.table_name = std::move(name);
    return where;
  }
  // `table 2 "Итоги", query 1 "Запрос1", Query (_Config_!BC3)`; "" when all is empty.
  std::string Text() const;
};

class Console {
 public:
  // The process's console. The first call routes std::cerr through it, so a progress line
  // is cleared before anything else is written there.
  static Console& Get();

  void SetVerbosity(Verbosity verbosity) { verbosity_ = verbosity; }
  // Whether progress lines are drawn: stderr is a terminal and the console is not quiet.
  bool ShowsProgress() const;

  // Always shown: "lumora: <where>: <first line>", further lines indented by two blanks.
  void Error(const std::string& text, const ErrorPlace& where = {});
  // Shown unless quiet: "lumora: <text>".
  void Note(const std::string& text);
  // Shown only when verbose: "lumora: <text>".
  void Detail(const std::string& text);
  // Replaces the progress line (a terminal only, never when quiet); cleared by the next
  // message and by EndProgress.
  void Progress(const std::string& text);
  void EndProgress();

  // Errors shown so far.
  int Errors() const { return errors_; }

 private:
  Console();
  void Write(const std::string& prefix, const std::string& text);
  friend class ProgressClearingBuffer;
  void ClearProgress();

  Verbosity verbosity_ = Verbosity::Normal;
  bool terminal_ = false;
  bool progress_shown_ = false;
  int errors_ = 0;
  std::streambuf* stderr_buffer_ = nullptr;  // the buffer std::cerr had before
};

// The line with a C++ library's own exception text ("std::bad_alloc", "stoi"), alone or
// after ": ", put in the user's words; any other line as it is. The console passes every
// line it writes through it.
std::string InUserTerms(const std::string& line);

// Prints the error with the console's rules. Kept for the subcommands' short complaints.
inline void ReportError(const std::string& text, const ErrorPlace& where = {}) {
  Console::Get().Error(text, where);
}

}  // namespace app::cli
