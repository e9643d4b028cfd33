// CliUi: the command line's user interface: the add-in's messages go to the console with
// their title and where they happened (table, query, setting), and no window opens.
#pragma once

#include <string>
#include <utility>
#include <vector>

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
  void SetPlace(const ErrorPlace& where) { place_ = where; }
  const ErrorPlace& Place() const { return place_; }
  // Why the table's destination name cannot be used ("the name Итоги refers to #REF!"),
  // added to the add-in's "Имя <...> не найдено", which says only that it was not found.
  void SetNameTrouble(std::string trouble) { name_trouble_ = std::move(trouble); }

  // While capturing, messages are kept (Captured) instead of shown and counted: a caller
  // that reports them in its own terms (lumora check).
  void SetCapture(bool capture) {
    capture_ = capture;
    captured_.clear();
  }
  const std::vector<std::string>& Captured() const { return captured_; }

  // Number of messages shown with the critical icon.
  int Errors() const { return errors_; }

 private:
  ErrorPlace place_;
  std::string name_trouble_;
  int errors_ = 0;
  bool capture_ = false;
  std::vector<std::string> captured_;
};

// The cell of a table setting or of a query cell on _Config_, as "_Config_!BC3".
std::string ConfigCell(int table, int column);

}  // namespace app::cli
