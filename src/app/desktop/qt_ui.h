// QtUi: the workbench's user-interface services: message boxes as real dialogs with the
// host's icons, buttons and answers, and the host's built-in dialogs (Define Name).
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "platform/excel/application.h"
#include "platform/excel/ui_services.h"

namespace app::desktop {

class QtUi : public platform::excel::UiServices {
 public:
  // Dialogs are shown over `window` (may be nullptr) and work on `app`'s active workbook.
  QtUi(platform::excel::Application& app, QWidget* window);

  // Message box style (buttons | icon) -> a modal QMessageBox; returns the host's answer
  // (msgbox::kOk, kCancel, kYes, kNo...). Closing the box answers Cancel, or OK when OK is
  // its only button.
  int MsgBox(const std::string& prompt, int style, const std::string& title) override;
  // Dialog 61 (Define Name) over the active workbook; any other number shows a message and
  // counts as cancelled. Returns true when the user confirmed with OK.
  bool ShowDialog(int dialog) override;
  // The Define Name dialog over `names`; true when closed with OK.
  bool ShowDefineNameDialog(platform::excel::Names& names) override;
  // The connection builder over the window: a new string, or `current` edited. Returns the
  // string composed, or nothing when the person cancels.
  std::optional<std::string> PromptConnection(const std::optional<std::string>& current) override;
  // A form of the forms library as a modal dialog (FormDialog) over the topmost window,
  // returning when the person has closed it; any other kind of form shows a notice.
  void ShowModal(platform::excel::ModalForm& form) override;

  // The window a new dialog goes over: the topmost form dialog that is shown (brought up to
  // its model first), else the workbench window.
  QWidget* TopWindow();

  // Called with every dialog just before it runs modally (scripts and tests drive it).
  void SetDialogHook(std::function<void(QWidget&)> hook) { hook_ = std::move(hook); }
  // The window dialogs and message boxes are shown over from now on.
  void SetWindow(QWidget* window) { window_ = window; }

 private:
  platform::excel::Application* app_;
  QWidget* window_;
  std::function<void(QWidget&)> hook_;
  std::vector<class FormDialog*> forms_;  // the open form dialogs, the topmost last
};

}  // namespace app::desktop
