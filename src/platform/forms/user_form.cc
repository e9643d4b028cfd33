// UserForm.
#include "platform/forms/user_form.h"

namespace platform::forms {

UserForm::UserForm(std::string name) : Control(ControlKind::UserForm, std::move(name)) {
  // A new form starts hidden, and UserActions refuses every action until Show makes it visible.
  SetVisible(false);
}

void UserForm::Show(platform::excel::UiServices& ui) {
  SetVisible(true);
  close_requested_ = false;
  // When the form is shown again inside a running session, it only raises Activate. ShowModal is
  // not called a second time.
  if (in_session_) {
    Raise(Event::Activate);
    return;
  }
  in_session_ = true;
  // The destructor runs when ShowModal returns or throws, so both the session flag and the
  // visibility are reset either way.
  struct EndSession {
    UserForm* form;
    ~EndSession() {
      form->in_session_ = false;
      form->SetVisible(false);
    }
  } end{this};
  Raise(Event::Activate);
  ui.ShowModal(*this);
}

void UserForm::Close() {
  close_requested_ = true;
  SetVisible(false);
}

}  // namespace platform::forms
