// The two drop-down menus the triggers put on cells: a table's output range as entries (data
// menu) and the captions of the tables that list an area (table menu).
#pragma once

#include <string_view>

#include "platform/excel/application.h"

namespace lumora::triggers {

// Refreshes table `table` without a target (an interactive table then works from the active
// cell) and replaces the target's validation with a list whose Formula1 is "=" and the
// table's Address. Any failure ends it silently: a whole-sheet Address ("Лист1$"), an
// Address that names nothing, or a range of several rows and columns leaves the target
// without a validation.
void ShowDataMenu(platform::excel::Application& app, int table,
                  const platform::excel::Range& target);

// Replaces the target's validation with a list of the captions, in table order, of every
// table whose "table menu" list has an entry equal to `area` without regard to case (a table
// listing it twice offers its caption twice), joined by ";". Any failure ends it silently.
void ShowTableMenu(platform::excel::Application& app, const platform::excel::Range& target,
                   std::string_view area);

}  // namespace lumora::triggers
