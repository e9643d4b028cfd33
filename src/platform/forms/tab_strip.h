// TabStrip: a row of tabs without pages of their own; Value is the index of the chosen tab.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/control.h"

namespace platform::forms {

enum class TabStyle { Tabs = 0, Buttons = 1 };

class TabStrip : public Control {
 public:
  explicit TabStrip(std::string name) : Control(ControlKind::TabStrip, std::move(name)) {}

  TabStyle Style() const { return style_; }
  void SetStyle(TabStyle style) {
    style_ = style;
    Touch();
  }
  bool MultiRow() const { return multi_row_; }
  void SetMultiRow(bool on) {
    multi_row_ = on;
    Touch();
  }

  int TabCount() const { return static_cast<int>(tabs_.size()); }
  const std::string& TabCaption(int index) const;  // throws FormsError outside
  // Appends a tab; the selection does not move and no event is raised.
  void AddTab(std::string caption);
  // Removes every tab; when a tab was chosen, Value becomes -1 and Change and Click are
  // raised (their handlers see -1).
  void ClearTabs();

  // Index of the chosen tab; -1 when none.
  int Value() const { return value_; }
  // Chooses tab `index` (-1: none); when that changes the choice raises Change and then
  // Click, also from code. Throws FormsError outside the tabs.
  void SetValue(int index);

  std::string StateText() const override;

 private:
  TabStyle style_ = TabStyle::Tabs;
  bool multi_row_ = false;
  std::vector<std::string> tabs_;
  int value_ = -1;
};

}  // namespace platform::forms
