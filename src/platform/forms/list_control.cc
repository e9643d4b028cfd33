// Rows and columns of lists.
#include "platform/forms/list_control.h"

#include "platform/forms/state_text.h"

namespace platform::forms {

// The one bounds test that List, SetList and RemoveItem share. In an empty list every row is
// outside, row 0 included. With 3 rows, row 3 throws "…: row 3 is outside the list of 3".
void ListControl::CheckRow(int row) const {
  if (row < 0 || row >= ListCount()) {
    throw FormsError(Name() + ": row " + std::to_string(row) + " is outside the list of " +
                     std::to_string(ListCount()));
  }
}

const std::string& ListControl::List(int row, int column) const {
  // A static empty string, so the returned reference stays valid for a column the row does not
  // hold.
  static const std::string kEmpty;
  CheckRow(row);
  if (column < 0) throw FormsError(Name() + ": negative column");
  const auto& cells = rows_[static_cast<size_t>(row)];
  // Rows can have different lengths. A row made by AddItem holds one cell, so asking it for column
  // 2 returns "" instead of throwing.
  return static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)] : kEmpty;
}

void ListControl::SetList(int row, int column, std::string text) {
  CheckRow(row);
  if (column < 0) throw FormsError(Name() + ": negative column");
  auto& cells = rows_[static_cast<size_t>(row)];
  // Grows the row to reach the column, and any cells skipped on the way are empty. Setting column
  // 3 of a one-cell row makes that row four cells long.
  if (cells.size() <= static_cast<size_t>(column)) cells.resize(static_cast<size_t>(column) + 1);
  cells[static_cast<size_t>(column)] = std::move(text);
  TouchRows();
}

void ListControl::AddItem(std::string text, int index) {
  // Any index outside 0..ListCount-1 appends the row, including -1, ListCount itself and indices
  // past the end.
  if (index < 0 || index >= ListCount()) {
    rows_.push_back({std::move(text)});
    TouchRows();
    return;
  }
  rows_.insert(rows_.begin() + index, std::vector<std::string>{std::move(text)});
  // Keeps ListIndex on the same row. With list_index_ at 2, inserting at 1 or at 2 moves it to 3.
  if (list_index_ >= index) ++list_index_;
  TouchRows();
}

void ListControl::RemoveItem(int index) {
  CheckRow(index);
  // list_index_ is left unchanged here; the overrides adjust the selection.
  rows_.erase(rows_.begin() + index);
  TouchRows();
}

int ListControl::FindRow(std::string_view text) const {
  for (int i = 0; i < ListCount(); ++i) {
    const auto& cells = rows_[static_cast<size_t>(i)];
    // A row with no cells is skipped, and the comparison is exact.
    if (!cells.empty() && cells[0] == text) return i;
  }
  return -1;
}

void ListControl::AppendRows(std::string& out) const {
  out += "rows=[";
  for (size_t r = 0; r < rows_.size(); ++r) {
    if (r > 0) out += ", ";
    // Each row writes exactly column_count_ cells: missing ones show as "" and extra ones are left
    // out. With two columns, the rows {a} and {c,d,e} give rows=["a"|"", "c"|"d"].
    for (int c = 0; c < column_count_; ++c) {
      if (c > 0) out += "|";
      out += Quoted(List(static_cast<int>(r), c));
    }
  }
  out += "]";
}

}  // namespace platform::forms
