// FormLumora's connections page: the list of external connections (C1 of _Config_), its
// editing through the connection builder, and the query-source box that offers them.
#include "lumora/config/config_layout.h"
#include "lumora/config/config_sheet.h"
#include "lumora/config/separated_list.h"
#include "lumora/config/table_settings.h"
#include "lumora/editor/form_lumora.h"
#include "platform/excel/conversions.h"

namespace lumora::editor {

namespace excel = platform::excel;
using excel::Variant;

namespace {

// The query source that stands for the workbook itself.
constexpr const char* kThisWorkbook = "Эта книга";

// The list is one text of "name^connection string" entries joined by ",", kept in the settings row
// of table 0.
std::string ConnectionListText(excel::Application& app) {
  return excel::ToText(
      config::ConfigSheet(app).Cells(config::TableRow(0), config::kConnectionsColumn).Value());
}

}  // namespace

void FormLumora::LoadConnections() {
  connections_.Clear();
  std::string list = ConnectionListText(app_);
  if (!list.empty()) {
    // "A^x,B^y" gives the rows (A, x) and (B, y). An empty text gives no rows, and the edit boxes
    // are cleared either way.
    for (const std::string& entry : config::SplitFields(list, ",")) {
      connections_.AddItem(config::ListField(1, entry, "^"));
      connections_.SetList(connections_.ListCount() - 1, 1, config::ListField(2, entry, "^"));
    }
  }
  con_name_.SetText("");
  con_str_.SetText("");
}

void FormLumora::SaveConnections() {
  std::string list;
  // Rebuilds the whole text from the list rows, the reverse of LoadConnections. An empty list
  // stores the empty text.
  for (int row = 0; row < connections_.ListCount(); ++row) {
    if (row > 0) list += ",";
    list += connections_.List(row, 0) + "^" + connections_.List(row, 1);
  }
  config::WriteSetting(app_, Variant(0), config::kConnectionsColumn, Variant(list));
}

bool FormLumora::Has_Con(std::string_view name) {
  std::string list = ConnectionListText(app_);
  if (list.empty()) return false;
  for (const std::string& entry : config::SplitFields(list, ",")) {
    // The comparison is exact and case-sensitive, and it reads the stored text rather than the
    // list.
    if (config::ListField(1, entry, "^") == name) return true;
  }
  return false;
}

std::string FormLumora::NewConnectionName() {
  // Returns the first free "ИсточникN" counting from 1: with Источник1 and Источник2 taken, it
  // returns Источник3. When all 1000 are taken it returns "".
  for (int n = 1; n <= 1000; ++n) {
    std::string candidate = "Источник" + std::to_string(n);
    if (!Has_Con(candidate)) return candidate;
  }
  return "";
}

void FormLumora::LoadSourceBox() {
  // The state's source guard is on while the box is cleared and refilled, and off again
  // afterwards.
  state_.SetSourceGuard(true);
  query_source_.Clear();
  // The workbook itself is always the first choice, followed by each connection name in list
  // order.
  query_source_.AddItem(kThisWorkbook);
  for (int row = 0; row < connections_.ListCount(); ++row) {
    query_source_.AddItem(connections_.List(row, 0));
  }
  state_.SetSourceGuard(false);
}

void FormLumora::ListBoxConnections_Click() {
  int row = connections_.ListIndex();
  if (row < 0) return;
  con_name_.SetText(connections_.List(row, 0));
  con_str_.SetText(connections_.List(row, 1));
}

void FormLumora::TextBoxConName_AfterUpdate() {
  int row = connections_.ListIndex();
  if (row >= 0) connections_.SetList(row, 0, con_name_.Text());
  SaveConnections();
  // A renamed connection must appear under its new name among the query sources, so the box is
  // refilled.
  LoadSourceBox();
}

void FormLumora::TextBoxConStr_AfterUpdate() {
  int row = connections_.ListIndex();
  if (row >= 0) connections_.SetList(row, 1, con_str_.Text());
  // Only the connection string changed, so the source box keeps its names.
  SaveConnections();
}

void FormLumora::CommandButtonConAdd_Click() {
  std::optional<std::string> composed = app_.Ui().PromptConnection(std::nullopt);
  // A cancelled builder adds nothing. Otherwise the new row gets a generated name and the composed
  // string, and both are shown and stored.
  if (!composed) return;
  std::string name = NewConnectionName();
  connections_.AddItem(name);
  connections_.SetList(connections_.ListCount() - 1, 1, *composed);
  con_name_.SetText(name);
  con_str_.SetText(*composed);
  SaveConnections();
  LoadSourceBox();
}

void FormLumora::CommandButtonConEdit_Click() {
  int row = connections_.ListIndex();
  if (row < 0) return;
  std::optional<std::string> edited = app_.Ui().PromptConnection(connections_.List(row, 1));
  if (!edited) return;
  // Only the string is replaced. The name, and with it the source box, stays as it was.
  connections_.SetList(row, 1, *edited);
  SaveConnections();
}

void FormLumora::CommandButtonConDel_Click() {
  int row = connections_.ListIndex();
  if (connections_.ListCount() == 0 || row < 0) return;
  connections_.RemoveItem(row);
  con_name_.SetText("");
  con_str_.SetText("");
  SaveConnections();
  LoadSourceBox();
}

}  // namespace lumora::editor
