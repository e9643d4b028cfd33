// FormLumora's three active-area lists (page "Обновление данных"): every visible workbook
// name but the table's own address, ticked where the table's setting lists it; every tick
// stores the ticked names joined by ";".
#include <unordered_set>

#include "lumora/config/config_layout.h"
#include "lumora/config/separated_list.h"
#include "lumora/config/table_settings.h"
#include "lumora/editor/form_lumora.h"
#include "platform/excel/conversions.h"
#include "platform/excel/unicode.h"
#include "platform/excel/workbook.h"

namespace lumora::editor {

namespace excel = platform::excel;
using excel::Variant;

// All three lists get the same offered names in the same order. Only the ticks differ, taken from
// each list's own settings column.
void FormLumora::LoadActiveAreaLists() {
  struct AreaList {
    platform::forms::ListBox* list;
    int column;
  };
  const AreaList lists[] = {{&active_ranges_, config::kTableActiveRangesColumn},
                            {&active_menu_, config::kTableActiveMenuColumn},
                            {&active_popup_, config::kTableActivePopupColumn}};
  // Clear, AddItem and SetSelected raise Change events. While this flag is on, StoreActiveAreaList
  // returns at once, so a half-filled list never overwrites the stored setting.
  loading_area_lists_ = true;
  // Resets the flag on every way out, including the early return below and exceptions.
  struct EndLoading {
    bool* flag;
    ~EndLoading() { *flag = false; }
  } end{&loading_area_lists_};
  // Cleared before the workbook and table checks, so the lists are empty when either is missing.
  for (const AreaList& a : lists) a.list->Clear();
  excel::Workbook* book = app_.ActiveWorkbook();
  if (book == nullptr || !HasTable()) return;
  const Variant table(state_.CurrentTable());
  // Upper-cased so the table's own name is left out regardless of case.
  const std::string own_address =
      excel::UpperCase(excel::ToText(config::ReadSetting(app_, table, config::kAddressColumn)));
  // Upper-cased once: a workbook may hold thousands of names.
  std::vector<std::string> offered;
  std::vector<std::string> offered_upper;
  excel::Names& names = book->GetNames();
  // Workbook names are indexed from 1. Hidden names are never offered.
  for (int i = 1; i <= names.Count(); ++i) {
    const excel::Name& name = names.Item(i);
    if (!name.Visible()) continue;
    std::string text = name.GetName();
    std::string upper = excel::UpperCase(text);
    if (upper == own_address) continue;
    offered.push_back(std::move(text));
    offered_upper.push_back(std::move(upper));
  }
  for (const AreaList& a : lists) {
    for (const std::string& text : offered) a.list->AddItem(text);
    std::string setting = excel::ToText(config::ReadSetting(app_, table, a.column));
    if (setting.empty()) continue;
    std::unordered_set<std::string> entries;
    for (const std::string& entry : config::SplitFields(setting, ";")) {
      entries.insert(excel::UpperCase(entry));
    }
    // The offered and offered_upper vectors share indices, so i is also the row of the name in the
    // list. For example, the setting "регион;Period" ticks the rows "Регион" and "PERIOD".
    for (size_t i = 0; i < offered_upper.size(); ++i) {
      if (entries.count(offered_upper[i]) > 0) a.list->SetSelected(static_cast<int>(i), true);
    }
  }
}

// Joins the ticked rows in list order, for example rows "A" and "C" give "A;C". No ticks stores
// the empty text.
void FormLumora::StoreActiveAreaList(platform::forms::ListBox& list, int column) {
  if (loading_area_lists_ || !HasTable()) return;
  std::string joined;
  for (int i = 0; i < list.ListCount(); ++i) {
    if (!list.Selected(i)) continue;
    if (!joined.empty()) joined += ";";
    joined += list.List(i, 0);
  }
  config::WriteSetting(app_, Variant(state_.CurrentTable()), column, Variant(joined));
}

// Each of the three Change handlers passes its list and the settings column that list was loaded
// from.
void FormLumora::ListBoxTableActiveRanges_Change() {
  StoreActiveAreaList(active_ranges_, config::kTableActiveRangesColumn);
}

void FormLumora::ListBoxTableActiveMenu_Change() {
  StoreActiveAreaList(active_menu_, config::kTableActiveMenuColumn);
}

void FormLumora::ListBoxTableActivePopup_Change() {
  StoreActiveAreaList(active_popup_, config::kTableActivePopupColumn);
}

}  // namespace lumora::editor
