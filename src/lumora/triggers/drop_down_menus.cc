// The data menu and the table menu: list validations put on the selected cells.
#include "lumora/triggers/drop_down_menus.h"

#include <string>

#include "lumora/config/config_layout.h"
#include "lumora/config/table_settings.h"
#include "lumora/data/platform_error.h"
#include "lumora/output/refresh_table.h"
#include "lumora/triggers/active_lists.h"
#include "platform/excel/range.h"
#include "platform/excel/unicode.h"

namespace lumora::triggers {

namespace excel = platform::excel;

namespace {
// The validation type code passed to Add by both menus, for a list of entries.
constexpr int kValidateList = 3;
}  // namespace

// The refresh runs before the validation is replaced, so the Address setting read on the last step
// is the one as it stands after the refresh. An error in any step ends the lambda there, so a
// failure after Delete leaves the target with no validation.
void ShowDataMenu(excel::Application& app, int table, const excel::Range& target) {
  data::IgnorePlatformError([&] {
    output::RefreshTable(app, excel::Variant(table));
    excel::Validation validation = target.GetValidation();
    validation.Delete();
    validation.Add(kValidateList, "=" + SettingText(app, table, config::kAddressColumn));
  });
}

void ShowTableMenu(excel::Application& app, const excel::Range& target, std::string_view area) {
  data::IgnorePlatformError([&] {
    excel::Validation validation = target.GetValidation();
    validation.Delete();
    // The entries from UpperEntries are compared as they come, so the area is uppercased once here
    // to make the match ignore case.
    std::string upper_area = excel::UpperCase(area);
    std::string entries;
    int count = config::TableCount(app);
    // Tables are numbered from 1 to TableCount. Each matching entry appends its caption and ";",
    // so captions A and B give "A;B;", which pop_back cuts to "A;B". With no match, an empty text
    // is passed to Add.
    for (int t = 1; t <= count; ++t) {
      for (const std::string& entry : UpperEntries(app, t, config::kTableActivePopupColumn)) {
        if (entry == upper_area) entries += SettingText(app, t, config::kTableCaptionColumn) + ";";
      }
    }
    if (!entries.empty()) entries.pop_back();
    validation.Add(kValidateList, entries);
  });
}

}  // namespace lumora::triggers
