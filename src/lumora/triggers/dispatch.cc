// The selection and change dispatchers: names at the target against every table's lists.
#include "lumora/triggers/dispatch.h"

#include <functional>
#include <string>
#include <vector>

#include "lumora/config/config_layout.h"
#include "lumora/config/config_sheet.h"
#include "lumora/config/table_settings.h"
#include "lumora/data/platform_error.h"
#include "lumora/output/refresh_table.h"
#include "lumora/triggers/active_lists.h"
#include "lumora/triggers/areas_at_target.h"
#include "lumora/triggers/drop_down_menus.h"
#include "platform/excel/unicode.h"

namespace lumora::triggers {

namespace excel = platform::excel;

namespace {

// The upper-cased names at the target; empty when none meets it or there is no _Config_
// sheet, so that an event outside every name reads no configuration.
std::vector<std::string> UpperAreas(excel::Application& app, const excel::Range& target) {
  std::vector<std::string> areas = AreaNamesAtTarget(app, target);
  if (areas.empty() || !config::SheetExists(app, config::kConfigSheetName)) return {};
  for (std::string& area : areas) area = excel::UpperCase(area);
  return areas;
}

// Calls `act(entry)` once for every pair of an entry of table `table`'s list in `column` and
// an area that are equal, entries outermost, both in their order.
void ForEachMatch(excel::Application& app, int table, int column,
                  const std::vector<std::string>& areas,
                  const std::function<void(const std::string&)>& act) {
  for (const std::string& entry : UpperEntries(app, table, column)) {
    for (const std::string& area : areas) {
      if (entry == area) act(entry);
    }
  }
}

// Events must not fail the host or speak to the user: a failure ends only the step it hit.
void Quietly(const std::function<void()>& step) { data::IgnorePlatformError(step); }

void Refresh(excel::Application& app, int table, const excel::Range& target) {
  Quietly([&] { output::RefreshTable(app, excel::Variant(table), target); });
}

}  // namespace

void DispatchSelectionChange(excel::Application& app, const excel::Range& target) {
  Quietly([&] {
    std::vector<std::string> areas = UpperAreas(app, target);
    if (areas.empty()) return;
    int count = config::TableCount(app);
    for (int i = 1; i <= count; ++i) {
      ForEachMatch(app, i, config::kTableActiveMenuColumn, areas,
                   [&](const std::string&) { ShowDataMenu(app, i, target); });
      ForEachMatch(app, i, config::kTableActivePopupColumn, areas,
                   [&](const std::string& entry) { ShowTableMenu(app, target, entry); });
    }
  });
}

void DispatchSheetChange(excel::Application& app, const excel::Range& target) {
  Quietly([&] {
    std::vector<std::string> areas = UpperAreas(app, target);
    if (areas.empty()) return;
    int count = config::TableCount(app);
    for (int k = 1; k <= count; ++k) {
      ForEachMatch(app, k, config::kTableActiveRangesColumn, areas,
                   [&](const std::string&) { Refresh(app, k, target); });
      ForEachMatch(app, k, config::kTableActivePopupColumn, areas, [&](const std::string&) {
        // An emptied cell is no choice, even of a table that has no caption yet.
        std::string chosen = target.Text();
        if (chosen.empty()) return;
        for (int j = 1; j <= count; ++j) {
          if (SettingText(app, j, config::kTableCaptionColumn) == chosen) Refresh(app, j, target);
        }
      });
    }
  });
}

}  // namespace lumora::triggers
