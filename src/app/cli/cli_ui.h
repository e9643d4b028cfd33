// CliUi: the command line's user interface: messages to stderr with their title, a count
// of the errors shown, and no windows.
#pragma once

#include <string>

#include "platform/excel/ui_services.h"

namespace app::cli {

class CliUi : public platform::excel::UiServices {
 public:
  int MsgBox(const std::string& prompt, int style, const std::string& title) override;
  bool ShowDialog(int dialog) override;
  void ShowModal(platform::excel::ModalForm& form) override;

  // Number of messages shown with the critical icon.
  int Errors() const { return errors_; }

 private:
  int errors_ = 0;
};

}  // namespace app::cli
