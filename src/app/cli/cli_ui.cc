// The command line's user interface.
#include "app/cli/cli_ui.h"

#include <iostream>

#include "lumora/config/config_layout.h"
#include "platform/excel/reference.h"

namespace app::cli {
namespace {

namespace msgbox = platform::excel::msgbox;
namespace config = lumora::config;

// A plain substring test. If the wording of a matched prompt changes, SettingOf returns an empty
// string and the message names no setting.
bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// The setting an output message of the refresh engine concerns, named with its cell.
std::string SettingOf(const Where& place, const std::string& prompt) {
  // Table 0 means no table is being refreshed, so there is no _Config_ row whose cell could be
  // named.
  if (place.table == 0) return "";
  // Inside a query, only a prompt that matches the configuration text points at the QueryOptions
  // cell; every other prompt is charged to the Query cell.
  if (place.query != 0) {
    const int column = Contains(prompt, "хранит конфигурацию")
                           ? config::QueryColumn(place.query, config::BlockCell::QueryOptions)
                           : config::QueryColumn(place.query, config::BlockCell::Query);
    // The label is derived from the column picked above, so it always agrees with the cell that is
    // named.
    const char* name = column == config::QueryColumn(place.query, config::BlockCell::Query)
                           ? "Query"
                           : "QueryOptions";
    return std::string(name) + " (" + ConfigCell(place.table, column) + ")";
  }
  // Table-level prompts map to fixed columns of the table's _Config_ row; a prompt that matches
  // none of them names no setting.
  if (Contains(prompt, "Адрес для вывода") || Contains(prompt, "Имя <") ||
      Contains(prompt, "хранит конфигурацию")) {
    return "Address (" + ConfigCell(place.table, config::kAddressColumn) + ")";
  }
  if (Contains(prompt, "Смещения интерактивного вывода")) {
    // The two shifts are named as one range: the start cell comes from ConfigCell, and the end
    // column's letters are joined to the same table row.
    return "TableOutputHShift, TableOutputVShift (" +
           ConfigCell(place.table, config::kTableOutputHShiftColumn) + ":" +
           platform::excel::ColumnLetters(config::kTableOutputVShiftColumn) +
           std::to_string(config::TableRow(place.table)) + ")";
  }
  return "";
}

}  // namespace

std::string ConfigCell(int table, int column) {
  return std::string(config::kConfigSheetName) + "!" + platform::excel::ColumnLetters(column) +
         std::to_string(config::TableRow(table));
}

int CliUi::MsgBox(const std::string& prompt, int style, const std::string& title) {
  const std::string text = "[" + title + "] " + prompt;
  // Bits 0x70 select the icon. Only the critical icon counts as an error, raising both this
  // object's count and, through Console::Error, the console's.
  if ((style & 0x70) == msgbox::kCritical) {
    ++errors_;
    // This is a copy, so the setting is added to this message only and place_ keeps what SetPlace
    // stored.
    Where where = place_;
    where.setting = SettingOf(place_, prompt);
    Console::Get().Error(text, where);
  } else {
    Console::Get().Note(text);
  }
  // Confirmations are answered yes: the command line only runs what the user asked for.
  return (style & 0x0F) == msgbox::kYesNo ? msgbox::kYes : msgbox::kOk;
}

// No dialog can open, so every request reports that none was shown.
bool CliUi::ShowDialog(int /*dialog*/) { return false; }

// A modal form is reported as a console error. It does not raise errors_, which counts only
// critical message boxes.
void CliUi::ShowModal(platform::excel::ModalForm& form) {
  Console::Get().Error("the form " + form.FormName() +
                       " needs the desktop workbench; the command line cannot show it");
}

}  // namespace app::cli
