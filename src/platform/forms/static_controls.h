// The controls without a value: Label, Frame (a captioned container) and CommandButton.
#pragma once

#include "platform/forms/control.h"

namespace platform::forms {

// A caption; a label with an empty caption and a height of about one point draws a thin
// separator line.
class Label : public Control {
 public:
  explicit Label(std::string name) : Control(ControlKind::Label, std::move(name)) {}
};

// A captioned box that groups controls; option buttons in one frame form one group.
class Frame : public Control {
 public:
  explicit Frame(std::string name) : Control(ControlKind::Frame, std::move(name)) {}
};

// A push button: raises Click when the user presses it (UserActions::Click).
class CommandButton : public Control {
 public:
  explicit CommandButton(std::string name) : Control(ControlKind::CommandButton, std::move(name)) {}
};

}  // namespace platform::forms
