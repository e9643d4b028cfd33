// UserForm: the root of a control tree, shown modally through the application's UI
// services; its client area is its Width by Height in points.
#pragma once

#include <string>

#include "platform/excel/ui_services.h"
#include "platform/forms/control.h"

namespace platform::forms {

class UserForm : public Control, public platform::excel::ModalForm {
 public:
  explicit UserForm(std::string name);

  std::string FormName() const override { return Name(); }

  // Shows the form modally: it becomes visible, raises Activate and is handed to
  // ui.ShowModal, which returns once the person has closed it (headless: at once; a script
  // runner acts on the form first); then the form is hidden. Called again while that
  // session runs (the form hid itself around one of the host's dialogs and shows itself
  // again), it becomes visible, raises Activate once more and returns; the running session
  // goes on.
  void Show(platform::excel::UiServices& ui);
  // Hides the form; inside a running session the session goes on (see Show).
  void Hide() { SetVisible(false); }
  // Ends the modal session: what the close box does. Hides the form.
  void Close();
  bool InModalSession() const { return in_session_; }
  bool CloseRequested() const { return close_requested_; }

  // The control that has the focus; nullptr before any control took it.
  Control* ActiveControl() const { return active_; }
  void SetActiveControl(Control* control) {
    active_ = control;
    Touch();
  }

 private:
  bool in_session_ = false;
  bool close_requested_ = false;
  Control* active_ = nullptr;
};

}  // namespace platform::forms
