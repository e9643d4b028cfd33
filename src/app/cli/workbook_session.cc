// Loading, saving and table lookup for the commands.
#include "app/cli/workbook_session.h"

#include <filesystem>
#include <iostream>

#include "app/cli/commands.h"
#include "lumora/config/config_layout.h"
#include "lumora/config/config_sheet.h"
#include "lumora/config/table_settings.h"
#include "lumora/data/ado.h"
#include "platform/xlsx/atomic_file.h"
#include "platform/xlsx/workbook_loader.h"
#include "platform/xlsx/workbook_saver.h"
#include "platform/xlsx/xlsx_error.h"

namespace app::cli {

// Every message goes to stderr with the "lumora: " prefix, which leaves stdout for the command's
// own output.
void Complain(const std::string& message) { std::cerr << "lumora: " << message << "\n"; }

// app_ is given a pointer to ui_. ui_ is declared before app_, so it is constructed first.
WorkbookSession::WorkbookSession() : app_(&ui_) {}

// Releases the shared ADO state when the session ends.
WorkbookSession::~WorkbookSession() { lumora::data::ReleaseSharedAdo(); }

bool WorkbookSession::Open(const std::string& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  // If the path cannot be made absolute, it is used as given instead of failing the open.
  path_ = ec ? path : absolute.lexically_normal().string();
  try {
    // Only XlsxError is caught and reported here. Any other exception passes on to the caller.
    book_ = &platform::xlsx::LoadWorkbook(path_, app_);
    return true;
  } catch (const platform::xlsx::XlsxError& e) {
    Complain(e.what());
    return false;
  }
}

// Checks the save target before a command does any work: first that it is writable, then it is
// locked through lock_ for as long as the session lives. The target is output, or path when output
// is empty.
bool WorkbookSession::ReserveSave(const std::string& path, const std::string& output) {
  const std::string& target = output.empty() ? path : output;
  std::error_code ec;
  // A path that is no file is no workbook either: opening it says why.
  if (output.empty() && !std::filesystem::is_regular_file(path, ec)) return true;
  try {
    platform::xlsx::CheckWritable(target);
  } catch (const std::runtime_error& e) {  // what CheckWritable raises
    Complain("cannot save " + target + ": " + e.what() +
             (output.empty() ? "; save the result elsewhere with --output" : ""));
    return false;
  }
  try {
    lock_ = std::make_unique<platform::xlsx::WorkbookLock>(target);
  } catch (const platform::xlsx::XlsxError& e) {  // "<target>: <why it cannot be locked>"
    Complain(e.what());
    return false;
  }
  return true;
}

bool WorkbookSession::Save(const std::string& path) {
  try {
    platform::xlsx::SaveWorkbook(*book_, path);
    return true;
  } catch (const platform::xlsx::XlsxError& e) {
    Complain(std::string("not saved: ") + e.what());
    return false;
  }
}

int WorkbookSession::SaveUnlessErrors(const std::string& output, bool keep_partial,
                                      const std::string& done) {
  // With two errors reported and keep_partial off, nothing is saved and kExitReported is returned.
  // With keep_partial on, the file is saved and kExitReported is still returned.
  if (ui_.Errors() > 0 && !keep_partial) {
    Complain("not saved: " + std::to_string(ui_.Errors()) +
             " error(s) reported above; the workbook is unchanged (--keep-partial saves anyway)");
    return kExitReported;
  }
  std::string target = output.empty() ? path_ : output;
  if (!Save(target)) return kExitReported;
  std::cerr << "lumora: " << done << "; saved " << target << "\n";
  return ui_.Errors() > 0 ? kExitReported : kExitOk;
}

int WorkbookSession::ResolveTable(const std::string& reference) {
  if (!lumora::config::SheetExists(app_, lumora::config::kConfigSheetName)) {
    Complain(path_ + " has no Lumora configuration (no _Config_ sheet)");
    return 0;
  }
  int count = lumora::config::TableCount(app_);
  bool digits =
      !reference.empty() && reference.find_first_not_of("0123456789") == std::string::npos;
  if (digits) {
    // Seven or more digits are taken as -1, so stoi never sees a number beyond int's range, and
    // such a reference fails the range check just as 0 does.
    int n = reference.size() > 6 ? -1 : std::stoi(reference);
    if (n >= 1 && n <= count) return n;
    Complain("the workbook has no table " + reference + " (it has " + std::to_string(count) + ")");
    return 0;
  }
  // Any reference that is not all digits is looked up by name, and FindTable's 0 means not found.
  int n = lumora::config::FindTable(app_, reference);
  if (n == 0) Complain("the workbook has no table named " + reference);
  return n;
}

}  // namespace app::cli
