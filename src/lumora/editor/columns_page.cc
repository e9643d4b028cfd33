// The page "Колонки": the output columns of the current query, each an expression and the
// name it bears in the result, added from the sources' fields or as a calculated column,
// named, reordered and removed (with the grouping, aggregate and sort entries on them).
#include <string>
#include <string_view>
#include <vector>

#include "lumora/editor/form_lumora.h"
#include "lumora/editor/list_rows.h"
#include "lumora/query/current_query.h"
#include "lumora/query/definition_list.h"
#include "lumora/query/name_quoting.h"
#include "platform/excel/unicode.h"

namespace lumora::editor {

namespace excel = platform::excel;
namespace forms = platform::forms;
using config::BlockCell;

namespace {

// Column 0 of a columns row holds the expression and this column holds the quoted result name.
constexpr int kNameColumn = 1;
// A new calculated column starts as the expression "0" named "Поле", for the user to edit.
constexpr const char* kCalculatedExpression = "0";
constexpr const char* kCalculatedName = "Поле";

// End of the name that starts at `from`: past the closing "]" of a bracketed name (a "."
// inside the brackets belongs to the name), else at the next "." or the end.
size_t NameEnd(std::string_view text, size_t from) {
  // For "[a.b].x" from 0 it returns 5, so the dot inside the brackets stays in the name. For "t.f"
  // it returns 1. A "[" with no "]" falls back to the dot search.
  if (from < text.size() && text[from] == '[') {
    size_t close = text.find(']', from);
    if (close != std::string_view::npos) return close + 1;
  }
  size_t dot = text.find('.', from);
  return dot == std::string_view::npos ? text.size() : dot;
}

// The column name a field reference gives: its field name, the part after the alias and its
// ".", up to the next "."; quoted by the name rule.
std::string ColumnNameOf(std::string_view reference) {
  // For "t.[Сумма]", alias_end is 1 and start is 2, and the part "[Сумма]" is passed to QuoteName.
  // For "t.f.g" the part is "f". A reference with no "." after its first name gives "".
  size_t alias_end = NameEnd(reference, 0);
  if (alias_end >= reference.size() || reference[alias_end] != '.') return "";
  size_t start = alias_end + 1;
  return query::QuoteName(reference.substr(start, NameEnd(reference, start) - start));
}

}  // namespace

void FormLumora::WireColumnGroupSortPages() {
  const struct {
    const char* control;
    forms::Event event;
    void (FormLumora::*handler)();
  } bindings[] = {
      {"CommandButtonColumnAddField", forms::Event::Click,
       &FormLumora::CommandButtonColumnAddField_Click},
      {"CommandButtonColumnAddFilds", forms::Event::Click,
       &FormLumora::CommandButtonColumnAddFilds_Click},
      {"CommandButtonColumnDelField", forms::Event::Click,
       &FormLumora::CommandButtonColumnDelField_Click},
      {"CommandButtonColumnDelFields", forms::Event::Click,
       &FormLumora::CommandButtonColumnDelFields_Click},
      {"CommandButtonColumnsUp", forms::Event::Click, &FormLumora::CommandButtonColumnsUp_Click},
      {"CommandButtonColumnsDown", forms::Event::Click,
       &FormLumora::CommandButtonColumnsDown_Click},
      {"CommandButtonColumnsAdd", forms::Event::Click, &FormLumora::CommandButtonColumnsAdd_Click},
      {"ListBoxColumns", forms::Event::Click, &FormLumora::ListBoxColumns_Click},
      {"TextBoxColumn", forms::Event::Change, &FormLumora::TextBoxColumn_Change},
      {"TextBoxColumnAlias", forms::Event::Change, &FormLumora::TextBoxColumnAlias_Change},
      {"CommandButtonGroupAdd", forms::Event::Click, &FormLumora::CommandButtonGroupAdd_Click},
      {"CommandButtonGroupDel", forms::Event::Click, &FormLumora::CommandButtonGroupDel_Click},
      {"CommandButtonGroupFuncAdd", forms::Event::Click,
       &FormLumora::CommandButtonGroupFuncAdd_Click},
      {"CommandButtonGroupFuncDel", forms::Event::Click,
       &FormLumora::CommandButtonGroupFuncDel_Click},
      {"ListBoxGroupFieldsFunc", forms::Event::Click, &FormLumora::ListBoxGroupFieldsFunc_Click},
      {"ComboBoxGroupFunc", forms::Event::Change, &FormLumora::ComboBoxGroupFunc_Change},
      {"CommandButtonSortAdd", forms::Event::Click, &FormLumora::CommandButtonSortAdd_Click},
      {"CommandButtonSortDel", forms::Event::Click, &FormLumora::CommandButtonSortDel_Click},
      {"CommandButtonSortUp", forms::Event::Click, &FormLumora::CommandButtonSortUp_Click},
      {"CommandButtonSortDown", forms::Event::Click, &FormLumora::CommandButtonSortDown_Click},
      {"ListBoxSortFields", forms::Event::Click, &FormLumora::ListBoxSortFields_Click},
      {"ComboBoxSortMode", forms::Event::Change, &FormLumora::ComboBoxSortMode_Change},
  };
  // Each control is looked up by its name on the form and the result is dereferenced, so every
  // name in the table must exist on the form.
  for (const auto& b : bindings) Wire(*form_.Find(b.control), b.event, b.handler);
}

void FormLumora::StoreCell(BlockCell cell, const std::string& text) {
  // Writes only when the text differs from the stored cell, so unchanged lists cause no write.
  if (text != query::QueryCell(app_, state_, cell))
    query::SetQS(app_, state_, cell, excel::Variant(text));
}

void FormLumora::LoadColumns() {
  auto& columns = form_.Get<forms::ListBox>("ListBoxColumns");
  // The list goes first: emptying the boxes while a row is still selected would write the
  // empty text into it.
  columns.Clear();
  // Without a table the list stays empty; each stored row becomes a list row through FillRows.
  if (HasTable()) FillRows(columns, query::QueryCell(app_, state_, BlockCell::Columns));
  form_.Get<forms::TextBox>("TextBoxColumn").SetText("");
  form_.Get<forms::TextBox>("TextBoxColumnAlias").SetText("");
}

void FormLumora::SaveColumns() {
  // Nothing is stored without a table. Otherwise the whole list replaces the cell, and the SQL
  // text is rebuilt from it.
  if (!HasTable()) return;
  StoreCell(BlockCell::Columns, RowsText(form_.Get<forms::ListBox>("ListBoxColumns")));
  RefreshQueryText();
}

void FormLumora::RemoveColumnRefs(const std::string& expression) {
  // An entry matches when its field 1 equals the expression ignoring case, so "T.F" matches "t.f".
  auto on_column = [&](const std::string& entry) {
    return excel::EqualsIgnoreCase(query::EntryField(entry, 1), expression);
  };
  RemoveEntries(BlockCell::GroupFields, on_column);
  RemoveEntries(BlockCell::GroupFieldsFunc, on_column);
  RemoveEntries(BlockCell::SortFields, on_column);
  // The lists of the other pages follow at once: storing pending edits before an output
  // would otherwise write the removed entries back.
  LoadGroups();
  LoadSorts();
}

void FormLumora::AddFieldColumn(const std::string& reference) {
  // The result name is derived from the reference, so "t.f" gets the name QuoteName gives for "f".
  AddRow(form_.Get<forms::ListBox>("ListBoxColumns"), {reference, ColumnNameOf(reference)});
}

void FormLumora::CommandButtonColumnAddField_Click() {
  auto& fields = form_.Get<forms::ListBox>("ListBoxFields");
  // Does nothing unless a field is selected.
  if (fields.ListIndex() < 0) return;
  AddFieldColumn(fields.List(fields.ListIndex(), 0));
  SaveColumns();
}

void FormLumora::CommandButtonColumnAddFilds_Click() {
  auto& fields = form_.Get<forms::ListBox>("ListBoxFields");
  if (fields.ListCount() == 0) return;
  // Adds every field of the list in its order and saves once at the end.
  for (int row = 0; row < fields.ListCount(); ++row) AddFieldColumn(fields.List(row, 0));
  SaveColumns();
}

void FormLumora::CommandButtonColumnDelField_Click() {
  auto& columns = form_.Get<forms::ListBox>("ListBoxColumns");
  int row = columns.ListIndex();
  if (row < 0) return;
  // The expression is read from the row before the row is removed, because the references are
  // found by it.
  RemoveColumnRefs(columns.List(row, 0));
  columns.RemoveItem(row);
  SaveColumns();
}

void FormLumora::CommandButtonColumnDelFields_Click() {
  auto& columns = form_.Get<forms::ListBox>("ListBoxColumns");
  if (columns.ListCount() == 0) return;
  // Goes from last to first so that removing a row never shifts a row still to be visited.
  for (int row = columns.ListCount() - 1; row >= 0; --row) {
    RemoveColumnRefs(columns.List(row, 0));
    columns.RemoveItem(row);
  }
  SaveColumns();
}

void FormLumora::CommandButtonColumnsUp_Click() {
  auto& columns = form_.Get<forms::ListBox>("ListBoxColumns");
  // Saves only when MoveSelectedRow returns true, so no write happens when no row was moved.
  if (MoveSelectedRow(columns, -1)) SaveColumns();
}

void FormLumora::CommandButtonColumnsDown_Click() {
  auto& columns = form_.Get<forms::ListBox>("ListBoxColumns");
  if (MoveSelectedRow(columns, 1)) SaveColumns();
}

void FormLumora::CommandButtonColumnsAdd_Click() {
  AddRow(form_.Get<forms::ListBox>("ListBoxColumns"), {kCalculatedExpression, kCalculatedName});
  SaveColumns();
}

void FormLumora::ListBoxColumns_Click() {
  auto& columns = form_.Get<forms::ListBox>("ListBoxColumns");
  int row = columns.ListIndex();
  if (row < 0) return;
  // SetText below raises the two boxes' Change handlers. While this flag is on they return early,
  // so showing a row never writes it back. EndFilling clears the flag on every exit.
  filling_column_boxes_ = true;
  struct EndFilling {
    bool* flag;
    ~EndFilling() { *flag = false; }
  } end{&filling_column_boxes_};
  form_.Get<forms::TextBox>("TextBoxColumn").SetText(columns.List(row, 0));
  form_.Get<forms::TextBox>("TextBoxColumnAlias")
      .SetText(query::UnquoteName(columns.List(row, kNameColumn)));
}

void FormLumora::TextBoxColumn_Change() {
  if (filling_column_boxes_) return;
  auto& columns = form_.Get<forms::ListBox>("ListBoxColumns");
  // Only the selected row takes the new expression, but the list is saved even when no row is
  // selected.
  if (columns.ListIndex() >= 0) {
    columns.SetList(columns.ListIndex(), 0, form_.Get<forms::TextBox>("TextBoxColumn").Text());
  }
  SaveColumns();
}

void FormLumora::TextBoxColumnAlias_Change() {
  if (filling_column_boxes_) return;
  auto& columns = form_.Get<forms::ListBox>("ListBoxColumns");
  if (columns.ListIndex() >= 0) {
    std::string name = form_.Get<forms::TextBox>("TextBoxColumnAlias").Text();
    // Stored through QuoteName, so the list always holds the quoted form of what was typed.
    columns.SetList(columns.ListIndex(), kNameColumn, query::QuoteName(name));
  }
  SaveColumns();
}

}  // namespace lumora::editor
