// The two toggles: CheckBox and OptionButton (a check box that belongs to a group in which
// at most one button is on).
#pragma once

#include "platform/forms/control.h"

namespace platform::forms {

class ToggleControl : public Control {
 public:
  bool Value() const { return value_; }
  // Assigns the value; when it changes, raises Change and then Click before returning, as
  // the host does for code and user alike.
  virtual void SetValue(bool value);

  std::string StateText() const override;

 protected:
  ToggleControl(ControlKind kind, std::string name) : Control(kind, std::move(name)) {}

 private:
  bool value_ = false;
};

class CheckBox : public ToggleControl {
 public:
  explicit CheckBox(std::string name) : ToggleControl(ControlKind::CheckBox, std::move(name)) {}
};

// Option buttons with the same container form a group: setting one on first sets the others
// of the group off (each raising its own Change), then raises this
// one's Change and Click.
class OptionButton : public ToggleControl {
 public:
  explicit OptionButton(std::string name)
      : ToggleControl(ControlKind::OptionButton, std::move(name)) {}
  void SetValue(bool value) override;
};

}  // namespace platform::forms
