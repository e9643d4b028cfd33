// Reading a table's three active-area lists and its caption for the triggers.
#pragma once

#include <string>
#include <vector>

#include "platform/excel/application.h"

namespace lumora::triggers {

// The entries of the ";"-separated list stored in column `column` of table `table`'s row,
// upper-cased with full Unicode rules so they compare with upper-cased area names.
std::vector<std::string> UpperEntries(platform::excel::Application& app, int table, int column);

// The text of a table setting as the host converts the cell's value.
std::string SettingText(platform::excel::Application& app, int table, int column);

}  // namespace lumora::triggers
