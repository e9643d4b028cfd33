// The command line's user interface.
#include "app/cli/cli_ui.h"

#include <iostream>

namespace app::cli {

namespace msgbox = platform::excel::msgbox;

int CliUi::MsgBox(const std::string& prompt, int style, const std::string& title) {
  if ((style & 0x70) == msgbox::kCritical) ++errors_;
  std::string text = prompt;
  for (char& c : text) {
    if (c == '\r') c = '\n';
  }
  std::cerr << "[" << title << "] " << text << "\n";
  // Confirmations are answered yes: the command line only runs what the user asked for.
  return (style & 0x0F) == msgbox::kYesNo ? msgbox::kYes : msgbox::kOk;
}

bool CliUi::ShowDialog(int /*dialog*/) { return false; }

void CliUi::ShowModal(platform::excel::ModalForm& form) {
  std::cerr << "[Lumora] the form " << form.FormName()
            << " needs the desktop workbench; the command line cannot show it\n";
}

}  // namespace app::cli
