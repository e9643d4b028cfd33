// ControlView: one control of a forms-library form drawn by one Qt widget, and the factory
// that picks the widget for each control kind. A view draws the model (geometry in points,
// enabled, visible, tooltip, caption, value, rows, selection) and turns the widget's input
// into actions of the user-action surface through its FormDialog.
#pragma once

#include <QFont>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/forms/control.h"
#include "platform/forms/user_actions.h"

namespace app::desktop {

class FormDialog;

class ControlView {
 public:
  ControlView(platform::forms::Control& control, FormDialog& dialog)
      : control_(control), dialog_(dialog) {}
  virtual ~ControlView() = default;
  ControlView(const ControlView&) = delete;
  ControlView& operator=(const ControlView&) = delete;

  platform::forms::Control& Model() const { return control_; }
  virtual QWidget* Widget() const = 0;
  // Where the widgets of child controls go (a frame's inside, a page).
  virtual QWidget* ChildArea() const { return Widget(); }

  // Draws the control when its revision changed since the last time, or always with `force`.
  void Sync(bool force);

 protected:
  // Geometry, enabled, visible and tooltip; pages override it (their tab holds them).
  virtual void SyncFrame();
  // Caption, value, rows, selection.
  virtual void SyncValue() = 0;
  // Runs an action on this control through the dialog (see FormDialog::Act).
  void Act(const std::function<void(platform::forms::UserActions&)>& action);
  bool Quiet() const;

  platform::forms::Control& control_;
  FormDialog& dialog_;

 private:
  uint64_t drawn_ = UINT64_MAX;
};

// The view of `control`, its widget placed in `parent`'s child area (the dialog itself for
// the form's own controls, parent == nullptr). Pages go into their MultiPage's tab widget.
std::unique_ptr<ControlView> MakeControlView(platform::forms::Control& control, ControlView* parent,
                                             FormDialog& dialog);

// The Qt font for a form font: the named family when it is installed, else the closest one
// installed (for Tahoma, a narrow sans serif), at the same point size.
QFont FormFont(const platform::forms::Font& font);

}  // namespace app::desktop
