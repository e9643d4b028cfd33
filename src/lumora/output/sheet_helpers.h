// Sheet and name helpers of the refresh engine (also used to create the _Config_ sheet).
#pragma once

#include <string_view>

#include "platform/excel/application.h"

namespace lumora::output {

// Deletes the active workbook's sheet of that name, without a prompt, when it exists
// (hidden sheets included). Does nothing otherwise.
void DeleteSheet(platform::excel::Application& app, std::string_view name);
// Adds a sheet after the last one and gives it the name, when no sheet has it yet. The new
// sheet becomes the active one.
void CreateSheet(platform::excel::Application& app, std::string_view name);
// Makes the sheet very hidden when it exists.
void HideSheet(platform::excel::Application& app, std::string_view name);
// True when the active workbook's names resolve `name` and its reference can be read.
bool NameDefined(platform::excel::Application& app, std::string_view name);

}  // namespace lumora::output
