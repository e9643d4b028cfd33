// WorkbookSession: a headless host with one workbook loaded from a file, for the commands.
#pragma once

#include <memory>
#include <string>

#include "app/cli/cli_ui.h"
#include "platform/excel/application.h"
#include "platform/xlsx/workbook_lock.h"

namespace app::cli {

class WorkbookSession {
 public:
  WorkbookSession();
  ~WorkbookSession();
  // Loads the workbook at `path` (made absolute: the workbook's own queries read the file).
  // Prints why and returns false when it cannot be loaded.
  bool Open(const std::string& path);
  // Opens the workbook at `path` to be saved to `save_target` (the same file, or another):
  // refuses, printing why, when the target cannot be written (read-only file or folder) or is
  // locked (open in LibreOffice, or being refreshed by another Lumora process); otherwise
  // holds the target's lock until the session ends, then loads as Open does.
  bool OpenForUpdate(const std::string& path, const std::string& save_target);
  // Saves atomically to `path`; prints why and returns false on failure.
  bool Save(const std::string& path);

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
  std::unique_ptr<platform::xlsx::WorkbookLock> lock_;
};

// Prints "lumora: <message>" on stderr.
void Complain(const std::string& message);

}  // namespace app::cli
