// CliUi: the command line's user interface: the add-in's messages go to the console with
// their title and where they happened (table, query, setting), and no window opens.
#pragma once

#include <string>

#include "app/cli/console.h"
#include "platform/excel/ui_services.h"

namespace app::cli {

class CliUi : public platform::excel::UiServices {
 public:
  // Critical messages are errors; the others are notes (hidden by --quiet).
  int MsgBox(const std::string& prompt, int style, const std::string& title) override;
  bool ShowDialog(int dialog) override;
  void ShowModal(platform::excel::ModalForm& form) override;

  // Where the next messages belong: the table (and query) being refreshed, with the row of
  // the table on _Config_ so the setting a message concerns can be named with its cell.
  void SetPlace(const Where& where) { place_ = where; }
  const Where& Place() const { return place_; }

  // Number of messages shown with the critical icon.
  int Errors() const { return errors_; }

 private:
  Where place_;
  int errors_ = 0;
};

// The cell of a table setting or of a query cell on _Config_, as "_Config_!BC3".
std::string ConfigCell(int table, int column);

}  // namespace app::cli
