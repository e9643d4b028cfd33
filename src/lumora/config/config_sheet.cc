// Locating sheets of the active workbook.
#include "lumora/config/config_sheet.h"

#include "lumora/config/config_layout.h"
#include "platform/excel/host_error.h"
#include "platform/excel/unicode.h"
#include "platform/excel/workbook.h"

namespace lumora::config {

using platform::excel::Application;
using platform::excel::HostError;
using platform::excel::HostErrorCode;
using platform::excel::Workbook;
using platform::excel::Worksheet;

// A HostError raised while asking for the active workbook or its sheets is turned into false.
bool SheetExists(Application& app, std::string_view sheet_name) {
  try {
    Workbook* workbook = app.ActiveWorkbook();
    if (workbook == nullptr) return false;
    return workbook->GetWorksheets().Find(sheet_name) != nullptr;
  } catch (const HostError&) {
    return false;
  }
}

// Compared without regard to letter case.
bool IsConfigSheetName(std::string_view sheet_name) {
  return platform::excel::EqualsIgnoreCase(sheet_name, kConfigSheetName);
}

// A missing active workbook is turned into a HostError here instead of a null dereference; the
// sheet lookup itself is left to Item.
Worksheet& ConfigSheet(Application& app) {
  Workbook* workbook = app.ActiveWorkbook();
  if (workbook == nullptr) {
    throw HostError(HostErrorCode::ApplicationDefined, "No workbook is active");
  }
  return workbook->GetWorksheets().Item(kConfigSheetName);
}

}  // namespace lumora::config
