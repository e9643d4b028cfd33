// CommandBarMenu: draws the host's "Worksheet Menu Bar" of the object model into the window's
// menu bar and keeps it drawn: a pop-up becomes a menu, a button an action whose choice is the
// user's click on the control (raising its Click event). The host's own commands are buttons
// of that bar too, answered by functions the window gives.
#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/excel/command_bars.h"

class QAction;
class QMenu;
class QMenuBar;

namespace app::desktop {

class CommandBarMenu : public QObject,
                       public platform::excel::CommandBarsObserver,
                       public platform::excel::CommandBarButtonEvents {
  Q_OBJECT

 public:
  // Draws `bars`' "Worksheet Menu Bar" into `menu_bar`; both must outlive this object.
  CommandBarMenu(platform::excel::CommandBars& bars, QMenuBar& menu_bar, QObject* parent = nullptr);
  ~CommandBarMenu() override;

  // Adds a permanent pop-up of the host's own at the end of the bar (or inside `parent`).
  std::shared_ptr<platform::excel::CommandBarControl> AddHostPopup(
      const std::string& caption, platform::excel::CommandBarControl* parent = nullptr);
  // Adds a button of the host's own to `popup`; a click runs `command`.
  void AddHostButton(platform::excel::CommandBarControl& popup, const std::string& caption,
                     std::function<void()> command, QKeySequence shortcut = {},
                     bool begin_group = false);

  // Draws the bar again now (it is redrawn by itself shortly after any change).
  void Redraw();

  void CommandBarsChanged() override;
  void Click(platform::excel::CommandBarControl& control, bool& cancel_default) override;

 signals:
  // A control was clicked and its handlers have run: the object model may have changed.
  void Clicked();

 private:
  void AddItems(QMenu& menu, const platform::excel::CommandBarControls& controls);

  platform::excel::CommandBars* bars_;
  QMenuBar* menu_bar_;
  bool redraw_pending_ = false;
  std::map<const platform::excel::CommandBarControl*, std::function<void()>> commands_;
  std::map<const platform::excel::CommandBarControl*, QKeySequence> shortcuts_;
  std::vector<std::shared_ptr<platform::excel::CommandBarControl>> host_controls_;
};

// The item `item` of the menu bar's pop-up `menu` (captions as shown, with their "&");
// nullptr when there is none.
QAction* FindMenuItem(QMenuBar& bar, const QString& menu, const QString& item);

// The bar the host's menu is drawn from.
inline constexpr const char* kWorksheetMenuBar = "Worksheet Menu Bar";

}  // namespace app::desktop
