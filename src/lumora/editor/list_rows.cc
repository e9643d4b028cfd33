// The query pages' list rows as definition entries.
#include "lumora/editor/list_rows.h"

#include "lumora/query/definition_list.h"

namespace lumora::editor {

namespace forms = platform::forms;

void AddRow(forms::ListControl& list, const std::vector<std::string>& cells, int index) {
  // An out-of-range index appends: with three rows, the default -1 or an index of 5 both place the
  // row at 3.
  int row = index >= 0 && index < list.ListCount() ? index : list.ListCount();
  list.AddItem(cells.empty() ? "" : cells[0], row);
  for (size_t c = 1; c < cells.size(); ++c) list.SetList(row, static_cast<int>(c), cells[c]);
}

void FillRows(forms::ListControl& list, std::string_view stored) {
  list.Clear();
  for (const std::string& entry : query::SplitEntries(stored)) {
    AddRow(list, query::SplitEntryFields(entry));
  }
}

std::string RowsText(const forms::ListControl& list) {
  std::vector<std::string> entries;
  // Every cell of each row is joined back, also fields beyond the shown columns, so stored text
  // comes back unchanged.
  for (const auto& row : list.Rows()) entries.push_back(query::JoinEntryFields(row));
  return query::JoinEntries(entries);
}

bool MoveSelectedRow(forms::ListBox& list, int step) {
  int from = list.ListIndex();
  int to = from + step;
  if (from < 0 || to < 0 || to >= list.ListCount()) return false;
  // The cells are copied before RemoveItem drops the row; after removal, inserting at `to` puts it
  // in the neighbour's old place, e.g. 1 to 2 of three rows appends.
  std::vector<std::string> cells = list.Rows()[static_cast<size_t>(from)];
  list.RemoveItem(from);
  AddRow(list, cells, to);
  list.SetListIndex(to);
  return true;
}

}  // namespace lumora::editor
