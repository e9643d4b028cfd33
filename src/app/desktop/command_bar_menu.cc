// Drawing the command bars into the menu bar, and the host's own buttons.
#include "app/desktop/command_bar_menu.h"

#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace app::desktop {
namespace excel = platform::excel;

// Registers with the bars so that each change to them schedules a redraw. The bars and the menu
// bar are held by pointer only.
CommandBarMenu::CommandBarMenu(excel::CommandBars& bars, QMenuBar& menu_bar, QObject* parent)
    : QObject(parent), bars_(&bars), menu_bar_(&menu_bar) {
  bars_->AddObserver(this);
}

CommandBarMenu::~CommandBarMenu() {
  // Unregisters and takes back the click sinks given to the host's own buttons, so the model
  // cannot call back into a destroyed object; pop-ups never got a sink and are skipped.
  bars_->RemoveObserver(this);
  for (const auto& control : host_controls_) {
    if (control->Type() == excel::control_type::kButton) control->RemoveClickSink(this);
  }
}

std::shared_ptr<excel::CommandBarControl> CommandBarMenu::AddHostPopup(
    const std::string& caption, excel::CommandBarControl* parent) {
  // Without a parent the pop-up goes to the end of the worksheet menu bar. A failing lookup of
  // that bar is not caught here (unlike in Redraw), so it reaches the caller.
  excel::CommandBarControls& controls =
      parent != nullptr ? parent->Controls() : bars_->Item(kWorksheetMenuBar).Controls();
  auto popup = controls.Add(excel::control_type::kPopup, false);
  popup->SetCaption(caption);
  // Holding a shared owner keeps each host control alive, and gives the destructor the list of
  // buttons whose sinks it must remove.
  host_controls_.push_back(popup);
  return popup;
}

void CommandBarMenu::AddHostButton(excel::CommandBarControl& popup, const std::string& caption,
                                   std::function<void()> command, QKeySequence shortcut,
                                   bool begin_group) {
  auto button = popup.Controls().Add(excel::control_type::kButton, false);
  button->SetCaption(caption);
  button->SetBeginGroup(begin_group);
  // Clicks on this button come back through Click, which finds `command` in commands_ by the
  // control's address.
  button->AddClickSink(this);
  commands_[button.get()] = std::move(command);
  if (!shortcut.isEmpty()) shortcuts_[button.get()] = shortcut;
  host_controls_.push_back(button);
}

void CommandBarMenu::CommandBarsChanged() {
  // A change may come from inside a click on an action of the current menu: redraw after it.
  if (redraw_pending_) return;
  redraw_pending_ = true;
  // Several changes before the event loop runs give one Redraw. Redraw clears the menu bar, which
  // deletes the action whose triggered handler may still be running, so the redraw must wait until
  // after it.
  QTimer::singleShot(0, this, &CommandBarMenu::Redraw);
}

void CommandBarMenu::Click(excel::CommandBarControl& control, bool&) {
  // Buttons added by other code are not in commands_ and are ignored here; the cancel flag is left
  // as it came.
  auto found = commands_.find(&control);
  if (found != commands_.end()) found->second();
}

void CommandBarMenu::Redraw() {
  redraw_pending_ = false;
  // The whole menu is rebuilt: clear drops every menu and action of the last draw, so no pointer
  // to them survives a redraw.
  menu_bar_->clear();
  excel::CommandBar* bar = nullptr;
  try {
    bar = &bars_->Item(kWorksheetMenuBar);
  } catch (const std::exception&) {
    return;  // no menu bar: the window goes on without a menu
  }
  for (const auto& control : bar->Controls().All()) {
    if (control->Deleted()) continue;
    // A top-level pop-up becomes a menu of its own; any other top-level control becomes an action
    // directly on the menu bar.
    if (control->Type() == excel::control_type::kPopup) {
      QMenu* menu = menu_bar_->addMenu(QString::fromStdString(control->Caption()));
      menu->setEnabled(control->Enabled());
      AddItems(*menu, control->Controls());
    } else {
      // A weak reference lets a control deleted before the next redraw be skipped instead of being
      // kept alive by the action.
      std::weak_ptr<excel::CommandBarControl> weak = control;
      QAction* action = menu_bar_->addAction(QString::fromStdString(control->Caption()));
      action->setEnabled(control->Enabled());
      connect(action, &QAction::triggered, this, [this, weak] {
        if (auto alive = weak.lock()) alive->UserClick();
        emit Clicked();
      });
    }
  }
}

void CommandBarMenu::AddItems(QMenu& menu, const excel::CommandBarControls& controls) {
  bool first = true;
  for (const auto& control : controls.All()) {
    if (control->Deleted()) continue;
    // A separator goes only between shown items. Example: A (deleted) then B with BeginGroup gives
    // no separator, since the deleted A never clears `first`.
    if (control->BeginGroup() && !first) menu.addSeparator();
    first = false;
    QString caption = QString::fromStdString(control->Caption());
    if (control->Type() == excel::control_type::kPopup) {
      QMenu* sub = menu.addMenu(caption);
      sub->setEnabled(control->Enabled());
      AddItems(*sub, control->Controls());
      continue;
    }
    QAction* action = menu.addAction(caption);
    // The caption, "&" included, doubles as the object name, so an action can be looked up by
    // name.
    action->setObjectName(caption);
    action->setEnabled(control->Enabled());
    // Only host buttons added with a non-empty shortcut have an entry here.
    if (auto shortcut = shortcuts_.find(control.get()); shortcut != shortcuts_.end()) {
      action->setShortcut(shortcut->second);
    }
    std::weak_ptr<excel::CommandBarControl> weak = control;
    connect(action, &QAction::triggered, this, [this, weak] {
      // A deleted control does nothing; its click may delete controls in turn.
      if (auto alive = weak.lock()) alive->UserClick();
      emit Clicked();
    });
  }
}

QAction* FindMenuItem(QMenuBar& bar, const QString& menu, const QString& item) {
  for (QAction* action : bar.actions()) {
    // Menus are matched by exact text; if the first menu with that text lacks the item, later
    // menus with the same text are still searched.
    if (action->text() != menu || action->menu() == nullptr) continue;
    for (QAction* entry : action->menu()->actions()) {
      if (entry->text() == item) return entry;
    }
  }
  return nullptr;
}

}  // namespace app::desktop
