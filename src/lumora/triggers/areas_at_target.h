// AreasAtTarget: the workbook names whose ranges meet the cells of a sheet event.
#pragma once

#include <string>
#include <vector>

#include "platform/excel/application.h"

namespace lumora::triggers {

// The names of the active workbook (as the host reports them, "Итоги" or "Лист1!Итоги"), in
// the order of its Names collection, whose range lies on the active sheet and meets
// `target`. Names that refer to no range are passed over; a target on another sheet or in
// another workbook meets nothing. Never throws. Costs a scan of the areas of the active
// sheet's names (the collection keeps them indexed), and reads no configuration.
std::vector<std::string> AreaNamesAtTarget(platform::excel::Application& app,
                                           const platform::excel::Range& target);

// The same names joined by ","; empty when none meets the target.
std::string AreasAtTarget(platform::excel::Application& app, const platform::excel::Range& target);

}  // namespace lumora::triggers
