// Finding the _Config_ sheet and other sheets of the active workbook.
#pragma once

#include <string_view>

#include "platform/excel/application.h"
#include "platform/excel/worksheet.h"

namespace lumora::config {

// True when the active workbook has a sheet of that name (compared as the host compares
// sheet names, without regard to case), whatever its visibility. False without an active
// workbook. Never throws.
bool SheetExists(platform::excel::Application& app, std::string_view sheet_name);

// True when `sheet_name` names the configuration sheet: "_Config_" in any letter case, as
// the host compares sheet names. Output never goes there.
bool IsConfigSheetName(std::string_view sheet_name);

// The _Config_ sheet of the active workbook. The configuration helpers require it; callers
// check with SheetExists first. Throws HostError when there is no active workbook or no
// such sheet.
platform::excel::Worksheet& ConfigSheet(platform::excel::Application& app);

}  // namespace lumora::config
