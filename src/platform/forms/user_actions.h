// UserActions: what a person does at a form (type into a box and commit, click, select or
// tick a list item, choose a combo entry, a tab or a page), raising the events in the order
// the host forms library raises them for a person. Tests, the command line's scripts and
// the desktop window act on forms only through it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/forms/user_form.h"

namespace platform::forms {

// An action a person could not take: a missing control, one of a kind the action does not
// apply to, a control that is disabled, hidden or on a page not shown, a locked box, a row
// or tab that does not exist. Nothing has changed when it is thrown (beyond the commit of
// an earlier pending edit, which leaving that control makes anyway).
class UserActionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class UserActions {
 public:
  explicit UserActions(UserForm& form) : form_(&form) {}

  // Every action on a control first commits the pending edit of another control (the focus
  // leaves it) and then gives the control the focus.

  // CommandButton: Click. CheckBox: toggles it (Change, Click), then AfterUpdate.
  // OptionButton: turns it on when it is off (the group's others go off; Change, Click),
  // then AfterUpdate.
  void Click(std::string_view name);
  // TextBox or editable ComboBox: replaces its text (Change). The edit stays pending until
  // Commit or an action elsewhere.
  void Type(std::string_view name, std::string_view text);
  // Ends the pending edit: AfterUpdate when the value differs from the one the control had
  // when the edit began. Nothing when no edit is pending.
  void Commit();
  void TypeAndCommit(std::string_view name, std::string_view text);
  // ListBox: single selection selects the row (Change, Click); extended selection makes it
  // the only selected row; multiple selection toggles it (as a click does there). ComboBox:
  // chooses the row (Change, Click). Then AfterUpdate when the value changed.
  void SelectItem(std::string_view name, int row);
  // Multiple or extended selection ListBox: the row takes the focus (ListIndex) and is
  // selected (ticked) or deselected (Change); then AfterUpdate when that changed it.
  void Tick(std::string_view name, int row, bool on);
  // TabStrip or MultiPage: chooses a tab or a (visible) page (Change, and Click for a tab).
  void ChooseTab(std::string_view name, int index);
  // Closes the form (the close box).
  void Close() {
    Commit();
    form_->Close();
  }

  // Row of a list or combo whose first column is `text`, tab or visible page whose caption
  // is `text`; throws UserActionError when none.
  int ItemIndex(std::string_view name, std::string_view text) const;

 private:
  // The control, checked to be reachable; commits a pending edit elsewhere and focuses it.
  Control& Reach(std::string_view name);
  UserForm* form_;
  Control* editing_ = nullptr;  // the control with a pending edit
  std::string value_at_start_;  // its value when the edit began
};

}  // namespace platform::forms
