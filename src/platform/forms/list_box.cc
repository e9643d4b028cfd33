// ListBox.
#include "platform/forms/list_box.h"

#include <algorithm>

namespace platform::forms {

// Changing the mode drops every multi-selection flag without raising an event; the current row
// index is kept.
void ListBox::SetMultiSelect(MultiSelect mode) {
  multi_select_ = mode;
  selected_.clear();
  Touch();
}

void ListBox::SetListIndex(int index) {
  // Only an index outside -1 to ListCount()-1 reaches CheckRow, so valid indexes skip that check.
  if (index < -1 || index >= ListCount()) CheckRow(index);
  // In the multi modes the index only marks the current row and changes no selection, so no event
  // is raised.
  if (multi_select_ != MultiSelect::Single) {
    list_index_ = index;
    Touch();
    return;
  }
  // In single mode an unchanged index raises nothing; a new one raises Change, and Click only when
  // a row rather than -1 became current.
  if (index == list_index_) return;
  list_index_ = index;
  Touch();
  Raise(Event::Change);
  if (index >= 0) Raise(Event::Click);
}

bool ListBox::Selected(int index) const {
  CheckRow(index);
  if (multi_select_ == MultiSelect::Single) return index == list_index_;
  // The flags may be shorter than the rows, since they grow only when set, so a row past their end
  // counts as unselected.
  return static_cast<size_t>(index) < selected_.size() && selected_[static_cast<size_t>(index)];
}

void ListBox::SetSelected(int index, bool selected) {
  CheckRow(index);
  // In single mode the selection is the current row: selecting moves it there, deselecting the
  // current row clears it, and deselecting another row does nothing.
  if (multi_select_ == MultiSelect::Single) {
    if (selected) {
      SetListIndex(index);
    } else if (index == list_index_) {
      SetListIndex(-1);
    }
    return;
  }
  if (Selected(index) == selected) return;
  // Pads the flags with false up to the row count before writing one.
  if (selected_.size() < rows_.size()) selected_.resize(rows_.size(), false);
  selected_[static_cast<size_t>(index)] = selected;
  Touch();
  Raise(Event::Change);
}

void ListBox::SelectOnly(int index) {
  CheckRow(index);
  if (multi_select_ == MultiSelect::Single) {
    SetListIndex(index);
    return;
  }
  list_index_ = index;
  // Change is raised only if the selection was not already exactly this row: with row 2 alone
  // selected, SelectOnly(2) raises nothing.
  bool changed = !Selected(index) || SelectedCount() != 1;
  selected_.assign(rows_.size(), false);
  selected_[static_cast<size_t>(index)] = true;
  Touch();
  if (changed) Raise(Event::Change);
}

int ListBox::SelectedCount() const {
  if (multi_select_ == MultiSelect::Single) return list_index_ >= 0 ? 1 : 0;
  return static_cast<int>(std::count(selected_.begin(), selected_.end(), true));
}

void ListBox::RemoveItem(int index) {
  CheckRow(index);
  // Read before the row goes, since the indexes shift afterward.
  bool was_selected = Selected(index);
  ListControl::RemoveItem(index);
  if (static_cast<size_t>(index) < selected_.size()) selected_.erase(selected_.begin() + index);
  if (multi_select_ == MultiSelect::Single) {
    if (index == list_index_) {
      list_index_ = -1;
    } else if (index < list_index_) {
      // A removed row above the single-mode current row shifts the index down and returns without
      // Change, as the same item stays selected.
      --list_index_;
      return;
    }
  } else if (index < list_index_) {
    --list_index_;
  } else if (index == list_index_) {
    list_index_ = -1;
  }
  // Change fires only when the removed row had been selected.
  if (was_selected) Raise(Event::Change);
}

void ListBox::Clear() {
  // Counted before clearing, so Change fires only when something was selected.
  bool had_selection = SelectedCount() > 0;
  rows_.clear();
  selected_.clear();
  list_index_ = -1;
  TouchRows();
  if (had_selection) Raise(Event::Change);
}

std::string ListBox::Text() const {
  // The multi modes and a missing current row both give an empty text.
  if (multi_select_ != MultiSelect::Single || list_index_ < 0) return "";
  return List(list_index_, 0);
}

std::string ListBox::StateText() const {
  std::string out;
  AppendRows(out);
  out += " listindex=" + std::to_string(list_index_);
  if (multi_select_ != MultiSelect::Single) {
    out += " selected=[";
    bool first = true;
    for (int i = 0; i < ListCount(); ++i) {
      if (!Selected(i)) continue;
      if (!first) out += ",";
      out += std::to_string(i);
      first = false;
    }
    out += "]";
  }
  return out;
}

}  // namespace platform::forms
