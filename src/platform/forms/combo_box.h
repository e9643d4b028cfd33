// ComboBox: a drop-down of rows with an edit field (DropDownCombo) or without one
// (DropDownList); its Text is the edit field or the chosen row's first column.
#pragma once

#include "platform/forms/list_control.h"

namespace platform::forms {

enum class ComboStyle { DropDownCombo = 0, DropDownList = 2 };

class ComboBox : public ListControl {
 public:
  explicit ComboBox(std::string name) : ListControl(ControlKind::ComboBox, std::move(name)) {}

  ComboStyle Style() const { return style_; }
  void SetStyle(ComboStyle style) {
    style_ = style;
    Touch();
  }

  // Text and Value are the same string.
  const std::string& Text() const { return text_; }
  // Assigns the text and makes the first row bearing it current (ListIndex -1 when none);
  // raises Change when the text changed. A drop-down list keeps a text no row bears, as a
  // shown value without a current row (the host would refuse it; the editor shows stored
  // values it cannot match rather than fail).
  void SetText(std::string text);
  // Makes a row current and takes its first column as the text (-1: no row, the text stays);
  // raises Change when the text changed and then Click when a row became current.
  void SetListIndex(int index) override;

  // The rows go; the text stays and no event is raised.
  void Clear() override;
  void RemoveItem(int index) override;

  std::string StateText() const override;

 private:
  ComboStyle style_ = ComboStyle::DropDownCombo;
  std::string text_;
};

}  // namespace platform::forms
