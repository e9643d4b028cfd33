// FormLumora's table list: preparing _Config_, loading the list and a table, and adding,
// copying, deleting, renaming and reordering tables.
#include <set>

#include "lumora/config/config_layout.h"
#include "lumora/config/config_sheet.h"
#include "lumora/config/query_settings.h"
#include "lumora/config/table_settings.h"
#include "lumora/config/workbook_names.h"
#include "lumora/data/ado.h"
#include "lumora/data/platform_error.h"
#include "lumora/editor/form_lumora.h"
#include "lumora/output/sheet_helpers.h"
#include "lumora/query/current_query.h"
#include "platform/excel/conversions.h"
#include "platform/excel/host_error.h"
#include "platform/excel/unicode.h"
#include "platform/excel/workbook.h"

namespace lumora::editor {

namespace excel = platform::excel;
namespace forms = platform::forms;
using excel::Variant;

namespace {

// The last column a table row uses: the end of query 16's block.
constexpr int kLastTableColumn = config::QueryLastColumn(config::kQueryCount);

// A cell's value shown in a check box: what does not read as a Boolean shows unticked.
bool FlagOf(const Variant& value) {
  try {
    return excel::ToBoolean(value);
  } catch (const excel::HostError&) {
    return false;
  }
}

// With select_first false the box starts with no item selected.
void FillList(forms::ComboBox& box, std::initializer_list<const char*> items, bool select_first) {
  box.Clear();
  for (const char* item : items) box.AddItem(item);
  if (select_first) box.SetListIndex(0);
}

}  // namespace

void FormLumora::FillFixedLists() {
  FillList(form_.Get<forms::ComboBox>("ComboBoxCriteriaOperator"),
           {"=", "<>", ">", ">=", "<", "<=", "LIKE", "IN"}, true);
  FillList(form_.Get<forms::ComboBox>("ComboBoxJoinOperator"), {"=", "<>", ">", ">=", "<", "<="},
           true);
  FillList(form_.Get<forms::ComboBox>("ComboBoxCriteriaANDOR"), {"И", "ИЛИ"}, true);
  FillList(form_.Get<forms::ComboBox>("ComboBoxSortMode"), {"Возрастание", "Убывание"}, false);
  FillList(form_.Get<forms::ComboBox>("ComboBoxGroupFunc"),
           {"Сумма", "Количество", "Среднее", "Максимальное", "Минимальное", "Первое", "Последнее"},
           false);
  auto& style = form_.Get<forms::ComboBox>("ComboBoxTableStyle");
  style.Clear();
  style.AddItem("");
  // The style combo offers an empty entry first, then the numbers 1 to 18 as text.
  for (int n = 1; n <= 18; ++n) style.AddItem(std::to_string(n));
}

void FormLumora::InitConfig() {
  // A missing config sheet is created and hidden, then the form's sheet is made active again.
  if (!config::SheetExists(app_, config::kConfigSheetName)) {
    output::CreateSheet(app_, config::kConfigSheetName);
    output::HideSheet(app_, config::kConfigSheetName);
    ActivateFormSheet();  // creating the sheet made it the active one
  }
  FillFixedLists();
  // Every load starts on query 1.
  state_.SetCurrentQuery(1);
  // The tabs go with the old selection, so the next rebuild selects query 1's tab.
  query_tabs_.ClearTabs();
  LoadConnections();
  try {
    data::UseConnection(app_, "", false, true);
  } catch (...) {
    // An unreadable workbook file shows up when a query runs; the form opens all the same.
    last_ignored_failure_ = data::PlatformErrorMessage();
  }
  // Pages(1) of the config pages is hidden on every start.
  config_pages_.Pages(1).SetVisible(false);
  excel::Worksheet& sheet = config::ConfigSheet(app_);
  // The two menu settings are written through WriteSetting with table 0 only when row 1 has no
  // value. Refresh-all defaults to false and the config command to true; the boxes are then read
  // back from row 1.
  if (sheet.Cells(1, config::kMenuRefreshAllColumn).Value().IsEmpty()) {
    config::WriteSetting(app_, Variant(0), config::kMenuRefreshAllColumn, Variant(false));
  }
  form_.Get<forms::CheckBox>("CheckBoxMenuRefreshAll")
      .SetValue(FlagOf(sheet.Cells(1, config::kMenuRefreshAllColumn).Value()));
  if (sheet.Cells(1, config::kMenuConfigColumn).Value().IsEmpty()) {
    config::WriteSetting(app_, Variant(0), config::kMenuConfigColumn, Variant(true));
  }
  form_.Get<forms::CheckBox>("CheckBoxMenuConfig")
      .SetValue(FlagOf(sheet.Cells(1, config::kMenuConfigColumn).Value()));
  // The source box and the hidden-name and hidden-sheet lists are loaded after the sheet and menu
  // settings are in place.
  LoadSourceBox();
  LoadHiddenNames();
  LoadHiddenSheets();
}

// Fills the list from the name column of table rows 1 to TableCount. The four table buttons are
// enabled only when at least one table exists.
void FormLumora::SetRegionTables() {
  int16_t count = config::TableCount(app_);
  tables_.Clear();
  excel::Worksheet& sheet = config::ConfigSheet(app_);
  for (int t = 1; t <= count; ++t) {
    tables_.AddItem(
        excel::ToText(sheet.Cells(config::TableRow(t), config::kTableNameColumn).Value()));
  }
  const bool any = count > 0;
  for (const char* name : {"CommandButtonDelTable", "CommandButtonTableCopy",
                           "CommandButtonTableRefresh", "CommandButtonTableRefreshAll"}) {
    form_.Find(name)->SetEnabled(any);
  }
  // With tables, the first item is selected and focused. Without any, the query tabs are hidden
  // and the main pages disabled.
  if (any) {
    tables_.SetListIndex(0);
    tables_.SetSelected(0, true);
    tables_.SetFocus();
  } else {
    query_tabs_.SetVisible(false);
    main_pages_.SetEnabled(false);
  }
}

void FormLumora::ListBoxTables_Change() {
  int index = tables_.ListIndex();
  // Only an item that is actually selected loads a table; any other state disables both page sets.
  if (tables_.ListCount() > 0 && index >= 0 && tables_.Selected(index)) {
    LoadTable();
  } else {
    main_pages_.SetEnabled(false);
    config_pages_.SetEnabled(false);
  }
}

// SetRegionSettings sets the current table, so every later step reads that table's settings.
void FormLumora::LoadTable() {
  table_name_.SetEnabled(true);
  table_name_.SetText(tables_.List(tables_.ListIndex(), 0));
  SetRegionSettings();
  try {
    ShowTableOutput();
  } catch (const excel::HostError&) {
    // Showing the output is a courtesy; a name or sheet that is gone changes nothing.
  }
  ReloadQueryPages();
  if (auto sql = query::BuildCurrentQuery(app_, state_)) query_text_.SetText(*sql);
  RebuildQueryTabs();
  main_pages_.SetEnabled(true);
  config_pages_.SetEnabled(true);
  // Mode 2 is the fallback. Any value other than 0 or 1 selects the third option button.
  int mode = 2;
  try {
    mode = excel::ToInt16(
        config::ReadSetting(app_, Variant(state_.CurrentTable()), config::kTableModeOutputColumn));
  } catch (const excel::HostError&) {
    // A mode that is no number selects the third button, as any other value does.
  }
  SetOutputModeControls(mode);
  const int active_column =
      config::QueryColumn(state_.CurrentQuery(), config::BlockCell::QueryActive);
  // A query with no active value in the table's row is marked active.
  if (config::ReadSetting(app_, Variant(state_.CurrentTable()), active_column).IsEmpty()) {
    config::WriteSetting(app_, Variant(state_.CurrentTable()), active_column, Variant(true));
  }
}

void FormLumora::SetOutputModeControls(int mode) {
  // Mode 0 enables only the address box, mode 1 only the two shift boxes, and any other value
  // neither.
  forms::OptionButton& chosen = mode == 0 ? mode1_ : mode == 1 ? mode2_ : mode3_;
  chosen.SetValue(true);
  address_.SetEnabled(mode == 0);
  hshift_.SetEnabled(mode == 1);
  vshift_.SetEnabled(mode == 1);
}

void FormLumora::SetRegionSettings() {
  // Table numbers start at 1: list index 0 gives row 2, and row 2 gives table 1.
  const int row = tables_.ListIndex() + 2;
  state_.SetCurrentTable(static_cast<int16_t>(row - 1));
  const Variant table(state_.CurrentTable());
  auto text = [&](int column) { return excel::ToText(config::ReadSetting(app_, table, column)); };
  auto flag = [&](int column) { return FlagOf(config::ReadSetting(app_, table, column)); };
  address_.SetText(text(config::kAddressColumn));
  order_.SetText(text(config::kOrderColumn));
  form_.Get<forms::CheckBox>("CheckBoxHeader").SetValue(flag(config::kHeaderColumn));
  form_.Get<forms::CheckBox>("CheckBoxTableAutoFilter")
      .SetValue(flag(config::kTableAutoFilterColumn));
  form_.Get<forms::CheckBox>("CheckBoxTableBorder").SetValue(flag(config::kTableBorderColumn));
  form_.Get<forms::ComboBox>("ComboBoxTableStyle").SetText(text(config::kTableStyleColumn));
  form_.Get<forms::CheckBox>("CheckBoxTableInterface")
      .SetValue(flag(config::kTableInterfaceColumn));
  form_.Get<forms::TextBox>("TextBoxTableCaption").SetText(text(config::kTableCaptionColumn));
  hshift_.SetText(text(config::kTableOutputHShiftColumn));
  vshift_.SetText(text(config::kTableOutputVShiftColumn));
  // Defaults are written only into empty cells. The boxes above were filled before this, from the
  // cells as they were.
  const struct {
    int column;
    Variant value;
  } defaults[] = {{config::kTableModeOutputColumn, Variant(false)},
                  {config::kTableOutputHShiftColumn, Variant(1)},
                  {config::kTableOutputVShiftColumn, Variant(0)}};
  for (const auto& d : defaults) {
    if (config::ReadSetting(app_, table, d.column).IsEmpty()) {
      config::WriteSetting(app_, table, d.column, d.value);
    }
  }
  // The query-level controls are set from the newly chosen table's current query.
  SetQueryLevelControls();
}

// Mode 0 shows the address's name or sheet. Any other mode, or one that is no number, selects the
// active cell instead.
void FormLumora::ShowTableOutput() {
  Variant mode =
      config::ReadSetting(app_, Variant(state_.CurrentTable()), config::kTableModeOutputColumn);
  bool named_range_mode = false;
  try {
    named_range_mode = excel::ToInt16(mode) == 0;
  } catch (const excel::HostError&) {
  }
  if (!named_range_mode) {
    if (auto cell = app_.ActiveCell()) cell->Select();
    return;
  }
  ShowWorkbookObject(address_.Text());
}

// Returns the first of Лум1 to Лум1000 not taken by any table, ignoring case, or an empty string
// when all 1000 are taken. For example, with ЛУМ1 and лум2 taken, it returns Лум3.
std::string FormLumora::NewTableName() {
  // One pass over the table names instead of one per candidate.
  std::set<std::string> taken;
  excel::Worksheet& sheet = config::ConfigSheet(app_);
  for (int t = 1, count = config::TableCount(app_); t <= count; ++t) {
    taken.insert(excel::UpperCase(
        excel::ToText(sheet.Cells(config::TableRow(t), config::kTableNameColumn).Value())));
  }
  for (int n = 1; n <= 1000; ++n) {
    std::string candidate = "Лум" + std::to_string(n);
    if (taken.count(excel::UpperCase(candidate)) == 0) return candidate;
  }
  return "";
}

void FormLumora::CommandButtonAddTable_Click() {
  std::string name = NewTableName();
  table_name_.SetText(name);
  if (name.empty() || config::TableNameTaken(app_, name, false)) return;
  const int count = config::TableCount(app_);
  // The new table takes row count + 1, and its order value count + 1.
  const Variant table(count + 1);
  config::WriteSetting(app_, table, config::kTableNameColumn, Variant(name));
  config::WriteSetting(app_, table, config::kHeaderColumn, Variant(true));
  config::WriteSetting(app_, table, config::kTableAutoFilterColumn, Variant(false));
  config::WriteSetting(app_, table, config::kOrderColumn, Variant(count + 1));
  config::WriteSetting(app_, table,
                       config::QueryColumn(state_.CurrentQuery(), config::BlockCell::ManualQuery),
                       Variant(false));
  // The address name is the table name with its spaces removed.
  std::string address_name;
  for (char c : name) {
    if (c != ' ') address_name += c;
  }
  // An existing multi-row name becomes the address. Otherwise, when NameSelection succeeds for the
  // name, it becomes the address and an empty first cell gets the heading Поле1.
  if (config::IsMultiRowName(app_, address_name)) {
    config::WriteSetting(app_, table, config::kAddressColumn, Variant(address_name));
  } else if (config::NameSelection(app_, address_name)) {
    config::WriteSetting(app_, table, config::kAddressColumn, Variant(address_name));
    excel::Range first = app_.GetRange(address_name).Cells(1, 1);
    if (first.Value().IsEmpty()) first.SetValue(Variant("Поле1"));
  }
  query_tabs_.SetVisible(true);
  main_pages_.SetEnabled(true);
  ShowAddedTable();
}

void FormLumora::ShowAddedTable() {
  // Sorted before the list is loaded, the list shows every table at its row, so selecting
  // an item edits the table it names (loaded first, the list would show the old order over
  // the sorted rows).
  tables_.Clear();
  SortTables();
  SetRegionTables();
  LoadSourceBox();
  // Opens the first config page and selects the last item. The added table stands there when its
  // order value is the highest.
  config_pages_.SetValue(0);
  int last = tables_.ListCount() - 1;
  tables_.SetListIndex(last);
  tables_.SelectOnly(last);
  tables_.SetFocus();
}

void FormLumora::CommandButtonTableCopy_Click() {
  if (!HasTable()) return;
  std::string name = NewTableName();
  // With all default names taken the copy would bear an empty name and end the table list
  // at its row, a table nobody can reach; nothing is copied then.
  if (name.empty()) return;
  const int count = config::TableCount(app_);
  excel::Worksheet& sheet = config::ConfigSheet(app_);
  const int from_row = config::TableRow(state_.CurrentTable());
  const int to_row = config::TableRow(count + 1);
  // The whole row is copied, columns 1 to kLastTableColumn, into the row after the last table. All
  // the settings and query blocks of the copy equal the source's.
  sheet.GetRange(excel::Area{from_row, 1, from_row, kLastTableColumn}).Copy(sheet.Cells(to_row, 1));
  const Variant table(count + 1);
  config::WriteSetting(app_, table, config::kTableNameColumn, Variant(name));
  // The address is replaced only when a name of the new table's name exists or can be selected;
  // otherwise the copy keeps the source's address.
  if (config::IsMultiRowName(app_, name) || config::NameSelection(app_, name)) {
    config::WriteSetting(app_, table, config::kAddressColumn, Variant(name));
  }
  ShowAddedTable();
}

void FormLumora::CommandButtonDelTable_Click() {
  int index = tables_.ListIndex();
  if (tables_.ListCount() == 0 || index < 0 || !tables_.Selected(index)) return;
  // The list index plus 1 is the table number, matching the row order.
  const int table = index + 1;
  excel::Workbook* book = app_.ActiveWorkbook();
  std::string address =
      excel::ToText(config::ReadSetting(app_, Variant(table), config::kAddressColumn));
  if (!address.empty()) {
    // The workbook name that holds the table's address is removed along with the table.
    if (excel::Name* name = book->GetNames().Find(address)) name->Delete();
  }
  excel::Worksheet& sheet = config::ConfigSheet(app_);
  // Deleting the row moves every later table up one row and one number.
  sheet.Rows(config::TableRow(table)).Delete();
  SetRegionTables();
  LoadSourceBox();
  table_name_.SetText("");
  table_name_.SetEnabled(false);
  main_pages_.SetEnabled(false);
  config_pages_.SetEnabled(false);
  if (tables_.ListCount() == 0) query_tabs_.SetVisible(false);
}

void FormLumora::ComboBoxNewTable_AfterUpdate() {
  if (!HasTable()) return;
  std::string name = table_name_.Text();
  // An emptied name box falls back to a new default name.
  if (name.empty()) name = NewTableName();
  if (name.empty()) {
    // Every default name is taken: an empty name would end the table list at this row and
    // lose the tables below it, so the table keeps its name.
    table_name_.SetText(config::TableNameAt(app_, state_.CurrentTable()));
    return;
  }
  config::WriteSetting(app_, Variant(state_.CurrentTable()), config::kTableNameColumn,
                       Variant(name));
  SetRegionTables();
}

void FormLumora::TextBoxOrder_AfterUpdate() {
  if (!HasTable()) return;
  config::WriteSetting(app_, Variant(state_.CurrentTable()), config::kOrderColumn,
                       NumberOrText(order_.Text()));
  // A changed order re-sorts the rows and reloads the list, so list items match the rows again.
  SortTables();
  SetRegionTables();
}

void FormLumora::SortTables() {
  // The form's workbook is activated first, so the config sheet sorted is that book's.
  if (excel::Workbook* book = app_.GetWorkbooks().Find(state_.FormBookName())) book->Activate();
  const int count = config::TableCount(app_);
  if (count > 1) {
    excel::Worksheet& sheet = config::ConfigSheet(app_);
    // The sort covers at least every table column, and all used columns when more are used, so
    // values to the right of the blocks move with their rows.
    const int last_column = std::max(kLastTableColumn, sheet.UsedRange().GetArea().last_column);
    sheet.GetRange(excel::Area{config::kFirstTableRow, 1, config::TableRow(count), last_column})
        .Sort(config::kOrderColumn);
  }
  // Settings are reloaded for the selected index, which may now name a different table after the
  // sort.
  if (tables_.ListIndex() >= 0) SetRegionSettings();
  ActivateFormSheet();
}

}  // namespace lumora::editor
