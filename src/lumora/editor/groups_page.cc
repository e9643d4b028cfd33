// The page "Группировки": which columns of the current query group its rows and which are
// aggregated, with the aggregate word of each; only columns in neither list are offered.
#include <string>
#include <vector>

#include "lumora/editor/form_lumora.h"
#include "lumora/editor/list_rows.h"
#include "lumora/query/current_query.h"
#include "lumora/query/definition_list.h"
#include "lumora/query/vocabulary.h"

namespace lumora::editor {

namespace forms = platform::forms;
using config::BlockCell;

namespace {
constexpr const char* kAvailable = "ListBoxFieldsForGroup";
constexpr const char* kGroups = "ListBoxGroupFields";
constexpr const char* kAggregates = "ListBoxGroupFieldsFunc";
constexpr int kWordColumn = 1;
}  // namespace

void FormLumora::LoadGroups() {
  auto& available = form_.Get<forms::ListBox>(kAvailable);
  auto& groups = form_.Get<forms::ListBox>(kGroups);
  auto& aggregates = form_.Get<forms::ListBox>(kAggregates);
  groups.Clear();
  aggregates.Clear();
  available.Clear();
  if (!HasTable()) return;
  // A grouping entry is one expression: kept whole, also when a stray "," is inside it.
  for (const std::string& entry :
       query::SplitEntries(query::QueryCell(app_, state_, BlockCell::GroupFields))) {
    AddRow(groups, {entry});
  }
  FillRows(aggregates, query::QueryCell(app_, state_, BlockCell::GroupFieldsFunc));
  for (const std::string& entry :
       query::SplitEntries(query::QueryCell(app_, state_, BlockCell::Columns))) {
    std::string expression = query::EntryField(entry, 1);
    if (expression.empty()) continue;  // a stray ";" makes no column
    if (groups.FindRow(expression) < 0 && aggregates.FindRow(expression) < 0) {
      AddRow(available, {expression, query::EntryField(entry, 2)});
    }
  }
}

void FormLumora::SaveGroups() {
  if (!HasTable()) return;
  StoreCell(BlockCell::GroupFields, RowsText(form_.Get<forms::ListBox>(kGroups)));
  StoreCell(BlockCell::GroupFieldsFunc, RowsText(form_.Get<forms::ListBox>(kAggregates)));
  RefreshQueryText();
}

void FormLumora::MoveGroupItem(const char* from, const char* to, const std::string& second) {
  auto& source = form_.Get<forms::ListBox>(from);
  int row = source.ListIndex();
  if (row < 0) return;
  std::vector<std::string> cells = {source.List(row, 0)};
  if (!second.empty()) cells.push_back(second);
  AddRow(form_.Get<forms::ListBox>(to), cells);
  source.RemoveItem(row);
  SaveGroups();
}

void FormLumora::CommandButtonGroupAdd_Click() { MoveGroupItem(kAvailable, kGroups, ""); }

void FormLumora::CommandButtonGroupDel_Click() { MoveGroupItem(kGroups, kAvailable, ""); }

void FormLumora::CommandButtonGroupFuncAdd_Click() {
  MoveGroupItem(kAvailable, kAggregates, std::string(query::kAggregates[0].word));
}

void FormLumora::CommandButtonGroupFuncDel_Click() { MoveGroupItem(kAggregates, kAvailable, ""); }

void FormLumora::ListBoxGroupFieldsFunc_Click() {
  auto& aggregates = form_.Get<forms::ListBox>(kAggregates);
  if (aggregates.ListIndex() < 0) return;
  form_.Get<forms::ComboBox>("ComboBoxGroupFunc")
      .SetText(aggregates.List(aggregates.ListIndex(), kWordColumn));
}

void FormLumora::ComboBoxGroupFunc_Change() {
  auto& aggregates = form_.Get<forms::ListBox>(kAggregates);
  int row = aggregates.ListIndex();
  std::string word = form_.Get<forms::ComboBox>("ComboBoxGroupFunc").Text();
  // An entry without a word shows the empty text; it is not given an empty field for it.
  if (row >= 0 && aggregates.List(row, kWordColumn) != word)
    aggregates.SetList(row, kWordColumn, word);
  SaveGroups();
}

}  // namespace lumora::editor
