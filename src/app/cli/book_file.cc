// Path checks and loading for the subcommands.
#include "app/cli/book_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/cli/console.h"
#include "lumora/config/config_layout.h"
#include "lumora/config/config_sheet.h"

namespace app::cli {

// The checks run from most basic to most specific, and the first that fails is the message. The
// error code from status is not read: when the lookup fails, exists() is false, so any failed
// lookup reads as "no such file".
std::string UnusableBookReason(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (path.empty()) return "no workbook given";
  if (!fs::exists(status)) return "no such file";
  if (fs::is_directory(status)) return "is a directory, not a workbook";
  if (!fs::is_regular_file(status)) return "is not a regular file";
  // access tests read permission for the real user. errno from the failed call supplies the
  // reason, e.g. "cannot be read: Permission denied".
  if (access(path.c_str(), R_OK) != 0)
    return std::string("cannot be read: ") + std::strerror(errno);
  return "";
}

bool OpenBook(WorkbookSession& session, const std::string& path, bool need_config) {
  Console& console = Console::Get();
  if (std::string reason = UnusableBookReason(path); !reason.empty()) {
    console.Error(path + ": " + reason);
    return false;
  }
  std::error_code ec;
  // The size only decorates the progress line, which leaves it out when it cannot be read. For
  // example, 2,500,000 bytes shows as " (2441 KiB)".
  const auto bytes = std::filesystem::file_size(path, ec);
  console.Progress("loading " + path + (ec ? "" : " (" + std::to_string(bytes / 1024) + " KiB)"));
  const bool opened = session.Open(path);
  // The progress line is ended on both paths, before any further message is printed.
  console.EndProgress();
  if (!opened) return false;
  console.Detail("loaded " + session.Path());
  // The configuration sheet is looked up only after a successful load, because it is searched in
  // the session's loaded application.
  if (need_config &&
      !lumora::config::SheetExists(session.App(), lumora::config::kConfigSheetName)) {
    console.Error(path + ": Конфигурация для текущей книги не создана (the workbook has no " +
                  std::string(lumora::config::kConfigSheetName) + " sheet)");
    return false;
  }
  return true;
}

}  // namespace app::cli
