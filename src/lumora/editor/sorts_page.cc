// The page "Сортировки": the sort order of the current query, each term with its direction,
// chosen among the columns, or, for a grouped query, among the grouping expressions and the
// aggregate terms.
#include <string>

#include "lumora/editor/form_lumora.h"
#include "lumora/editor/list_rows.h"
#include "lumora/query/current_query.h"
#include "lumora/query/definition_list.h"
#include "lumora/query/vocabulary.h"

namespace lumora::editor {

namespace forms = platform::forms;
using config::BlockCell;

namespace {
// The list of sortable terms not yet used.
constexpr const char* kAvailable = "ListBoxFieldsForSort";
// One row per sort term: column 0 holds the term, column kModeColumn its direction.
constexpr const char* kSorts = "ListBoxSortFields";
constexpr const char* kModeBox = "ComboBoxSortMode";
constexpr int kModeColumn = 1;
}  // namespace

// Both lists are cleared before the table check. The sort list is filled first, so offer can skip
// every term it already holds.
void FormLumora::LoadSorts() {
  auto& available = form_.Get<forms::ListBox>(kAvailable);
  auto& sorts = form_.Get<forms::ListBox>(kSorts);
  available.Clear();
  sorts.Clear();
  if (!HasTable()) return;
  FillRows(sorts, query::QueryCell(app_, state_, BlockCell::SortFields));
  auto offer = [&](const std::string& term) {
    // A stray ";" makes no term.
    if (!term.empty() && sorts.FindRow(term) < 0) AddRow(available, {term});
  };
  auto entries = [&](BlockCell cell) {
    return query::SplitEntries(query::QueryCell(app_, state_, cell));
  };
  const auto groups = entries(BlockCell::GroupFields);
  const auto aggregates = entries(BlockCell::GroupFieldsFunc);
  // Column entries are offered only when the query has neither grouping nor aggregate entries.
  if (groups.empty() && aggregates.empty()) {
    for (const std::string& entry : entries(BlockCell::Columns)) offer(query::EntryField(entry, 1));
    return;
  }
  for (const std::string& entry : groups) offer(query::EntryField(entry, 1));
  // An aggregate whose field 1 is X and field 2 is F is offered as F(X). An aggregate with an
  // empty expression is skipped.
  for (const std::string& entry : aggregates) {
    std::string expression = query::EntryField(entry, 1);
    if (!expression.empty()) offer(query::EntryField(entry, 2) + "(" + expression + ")");
  }
}

// Stores the sort list as text, then rebuilds the SQL.
void FormLumora::SaveSorts() {
  if (!HasTable()) return;
  StoreCell(BlockCell::SortFields, RowsText(form_.Get<forms::ListBox>(kSorts)));
  RefreshQueryText();
}

// Moves the chosen term to the end of the sort list with the ascending direction. Removing it from
// the available list means it cannot be added twice.
void FormLumora::CommandButtonSortAdd_Click() {
  auto& available = form_.Get<forms::ListBox>(kAvailable);
  int row = available.ListIndex();
  if (row < 0) return;
  AddRow(form_.Get<forms::ListBox>(kSorts),
         {available.List(row, 0), std::string(query::kSortAscending)});
  available.RemoveItem(row);
  SaveSorts();
}

// Only the term goes back to the available list; its direction is dropped.
void FormLumora::CommandButtonSortDel_Click() {
  auto& sorts = form_.Get<forms::ListBox>(kSorts);
  int row = sorts.ListIndex();
  if (row < 0) return;
  AddRow(form_.Get<forms::ListBox>(kAvailable), {sorts.List(row, 0)});
  sorts.RemoveItem(row);
  SaveSorts();
}

void FormLumora::CommandButtonSortUp_Click() {
  auto& sorts = form_.Get<forms::ListBox>(kSorts);
  // The sorts are saved only when MoveSelectedRow reports that it moved a row.
  if (MoveSelectedRow(sorts, -1)) SaveSorts();
}

void FormLumora::CommandButtonSortDown_Click() {
  auto& sorts = form_.Get<forms::ListBox>(kSorts);
  if (MoveSelectedRow(sorts, 1)) SaveSorts();
}

// Shows the selected term's direction in the mode combo, and enables the combo only once a row is
// selected.
void FormLumora::ListBoxSortFields_Click() {
  auto& sorts = form_.Get<forms::ListBox>(kSorts);
  if (sorts.ListIndex() < 0) return;
  auto& mode = form_.Get<forms::ComboBox>(kModeBox);
  mode.SetText(sorts.List(sorts.ListIndex(), kModeColumn));
  mode.SetEnabled(true);
}

// SaveSorts runs even with no row selected; the list is then stored unchanged.
void FormLumora::ComboBoxSortMode_Change() {
  auto& sorts = form_.Get<forms::ListBox>(kSorts);
  int row = sorts.ListIndex();
  std::string mode = form_.Get<forms::ComboBox>(kModeBox).Text();
  // A term without a mode shows the empty text; it is not given an empty field for it.
  if (row >= 0 && sorts.List(row, kModeColumn) != mode) sorts.SetList(row, kModeColumn, mode);
  SaveSorts();
}

}  // namespace lumora::editor
