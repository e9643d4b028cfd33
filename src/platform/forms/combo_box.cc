// ComboBox.
#include "platform/forms/combo_box.h"

#include "platform/forms/state_text.h"

namespace platform::forms {

void ComboBox::SetText(std::string text) {
  // The row is looked up before the early return, so ListIndex follows the text even when the text
  // is unchanged; a text no row bears leaves -1.
  list_index_ = FindRow(text);
  Touch();
  if (text == text_) return;
  text_ = std::move(text);
  Raise(Event::Change);
}

void ComboBox::SetListIndex(int index) {
  if (index != -1) CheckRow(index);
  if (index == list_index_) return;
  list_index_ = index;
  Touch();
  // Clearing the row (-1) keeps the text and raises nothing; a row whose first column already
  // equals the text raises only Click.
  if (index < 0) return;
  const std::string& row_text = List(index, 0);
  if (row_text != text_) {
    text_ = row_text;
    Raise(Event::Change);
  }
  Raise(Event::Click);
}

void ComboBox::Clear() {
  rows_.clear();
  list_index_ = -1;
  TouchRows();
}

void ComboBox::RemoveItem(int index) {
  ListControl::RemoveItem(index);
  // Keeps the current row pointing at the same item: removing row 1 while row 3 is current makes
  // it 2, and removing the current row leaves none.
  if (index == list_index_) {
    list_index_ = -1;
  } else if (index < list_index_) {
    --list_index_;
  }
}

std::string ComboBox::StateText() const {
  std::string out = "text=" + Quoted(text_) + " listindex=" + std::to_string(list_index_) + " ";
  AppendRows(out);
  return out;
}

}  // namespace platform::forms
