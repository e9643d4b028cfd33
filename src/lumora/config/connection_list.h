// The list of external connections in C1 of _Config_: entries "name^connection string"
// joined by ",", with no escaping.
#pragma once

#include <string>
#include <string_view>

#include "platform/excel/application.h"

namespace lumora::config {

// The connection string of the first entry whose name equals `name` exactly (case-sensitive);
// "" when C1 is empty or no entry matches. An entry without "^" has an empty string, and a
// string holding "," or "^" comes back cut there. Requires the _Config_ sheet.
std::string LookupConnectionString(platform::excel::Application& app, std::string_view name);

}  // namespace lumora::config
