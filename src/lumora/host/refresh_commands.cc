// The refresh commands; each is a thin guard around RefreshTable.
#include "lumora/host/refresh_commands.h"

#include "lumora/config/config_layout.h"
#include "lumora/config/config_sheet.h"
#include "lumora/config/table_settings.h"
#include "lumora/output/refresh_table.h"
#include "platform/excel/conversions.h"
#include "platform/excel/host_error.h"

namespace lumora::host {
namespace {

namespace excel = platform::excel;

// Shows the critical message and returns false when the active workbook has no _Config_ sheet;
// callers then stop.
bool HasConfiguration(excel::Application& app) {
  if (config::SheetExists(app, config::kConfigSheetName)) return true;
  app.Ui().MsgBox("Конфигурация для текущей книги не создана", excel::msgbox::kCritical, "Lumora");
  return false;
}

}  // namespace

// Reads the table's output mode. Any HostError from reading or converting it counts as not
// interactive.
bool IsInteractiveTable(excel::Application& app, int table) {
  try {
    return excel::ToInt16(config::ReadSetting(app, excel::Variant(table),
                                              config::kTableModeOutputColumn)) == 1;
  } catch (const excel::HostError&) {
    return false;
  }
}

void RefreshAllTables(excel::Application& app, const RefreshProgress& progress) {
  if (!HasConfiguration(app)) return;
  // Both are set back to true at the end, whatever they were before. RefreshTable reports failures
  // inside its run and returns false, so one failing table does not end the loop.
  app.SetScreenUpdating(false);
  app.SetEnableEvents(false);
  // Read once, before any table is refreshed.
  const int count = config::TableCount(app);
  for (int t = 1; t <= count; ++t) {
    if (IsInteractiveTable(app, t)) continue;
    if (progress) progress(t, count, config::TableNameAt(app, t));
    output::RefreshTable(app, excel::Variant(t));
  }
  app.SetScreenUpdating(true);
  app.SetEnableEvents(true);
}

void RefreshTableNumber(excel::Application& app, int n) {
  if (!HasConfiguration(app)) return;
  // A number past the table count, or an interactive table, is skipped silently, unlike a missing
  // _Config_.
  if (config::TableCount(app) >= n && !IsInteractiveTable(app, n)) {
    output::RefreshTable(app, excel::Variant(n));
  }
}

// Each wrapper fixes n. For example, RefreshTable3 on a workbook with two tables does nothing.
void RefreshTable1(excel::Application& app) { RefreshTableNumber(app, 1); }
void RefreshTable2(excel::Application& app) { RefreshTableNumber(app, 2); }
void RefreshTable3(excel::Application& app) { RefreshTableNumber(app, 3); }
void RefreshTable4(excel::Application& app) { RefreshTableNumber(app, 4); }
void RefreshTable5(excel::Application& app) { RefreshTableNumber(app, 5); }
void RefreshTable6(excel::Application& app) { RefreshTableNumber(app, 6); }
void RefreshTable7(excel::Application& app) { RefreshTableNumber(app, 7); }
void RefreshTable8(excel::Application& app) { RefreshTableNumber(app, 8); }
void RefreshTable9(excel::Application& app) { RefreshTableNumber(app, 9); }

}  // namespace lumora::host
