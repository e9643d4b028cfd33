// WorkbookSession: a headless host with one workbook loaded from a file, for the commands.
#pragma once

#include <string>

#include "app/cli/cli_ui.h"
#include "platform/excel/application.h"

namespace app::cli {

class WorkbookSession {
 public:
  WorkbookSession();
  ~WorkbookSession();
  // Loads the workbook at `path` (made absolute: the workbook's own queries read the file).
  // Prints why and returns false when it cannot be loaded.
  bool Open(const std::string& path);
  // Saves atomically to `path`; prints why and returns false on failure.
  bool Save(const std::string& path);
  // Ends a command that changed the workbook: unless an error message was shown (and
  // `keep_partial` is off), saves to `output` (the loaded file when empty) and prints
  // "lumora: <done>; saved <file>". Returns the exit status: kExitOk, or kExitReported after an
  // error message or a failed save (the file then left as it was).
  int SaveUnlessErrors(const std::string& output, bool keep_partial, const std::string& done);

  CliUi& Ui() { return ui_; }
  platform::excel::Application& App() { return app_; }
  platform::excel::Workbook& Book() { return *book_; }
  const std::string& Path() const { return path_; }

  // A table given by number or name: its number, or 0 after printing why there is none.
  int ResolveTable(const std::string& reference);

 private:
  CliUi ui_;
  platform::excel::Application app_;
  platform::excel::Workbook* book_ = nullptr;
  std::string path_;
};

// Prints "lumora: <message>" on stderr.
void Complain(const std::string& message);

}  // namespace app::cli
