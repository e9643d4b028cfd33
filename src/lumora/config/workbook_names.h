// Checks and edits of the active workbook's names that the editor needs: whether a name
// covers several rows, and naming the current selection.
#pragma once

#include <string_view>

#include "platform/excel/application.h"

namespace lumora::config {

// True when a name of the active workbook whose text (as the host reports it, "Лист1!Итого"
// for a sheet-scoped name) equals `name` without regard to case refers to a range of more
// than one row. Names that refer to no range are passed over. False when nothing matches
// or there is no workbook. Never throws.
bool IsMultiRowName(platform::excel::Application& app, std::string_view name);

// When the host's selection is a range of more than one row, defines the workbook name
// `name` to refer to it (replacing the reference of a name of that text) and returns true.
// False for a single-row selection, no selection, or a text the host refuses as a name.
// Never throws.
bool NameSelection(platform::excel::Application& app, std::string_view name);

}  // namespace lumora::config
