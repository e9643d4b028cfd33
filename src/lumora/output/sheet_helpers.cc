// Sheet and name helpers of the refresh engine.
#include "lumora/output/sheet_helpers.h"

#include "lumora/config/config_sheet.h"

namespace lumora::output {

namespace excel = platform::excel;

// The delete runs with the host's alerts switched off so no confirmation prompt appears; the sheet
// is made visible first, and both steps sit inside the try.
void DeleteSheet(excel::Application& app, std::string_view name) {
  if (!config::SheetExists(app, name)) return;
  excel::Worksheet& sheet = app.ActiveWorkbook()->GetWorksheets().Item(name);
  app.SetDisplayAlerts(false);
  try {
    sheet.SetVisible(excel::SheetVisibility::Visible);
    sheet.Delete();
  } catch (...) {
    app.SetDisplayAlerts(true);
    throw;
  }
  app.SetDisplayAlerts(true);
}

void CreateSheet(excel::Application& app, std::string_view name) {
  if (config::SheetExists(app, name)) return;
  excel::Workbook* book = app.ActiveWorkbook();
  if (book == nullptr) return;
  // The next line relies on Add leaving the new sheet active, so these two calls must stay in this
  // order.
  book->GetWorksheets().Add();  // the host makes the new sheet active
  app.ActiveSheet()->SetName(name);
}

void HideSheet(excel::Application& app, std::string_view name) {
  if (!config::SheetExists(app, name)) return;
  app.ActiveWorkbook()->GetWorksheets().Item(name).SetVisible(excel::SheetVisibility::VeryHidden);
}

bool NameDefined(excel::Application& app, std::string_view name) {
  excel::Workbook* book = app.ActiveWorkbook();
  if (book == nullptr) return false;
  excel::Name* found = book->GetNames().Find(name);
  // A name that is found but whose RefersTo text is empty counts as not defined.
  return found != nullptr && !found->RefersTo().empty();
}

}  // namespace lumora::output
