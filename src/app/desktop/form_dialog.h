// FormDialog: any form of the forms library drawn as a modal Qt dialog. The dialog holds one
// view per control (form_widgets.h); a person's input on a widget reaches the model only
// through the user-action surface (platform::forms::UserActions), so the form's handlers
// run in the order the host's forms library raises them, and after every action the views
// of the controls whose revision changed are drawn again.
#pragma once

#include <QDialog>
#include <QEventLoop>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/forms/user_actions.h"
#include "platform/forms/user_form.h"

namespace app::desktop {

class ControlView;

class FormDialog : public QDialog {
  Q_OBJECT

 public:
  // Builds a widget for every control of `form` (which must outlive the dialog) and draws
  // them; shows nothing. `parent` is the window the dialog is modal over.
  FormDialog(platform::forms::UserForm& form, QWidget* parent);
  ~FormDialog() override;

  platform::forms::UserForm& Form() const { return *form_; }

  // The modal session: shows the dialog and returns once the form was closed (the close box,
  // or a handler that closed or hid the form and did not show it again).
  void RunSession();
  bool SessionOver() const { return form_->CloseRequested() || !form_->Visible(); }

  // Runs one action of a person through the user-action surface, then draws what changed
  // (`target`, the control acted on, always: its widget may already show what the model
  // refused). Ignored while another action or a redraw is running: those are the widgets'
  // own signals, raised by drawing or by a handler's nested dialog taking the focus. An
  // action the surface refuses changes nothing and is ignored.
  void Act(const std::function<void(platform::forms::UserActions&)>& action,
           const platform::forms::Control* target);
  // True while an action or a redraw runs: widget signals then come from the program.
  bool Quiet() const { return acting_ || syncing_; }

  // Draws every control whose revision changed since it was last drawn (all with `force`),
  // the dialog's caption and visibility, and moves the focus when the form's active control
  // changed. Also called before a nested dialog opens, so it appears over an up-to-date form.
  void Sync(bool force = false);

  // The widget drawing control `name`; nullptr when there is none.
  QWidget* WidgetOf(std::string_view name) const;
  // Points to device-independent pixels at the screen's resolution.
  int Px(double points) const;

 protected:
  void reject() override;  // the close box: UserActions::Close
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Build(platform::forms::Control& control, ControlView* parent);
  void EndSessionIfOver();

  platform::forms::UserForm* form_;
  platform::forms::UserActions actions_;
  std::vector<std::unique_ptr<ControlView>> views_;  // tree order: a parent before its children
  double px_per_point_;
  uint64_t drawn_ = UINT64_MAX;  // the form's revision last drawn
  const platform::forms::Control* focused_ = nullptr;
  bool acting_ = false;
  bool syncing_ = false;
  bool in_session_ = false;
  QEventLoop loop_;
};

}  // namespace app::desktop
