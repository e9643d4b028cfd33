// TextBox: a single- or multi-line text field.
#pragma once

#include "platform/forms/control.h"

namespace platform::forms {

enum class ScrollBars { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };

class TextBox : public Control {
 public:
  explicit TextBox(std::string name) : Control(ControlKind::TextBox, std::move(name)) {}

  // Text and Value are the same string.
  const std::string& Text() const { return text_; }
  // Assigns the text; when it differs from the current one, raises Change before returning.
  // Locked does not stop code, only the user.
  void SetText(std::string text);

  // A locked box refuses the user's typing (UserActions), not code.
  bool Locked() const { return locked_; }
  void SetLocked(bool locked) {
    locked_ = locked;
    Touch();
  }
  bool MultiLine() const { return multi_line_; }
  void SetMultiLine(bool on) {
    multi_line_ = on;
    Touch();
  }
  ScrollBars GetScrollBars() const { return scroll_bars_; }
  void SetScrollBars(ScrollBars bars) {
    scroll_bars_ = bars;
    Touch();
  }

  std::string StateText() const override;

 private:
  std::string text_;
  bool locked_ = false;
  bool multi_line_ = false;
  ScrollBars scroll_bars_ = ScrollBars::None;
};

}  // namespace platform::forms
