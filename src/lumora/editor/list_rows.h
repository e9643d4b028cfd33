// The rows of the query pages' lists as definition entries: a row holds every field of its
// entry, also fields beyond the columns its list shows, so storing the rows back gives the
// very text they were read from, malformed entries included.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/list_box.h"
#include "platform/forms/list_control.h"

namespace lumora::editor {

// Appends a row with `cells` in columns 0, 1, ... (one empty cell for no cells), or inserts
// it before row `index` when that is 0 to ListCount - 1. No event.
void AddRow(platform::forms::ListControl& list, const std::vector<std::string>& cells,
            int index = -1);

// Empties the list and adds one row per entry of the definition list `stored`, the entry's
// fields in the row's columns.
void FillRows(platform::forms::ListControl& list, std::string_view stored);

// The definition list the rows make: each row's cells joined by ",", rows joined by ";".
std::string RowsText(const platform::forms::ListControl& list);

// Exchanges the selected row (with all its cells) with its neighbour `step` rows away (-1
// above, 1 below) and selects it there, which raises the list's Change and Click as a
// person's click would. False, and nothing done, without a selection or such a neighbour.
bool MoveSelectedRow(platform::forms::ListBox& list, int step);

}  // namespace lumora::editor
