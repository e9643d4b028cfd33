// FormDialog: builds the views, runs the modal session and the actions.
#include "app/desktop/form_dialog.h"

#include <QKeyEvent>
#include <QScreen>
#include <QtGlobal>

#include "app/desktop/form_widgets.h"

namespace app::desktop {

namespace forms = platform::forms;

FormDialog::FormDialog(forms::UserForm& form, QWidget* parent)
    : QDialog(parent), form_(&form), actions_(form) {
  setObjectName(QString::fromStdString(form.Name()));
  setWindowModality(Qt::ApplicationModal);
  const QScreen* shown_on = parent != nullptr ? parent->screen() : screen();
  px_per_point_ = (shown_on != nullptr ? shown_on->logicalDotsPerInch() : 96.0) / 72.0;
  // The form's font once for the dialog; every widget inherits it.
  setFont(FormFont(form.GetFont()));
  for (const auto& child : form.Children()) Build(*child, nullptr);
  Sync(true);
}

FormDialog::~FormDialog() {
  // QDialog's destructor would hide the window after the views are gone, and the focus
  // leaving a text box would call into its destroyed view: hidden here, while the views are
  // alive and, acting, do nothing with it.
  acting_ = true;
  hide();
}

void FormDialog::Build(forms::Control& control, ControlView* parent) {
  auto view = MakeControlView(control, parent, *this);
  if (view == nullptr) return;
  ControlView* placed = view.get();
  views_.push_back(std::move(view));
  for (const auto& child : control.Children()) Build(*child, placed);
}

int FormDialog::Px(double points) const { return qRound(points * px_per_point_); }

void FormDialog::RunSession() {
  in_session_ = true;
  Sync();  // drawn whole when built; only what changed since (a hook's actions)
  if (!SessionOver()) {
    show();
    raise();
    activateWindow();
    // An event loop of its own, not QDialog::exec: the dialog hides while a handler shows one
    // of the host's dialogs in its place, and hiding must not end the session.
    loop_.exec(QEventLoop::DialogExec);
  }
  in_session_ = false;
  hide();
}

void FormDialog::Act(const std::function<void(forms::UserActions&)>& action,
                     const forms::Control* target) {
  if (Quiet()) return;
  acting_ = true;
  try {
    action(actions_);
  } catch (const forms::UserActionError&) {
    // The widget offered what the model refuses (it is drawn back from the model below).
  } catch (const std::exception& error) {
    qWarning("%s: %s", qPrintable(objectName()), error.what());
  }
  acting_ = false;
  Sync();
  // The widget acted on may show a value of its own making (a radio button unticked by its
  // click, a refused tick): it is drawn from the model whatever the revision says.
  if (target != nullptr) {
    for (const auto& view : views_) {
      if (&view->Model() == target) view->Sync(true);
    }
  }
  EndSessionIfOver();
}

void FormDialog::Sync(bool force) {
  if (syncing_) return;
  syncing_ = true;
  if (force || drawn_ != form_->Revision()) {
    drawn_ = form_->Revision();
    setWindowTitle(QString::fromStdString(form_->Caption()));
    setFixedSize(Px(form_->Width()), Px(form_->Height()));
  }
  for (const auto& view : views_) view->Sync(force);
  forms::Control* active = form_->ActiveControl();
  if (active != focused_) {
    focused_ = active;
    for (const auto& view : views_) {
      if (&view->Model() == active && view->Widget()->isVisibleTo(this)) {
        view->Widget()->setFocus(Qt::OtherFocusReason);
      }
    }
  }
  // The form hidden by a handler (around one of the host's dialogs) hides the window.
  if (in_session_ && form_->Visible() != isVisible()) setVisible(form_->Visible());
  syncing_ = false;
}

void FormDialog::EndSessionIfOver() {
  if (in_session_ && SessionOver()) loop_.quit();
}

QWidget* FormDialog::WidgetOf(std::string_view name) const {
  for (const auto& view : views_) {
    if (view->Model().Name() == name) return view->Widget();
  }
  return nullptr;
}

void FormDialog::reject() {
  Act([](forms::UserActions& a) { a.Close(); }, nullptr);
  // Closed while no session runs (the dialog was shown some other way): just hide.
  if (!in_session_) QDialog::reject();
}

void FormDialog::keyPressEvent(QKeyEvent* event) {
  // The host's forms do not close on Escape (they have no cancel button).
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace app::desktop
