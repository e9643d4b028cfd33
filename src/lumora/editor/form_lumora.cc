// FormLumora: construction, handler wiring, the opening sequence and the navigation between
// tables, queries and pages.
#include "lumora/editor/form_lumora.h"

#include "lumora/config/query_settings.h"
#include "lumora/data/platform_error.h"
#include "lumora/editor/form_lumora_layout.h"
#include "lumora/query/current_query.h"
#include "platform/excel/host_error.h"
#include "platform/excel/workbook.h"

namespace lumora::editor {

namespace excel = platform::excel;
namespace forms = platform::forms;
using forms::Event;

// Member initializers run in declaration order, and built_ is declared before every control
// reference. Its comma expression calls BuildFormLumoraLayout(form_) first and then stores true,
// so the whole control tree exists before any form_.Get below looks up a control by name. If a
// reference member were declared above built_, its Get would run against an empty form.
FormLumora::FormLumora(excel::Application& app)
    : app_(app),
      built_((BuildFormLumoraLayout(form_), true)),
      tables_(form_.Get<forms::ListBox>("ListBoxTables")),
      main_pages_(form_.Get<forms::MultiPage>("MultiPageMain")),
      config_pages_(form_.Get<forms::MultiPage>("MultiPageConfig")),
      query_tabs_(form_.Get<forms::TabStrip>("TabStripQueries")),
      table_name_(form_.Get<forms::ComboBox>("ComboBoxNewTable")),
      order_(form_.Get<forms::TextBox>("TextBoxOrder")),
      address_(form_.Get<forms::ComboBox>("ComboBoxAddress")),
      hshift_(form_.Get<forms::TextBox>("TextBoxTableOutputHShift")),
      vshift_(form_.Get<forms::TextBox>("TextBoxTableOutputVShift")),
      mode1_(form_.Get<forms::OptionButton>("OptionButtonTableModeOutput1")),
      mode2_(form_.Get<forms::OptionButton>("OptionButtonTableModeOutput2")),
      mode3_(form_.Get<forms::OptionButton>("OptionButtonTableModeOutput3")),
      query_source_(form_.Get<forms::ComboBox>("ComboBoxQuerySource")),
      query_text_(form_.Get<forms::TextBox>("TextBoxQuery")),
      manual_query_(form_.Get<forms::CheckBox>("CheckBoxManualQuery")),
      connections_(form_.Get<forms::ListBox>("ListBoxConnections")),
      con_name_(form_.Get<forms::TextBox>("TextBoxConName")),
      con_str_(form_.Get<forms::TextBox>("TextBoxConStr")),
      hide_names_(form_.Get<forms::ListBox>("ListBoxHideNames")),
      hide_sheets_(form_.Get<forms::ListBox>("ListBoxHideSheets")),
      active_ranges_(form_.Get<forms::ListBox>("ListBoxTableActiveRanges")),
      active_menu_(form_.Get<forms::ListBox>("ListBoxTableActiveMenu")),
      active_popup_(form_.Get<forms::ListBox>("ListBoxTableActivePopup")) {
  // The column, group and sort pages install their own handlers here, and the criteria page does
  // so after the table. The table below covers every other control that has a handler.
  WireColumnGroupSortPages();
  // Each entry pairs a control name and event with a member handler. The wiring is therefore one
  // loop over data rather than one call per control, and adding a handler means adding a row.
  struct Binding {
    const char* control;
    Event event;
    void (FormLumora::*handler)();
  };
  // Every name must match a control created in BuildFormLumoraLayout. "FormLumora" is the name the
  // form itself was constructed with, so Activate is taken from the form. One control may appear
  // more than once: CheckBoxManualQuery gets both a Change and an AfterUpdate handler.
  const Binding bindings[] = {
      {"FormLumora", Event::Activate, &FormLumora::UserForm_Activate},
      {"TabStripQueries", Event::Click, &FormLumora::TabStripQueries_Click},
      {"MultiPageConfig", Event::Change, &FormLumora::MultiPageConfig_Change},
      {"ListBoxTables", Event::Change, &FormLumora::ListBoxTables_Change},
      {"CommandButtonAddTable", Event::Click, &FormLumora::CommandButtonAddTable_Click},
      {"CommandButtonDelTable", Event::Click, &FormLumora::CommandButtonDelTable_Click},
      {"CommandButtonTableCopy", Event::Click, &FormLumora::CommandButtonTableCopy_Click},
      {"ComboBoxNewTable", Event::AfterUpdate, &FormLumora::ComboBoxNewTable_AfterUpdate},
      {"TextBoxOrder", Event::AfterUpdate, &FormLumora::TextBoxOrder_AfterUpdate},
      {"CheckBoxHeader", Event::AfterUpdate, &FormLumora::CheckBoxHeader_AfterUpdate},
      {"CheckBoxTableInterface", Event::AfterUpdate,
       &FormLumora::CheckBoxTableInterface_AfterUpdate},
      {"TextBoxTableCaption", Event::AfterUpdate, &FormLumora::TextBoxTableCaption_AfterUpdate},
      {"OptionButtonTableModeOutput1", Event::AfterUpdate,
       &FormLumora::OptionButtonTableModeOutput1_AfterUpdate},
      {"OptionButtonTableModeOutput2", Event::AfterUpdate,
       &FormLumora::OptionButtonTableModeOutput2_AfterUpdate},
      {"OptionButtonTableModeOutput3", Event::AfterUpdate,
       &FormLumora::OptionButtonTableModeOutput3_AfterUpdate},
      {"ComboBoxAddress", Event::AfterUpdate, &FormLumora::ComboBoxAddress_AfterUpdate},
      {"TextBoxTableOutputHShift", Event::AfterUpdate,
       &FormLumora::TextBoxTableOutputHShift_AfterUpdate},
      {"TextBoxTableOutputVShift", Event::AfterUpdate,
       &FormLumora::TextBoxTableOutputVShift_AfterUpdate},
      {"CheckBoxTableAutoFilter", Event::AfterUpdate,
       &FormLumora::CheckBoxTableAutoFilter_AfterUpdate},
      {"CheckBoxTableBorder", Event::AfterUpdate, &FormLumora::CheckBoxTableBorder_AfterUpdate},
      {"ComboBoxTableStyle", Event::AfterUpdate, &FormLumora::ComboBoxTableStyle_AfterUpdate},
      {"CheckBoxMenuConfig", Event::AfterUpdate, &FormLumora::CheckBoxMenuConfig_AfterUpdate},
      {"CheckBoxMenuRefreshAll", Event::AfterUpdate,
       &FormLumora::CheckBoxMenuRefreshAll_AfterUpdate},
      {"CommandButtonTableRefresh", Event::Click, &FormLumora::CommandButtonTableRefresh_Click},
      {"CommandButtonTableRefreshAll", Event::Click,
       &FormLumora::CommandButtonTableRefreshAll_Click},
      {"ListBoxConnections", Event::Click, &FormLumora::ListBoxConnections_Click},
      {"TextBoxConName", Event::AfterUpdate, &FormLumora::TextBoxConName_AfterUpdate},
      {"TextBoxConStr", Event::AfterUpdate, &FormLumora::TextBoxConStr_AfterUpdate},
      {"CommandButtonConAdd", Event::Click, &FormLumora::CommandButtonConAdd_Click},
      {"CommandButtonConEdit", Event::Click, &FormLumora::CommandButtonConEdit_Click},
      {"CommandButtonConDel", Event::Click, &FormLumora::CommandButtonConDel_Click},
      {"ListBoxHideNames", Event::Change, &FormLumora::ListBoxHideNames_Change},
      {"ListBoxHideSheets", Event::Change, &FormLumora::ListBoxHideSheets_Change},
      {"ListBoxNames", Event::Click, &FormLumora::ListBoxNames_Click},
      {"CommandButtonNameAdd", Event::Click, &FormLumora::CommandButtonNameAdd_Click},
      {"ListBoxTableActiveRanges", Event::Change, &FormLumora::ListBoxTableActiveRanges_Change},
      {"ListBoxTableActiveMenu", Event::Change, &FormLumora::ListBoxTableActiveMenu_Change},
      {"ListBoxTableActivePopup", Event::Change, &FormLumora::ListBoxTableActivePopup_Change},
      {"CheckBoxManualQuery", Event::Change, &FormLumora::CheckBoxManualQuery_Change},
      {"CheckBoxManualQuery", Event::AfterUpdate, &FormLumora::CheckBoxManualQuery_AfterUpdate},
      {"CheckBoxQueryHeader", Event::AfterUpdate, &FormLumora::CheckBoxQueryHeader_AfterUpdate},
      {"TextBoxQuery", Event::Change, &FormLumora::TextBoxQuery_Change},
      {"CommandButtonQueryClear", Event::Click, &FormLumora::CommandButtonQueryClear_Click},
      {"CommandButtonQueryCopy", Event::Click, &FormLumora::CommandButtonQueryCopy_Click},
      {"CommandButtonQueryExecute", Event::Click, &FormLumora::CommandButtonQueryExecute_Click},
      {"TextBoxQueryName", Event::AfterUpdate, &FormLumora::TextBoxQueryName_AfterUpdate},
      {"CheckBoxQueryActive", Event::AfterUpdate, &FormLumora::CheckBoxQueryActive_AfterUpdate},
      {"CheckBoxQueryDistinct", Event::AfterUpdate, &FormLumora::CheckBoxQueryDistinct_AfterUpdate},
      {"TextBoxQueryTopValue", Event::AfterUpdate, &FormLumora::TextBoxQueryTopValue_AfterUpdate},
      {"ComboBoxQueryOutput", Event::AfterUpdate, &FormLumora::ComboBoxQueryOutput_AfterUpdate},
      {"CheckBoxQueryClearRange", Event::AfterUpdate,
       &FormLumora::CheckBoxQueryClearRange_AfterUpdate},
      {"CheckBoxQueryAttach", Event::AfterUpdate, &FormLumora::CheckBoxQueryAttach_AfterUpdate},
      {"CheckBoxQueryHorz", Event::AfterUpdate, &FormLumora::CheckBoxQueryHorz_AfterUpdate},
      {"ComboBoxQuerySource", Event::Change, &FormLumora::ComboBoxQuerySource_Change},
      {"CommandButtonSourceAdd", Event::Click, &FormLumora::CommandButtonSourceAdd_Click},
      {"CommandButtonSourceDelete", Event::Click, &FormLumora::CommandButtonSourceDelete_Click},
      {"ListBoxSources", Event::Click, &FormLumora::ListBoxSources_Click},
      {"TextBoxTableAlias", Event::Change, &FormLumora::TextBoxTableAlias_Change},
      {"ComboBoxJoinTable1", Event::Change, &FormLumora::ComboBoxJoinTable1_Change},
      {"ComboBoxJoinTable2", Event::Change, &FormLumora::ComboBoxJoinTable2_Change},
      {"CommandButtonJoinAdd", Event::Click, &FormLumora::CommandButtonJoinAdd_Click},
      {"CommandButtonJoinDel", Event::Click, &FormLumora::CommandButtonJoinDel_Click},
  };
  // Every handler goes through Wire, so each one runs inside Guarded no matter which control
  // raises it.
  for (const Binding& b : bindings) Wire(*form_.Find(b.control), b.event, b.handler);
  WireCriteriaPage();
}

// The lambda captures the form object and the member pointer, not the control. Calling On
// repeatedly on one control with different events, as the binding table does, installs separate
// handlers.
void FormLumora::Wire(forms::Control& control, Event event, void (FormLumora::*handler)()) {
  control.On(event, [this, handler] { Guarded(handler); });
}

// Nothing escapes to the control that raised the event. A forms::FormsError leaves its own text,
// and any other exception leaves the platform's message. last_ignored_failure_ is overwritten each
// time, so it holds only the latest failure until ClearLastIgnoredFailure empties it.
void FormLumora::Guarded(void (FormLumora::*handler)()) {
  try {
    (this->*handler)();
  } catch (const forms::FormsError& e) {
    // The host reports nothing for these failures and the form goes on (see the header).
    last_ignored_failure_ = e.what();
  } catch (...) {
    // The text here comes from data::PlatformErrorMessage, not from the caught object, which catch
    // (...) cannot name.
    last_ignored_failure_ = data::PlatformErrorMessage();
  }
}

// With no active workbook the form opens without loading anything, and the SQL box stays unlocked.
// Otherwise the book and sheet names are stored first, so ActivateFormSheet can later return to
// them. An absent active sheet is stored as "". InitConfig then runs before SetRegionTables.
void FormLumora::UserForm_Activate() {
  excel::Workbook* book = app_.ActiveWorkbook();
  if (book == nullptr) return;
  state_.SetFormBookName(book->Name());
  state_.SetFormSheetName(app_.ActiveSheet() != nullptr ? app_.ActiveSheet()->Name() : "");
  InitConfig();
  SetRegionTables();
  // The SQL text starts read-only on every activation, whatever the manual-query switch showed
  // before.
  query_text_.SetLocked(true);
}

// The workbook and sheet are looked up by the names stored on activation, not by object, so a
// workbook that has since been closed simply ends the call. When the sheet is not found, only the
// workbook is activated.
void FormLumora::ActivateFormSheet() {
  try {
    excel::Workbook* book = app_.GetWorkbooks().Find(state_.FormBookName());
    if (book == nullptr) return;
    book->Activate();
    if (excel::Worksheet* sheet = book->GetWorksheets().Find(state_.FormSheetName())) {
      sheet->Activate();
    }
  } catch (const excel::HostError&) {
    // A sheet hidden meanwhile cannot be activated; the view stays where it is.
  }
}

// Refreshes, for state_.CurrentQuery(), every query page, the table's active-area lists, the
// data-source box and the option page. Both a tab click and a table load call it whenever the
// current query changes.
void FormLumora::ReloadQueryPages() {
  ReloadColumnsPage();
  ReloadCriteriaPage();
  ReloadJoinPage();
  ReloadSourcesPage();
  ReloadSortPage();
  ReloadGroupsPage();
  LoadActiveAreaLists();
  ReloadDataSourceBox();
  ReloadOptionPage();
}

// The tab strip's Value is a zero-based tab index, while CurrentQuery is one-based. With no tab
// selected (Value -1) and current query 3, tab 2 is chosen. A selected tab keeps its index across
// the rebuild.
void FormLumora::RebuildQueryTabs() {
  // Without a selection (the first rebuild after opening) the current query's tab is chosen.
  int selected = query_tabs_.Value() >= 0 ? query_tabs_.Value() : state_.CurrentQuery() - 1;
  query_tabs_.ClearTabs();
  // Inactive queries get a leading "*": an inactive query named "Итог" shows as "*Итог". Names and
  // flags are read from the workbook for the current table each time.
  for (int q = config::kFirstQuery; q <= config::kQueryCount; ++q) {
    std::string name = config::QueryNameAt(app_, q, state_.CurrentTable());
    bool active = config::QueryIsActive(app_, q, state_.CurrentTable());
    query_tabs_.AddTab(active ? name : "*" + name);
  }
  // The flag lets TabStripQueries_Click tell a Click raised by this SetValue from a person's
  // click. It is reset right after, so later clicks reload normally.
  rebuilding_tabs_ = true;
  query_tabs_.SetValue(selected);
  rebuilding_tabs_ = false;
}

// The query number is the tab index plus one: tab 0 selects query 1. A negative index, meaning no
// tab selected, changes nothing.
void FormLumora::TabStripQueries_Click() {
  int index = query_tabs_.Value();
  if (index < 0) return;
  // The shortcut applies only when both conditions hold. A rebuild that lands on a different query
  // than the current one still reloads every page.
  if (rebuilding_tabs_ && index + 1 == state_.CurrentQuery()) {
    // The tabs were rebuilt over pages that already show this query (a table was just
    // loaded, or its query renamed); reloading them again would give the same pages.
    SetQueryLevelControls();
    return;
  }
  // The index is narrowed to int16_t because that is what FormState takes for the query number.
  state_.SetCurrentQuery(static_cast<int16_t>(index + 1));
  ReloadQueryPages();
  SetQueryLevelControls();
}

// The page is chosen by its caption, so these strings must stay equal to the captions given in
// BuildQueriesPage. Without a selected page or a current table (CurrentTable() of 0 or less),
// nothing is reloaded.
void FormLumora::MultiPageConfig_Change() {
  const forms::Page* page = config_pages_.SelectedPage();
  if (page == nullptr || !HasTable()) return;
  const std::string& caption = page->Caption();
  if (caption == "Настройки") {
    ReloadOptionPage();
  } else if (caption == "Группировки") {
    ReloadGroupsPage();
    // Selecting the first row gives the page a starting point; an empty list is only focused.
    SelectFirstItem(form_.Get<forms::ListBox>("ListBoxFieldsForGroup"));
  } else if (caption == "Условия") {
    ReloadCriteriaPage();
  } else if (caption == "Сортировки") {
    ReloadSortPage();
    // The sort-mode box is disabled every time this page is shown, whatever it showed before.
    form_.Get<forms::ComboBox>("ComboBoxSortMode").SetEnabled(false);
    SelectFirstItem(form_.Get<forms::ListBox>("ListBoxFieldsForSort"));
  } else if (caption == "Связи") {
    ReloadJoinPage();
  } else if (caption == "Источники") {
    ReloadDataSourceBox();
    ReloadSourcesPage();
    SelectFirstItem(form_.Get<forms::ListBox>("ListBoxSources"));
  } else if (caption == "Колонки") {
    ReloadColumnsPage();
    // Both column boxes are emptied so no expression or name from an earlier row stays on view.
    form_.Get<forms::TextBox>("TextBoxColumn").SetText("");
    form_.Get<forms::TextBox>("TextBoxColumnAlias").SetText("");
    SelectFirstItem(form_.Get<forms::ListBox>("ListBoxFields"));
  } else if (caption == "Запрос") {
    // When the builder returns nothing, the text box keeps its previous text rather than being
    // cleared.
    if (auto sql = query::BuildCurrentQuery(app_, state_)) query_text_.SetText(*sql);
  }
}

// Focus moves to the list even when it is empty; only a non-empty list gets row 0 selected.
void FormLumora::SelectFirstItem(forms::ListBox& list) {
  list.SetFocus();
  if (list.ListCount() > 0) list.SetListIndex(0);
}

}  // namespace lumora::editor
