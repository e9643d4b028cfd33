// ListBox: a list of rows with one or several columns; single selection through ListIndex,
// or multiple selection through Selected(i), optionally drawn with a check box per row.
#pragma once

#include <vector>

#include "platform/forms/list_control.h"

namespace platform::forms {

enum class MultiSelect { Single = 0, Multi = 1, Extended = 2 };
enum class ListStyle { Plain = 0, Option = 1 };  // Option: a check box (or option) per row

class ListBox : public ListControl {
 public:
  explicit ListBox(std::string name) : ListControl(ControlKind::ListBox, std::move(name)) {}

  MultiSelect GetMultiSelect() const { return multi_select_; }
  void SetMultiSelect(MultiSelect mode);
  ListStyle GetListStyle() const { return list_style_; }
  void SetListStyle(ListStyle style) {
    list_style_ = style;
    Touch();
  }

  // Single selection: selects row `index` (-1: none); when the selection changes, raises
  // Change and then (for a row) Click. Multiple selection: moves the focus row only, with no
  // event and no change of the selection.
  void SetListIndex(int index) override;
  // Whether a row is selected. Throws FormsError for a row outside the list.
  bool Selected(int index) const;
  // Selects or deselects a row; when that changes the selection, raises Change (and, in
  // single selection, where it also sets ListIndex, Click). Throws FormsError outside the list.
  void SetSelected(int index, bool selected);
  // What a plain click on a row does in extended selection: row `index` becomes the focus
  // row and the only selected one; raises Change once when the selection changed. In single
  // selection it is SetListIndex.
  void SelectOnly(int index);
  // Number of selected rows.
  int SelectedCount() const;

  // Removing a selected row removes it from the selection and raises Change.
  void RemoveItem(int index) override;
  // Removes every row; raises Change when a row was selected.
  void Clear() override;

  // First column of the selected row in single selection; "" otherwise.
  std::string Text() const;

  std::string StateText() const override;

 private:
  MultiSelect multi_select_ = MultiSelect::Single;
  ListStyle list_style_ = ListStyle::Plain;
  std::vector<bool> selected_;  // multiple selection only; grows with the rows on demand
};

}  // namespace platform::forms
