// Look-up in the connection list.
#include "lumora/config/connection_list.h"

#include "lumora/config/config_layout.h"
#include "lumora/config/config_sheet.h"
#include "lumora/config/separated_list.h"
#include "platform/excel/conversions.h"
#include "platform/excel/range.h"
#include "platform/excel/worksheet.h"

namespace lumora::config {

// Reads C1 of _Config_, splits it at "," and each entry at "^". For "main^Host=a,spare^Host=b" and
// name "spare" the result is "Host=b"; the first matching entry wins.
std::string LookupConnectionString(platform::excel::Application& app, std::string_view name) {
  const std::string list =
      platform::excel::ToText(ConfigSheet(app).Cells(TableRow(0), kConnectionsColumn).Value());
  if (list.empty()) return "";
  for (const std::string& entry : SplitFields(list, ",")) {
    if (ListField(1, entry, "^") == name) return ListField(2, entry, "^");
  }
  return "";
}

}  // namespace lumora::config
