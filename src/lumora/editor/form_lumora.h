// FormLumora: the configuration form. Every control writes straight into _Config_ of the
// active workbook the moment the person changes it; the form keeps only its selection state
// (FormState). The operations bear the names the add-in's design gives them; they run on
// the form's own controls, so a person's actions (platform::forms::UserActions) and the
// editor's code raise the same events.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lumora/config/config_layout.h"
#include "lumora/editor/form_state.h"
#include "lumora/query/query_options.h"
#include "platform/excel/application.h"
#include "platform/forms/check_box.h"
#include "platform/forms/combo_box.h"
#include "platform/forms/list_box.h"
#include "platform/forms/multi_page.h"
#include "platform/forms/static_controls.h"
#include "platform/forms/tab_strip.h"
#include "platform/forms/text_box.h"
#include "platform/forms/user_form.h"
#include "platform/xlsx/atomic_file.h"

namespace lumora::editor {

class FormLumora {
 public:
  // Builds the control tree and installs the handlers; shows nothing. `app` must outlive the
  // form.
  explicit FormLumora(platform::excel::Application& app);
  FormLumora(const FormLumora&) = delete;
  FormLumora& operator=(const FormLumora&) = delete;

  platform::forms::UserForm& Form() { return form_; }
  const FormState& State() const { return state_; }

  // Shows the form modally through the application's UI services (activation runs the
  // opening sequence) and returns once it is closed.
  void Show() { form_.Show(app_.Ui()); }

  // The opening sequence (UserForm_Activate): remembers the active workbook and sheet,
  // InitConfig, SetRegionTables, locks the SQL text box.
  void UserForm_Activate();

  // Table list (the table list management).
  void InitConfig();
  void SetRegionTables();
  void LoadTable();
  void SetRegionSettings();
  void ShowTableOutput();
  void SortTables();
  // The first of "Лум1" to "Лум1000" that no table bears; "" when all are taken.
  std::string NewTableName();

  // Navigation.
  void ReloadQueryPages();
  void RebuildQueryTabs();

  // Connections: C1 into the list and back, defaults, look-up by exact name.
  void LoadConnections();
  void SaveConnections();
  std::string NewConnectionName();
  bool Has_Con(std::string_view name);
  // The query-source box: "Эта книга" and the connection names; also the output-area box.
  void LoadSourceBox();

  // The message shown when the last handler failed in a way the host would have reported
  // and the form went on; empty when none has. Kept for tests and scripts.
  const std::string& LastIgnoredFailure() const { return last_ignored_failure_; }
  void ClearLastIgnoredFailure() { last_ignored_failure_.clear(); }
  // The rows of the last preview shown (header row first); empty before any. Kept for
  // tests and scripts, which cannot look into the closed preview form.
  const std::vector<std::vector<std::string>>& LastPreview() const { return last_preview_; }

 private:
  // Handler wiring: each handler runs inside a guard that ignores host failures, as the
  // form does for list loading, navigation and showing objects, so that no failure ends
  // the form.
  void Wire(platform::forms::Control& control, platform::forms::Event event,
            void (FormLumora::*handler)());
  void Guarded(void (FormLumora::*handler)());

  // Events of the frame.
  void TabStripQueries_Click();
  void MultiPageConfig_Change();
  void ListBoxTables_Change();
  void CommandButtonAddTable_Click();
  void CommandButtonDelTable_Click();
  void CommandButtonTableCopy_Click();
  // After an add or a copy: reloads and sorts the list, turns the query pages to their first
  // page and selects the last table of the list.
  void ShowAddedTable();
  void ComboBoxNewTable_AfterUpdate();
  void TextBoxOrder_AfterUpdate();

  // Output settings and the two output buttons.
  void FillFixedLists();
  void SetOutputModeControls(int mode);
  void WriteTableSetting(int column, const platform::excel::Variant& value);
  // A number box's text as the host stores a typed number: a number when it reads as one
  // (the sort and the engine need numbers), the text otherwise.
  static platform::excel::Variant NumberOrText(const std::string& text);
  void CheckBoxHeader_AfterUpdate();
  void CheckBoxTableInterface_AfterUpdate();
  void TextBoxTableCaption_AfterUpdate();
  void OptionButtonTableModeOutput1_AfterUpdate();
  void OptionButtonTableModeOutput2_AfterUpdate();
  void OptionButtonTableModeOutput3_AfterUpdate();
  void ComboBoxAddress_AfterUpdate();
  void TextBoxTableOutputHShift_AfterUpdate();
  void TextBoxTableOutputVShift_AfterUpdate();
  void CheckBoxTableAutoFilter_AfterUpdate();
  void CheckBoxTableBorder_AfterUpdate();
  void ComboBoxTableStyle_AfterUpdate();
  void CheckBoxMenuConfig_AfterUpdate();
  void CheckBoxMenuRefreshAll_AfterUpdate();
  void SavePendingQueryEdits();
  void CommandButtonTableRefresh_Click();
  void CommandButtonTableRefreshAll_Click();

  // Connections and workbook objects.
  void ListBoxConnections_Click();
  void TextBoxConName_AfterUpdate();
  void TextBoxConStr_AfterUpdate();
  void CommandButtonConAdd_Click();
  void CommandButtonConEdit_Click();
  void CommandButtonConDel_Click();
  void LoadHiddenNames();
  void LoadHiddenSheets();
  void ListBoxHideNames_Change();
  void ListBoxHideSheets_Change();
  void ListBoxNames_Click();
  void CommandButtonNameAdd_Click();
  // Activates the sheet of a workbook name's range and selects it, or, for a text ending in
  // "$", the sheet so named; failures ignored.
  void ShowWorkbookObject(const std::string& text);

  // The three active-area lists of the page "Обновление данных".
  void LoadActiveAreaLists();
  void StoreActiveAreaList(platform::forms::ListBox& list, int column);
  void ListBoxTableActiveRanges_Change();
  void ListBoxTableActiveMenu_Change();
  void ListBoxTableActivePopup_Change();

  // The query pages, as far as the frame needs them: each shows the stored list of the
  // current query; the pages' own editing belongs to the query-page handlers.
  void ReloadListPage(platform::forms::ListBox& list, int cell);
  void ReloadColumnsPage();
  void ReloadCriteriaPage();
  void ReloadJoinPage();
  void ReloadSourcesPage();
  void ReloadSortPage();
  void ReloadGroupsPage();
  void ReloadDataSourceBox();
  void ReloadOptionPage();
  void StoreListPage(platform::forms::ListBox& list, int cell);
  void SetQueryLevelControls();
  void SelectFirstItem(platform::forms::ListBox& list);
  void CheckBoxManualQuery_Change();
  void CheckBoxManualQuery_AfterUpdate();
  void CheckBoxQueryHeader_AfterUpdate();
  void TextBoxQuery_Change();

  // The pages "Колонки", "Группировки" and "Сортировки". Each edit stores the page's whole
  // list (only when its text changed) and reruns the builder; removing a column takes its
  // grouping, aggregate and sort entries with it.
  void WireColumnGroupSortPages();
  // Stores `text` in cell `cell` of the current query unless it already holds it.
  void StoreCell(config::BlockCell cell, const std::string& text);
  void LoadColumns();
  void SaveColumns();
  // Removes from GroupFields, GroupFieldsFunc and SortFields the entries whose first field
  // is `expression` (case ignored), and shows the shortened lists.
  void RemoveColumnRefs(const std::string& expression);
  // Appends a column made from field reference `reference`: the reference named by its field.
  void AddFieldColumn(const std::string& reference);
  void CommandButtonColumnAddField_Click();
  void CommandButtonColumnAddFilds_Click();
  void CommandButtonColumnDelField_Click();
  void CommandButtonColumnDelFields_Click();
  void CommandButtonColumnsUp_Click();
  void CommandButtonColumnsDown_Click();
  void CommandButtonColumnsAdd_Click();
  void ListBoxColumns_Click();
  void TextBoxColumn_Change();
  void TextBoxColumnAlias_Change();
  void LoadGroups();
  void SaveGroups();
  // Moves the selected row of `from` to the end of `to` as its expression, with `second` in
  // column 1 unless that is empty, then SaveGroups; nothing without a selection.
  void MoveGroupItem(const char* from, const char* to, const std::string& second);
  void CommandButtonGroupAdd_Click();
  void CommandButtonGroupDel_Click();
  void CommandButtonGroupFuncAdd_Click();
  void CommandButtonGroupFuncDel_Click();
  void ListBoxGroupFieldsFunc_Click();
  void ComboBoxGroupFunc_Change();
  void LoadSorts();
  void SaveSorts();
  void CommandButtonSortAdd_Click();
  void CommandButtonSortDel_Click();
  void CommandButtonSortUp_Click();
  void CommandButtonSortDown_Click();
  void ListBoxSortFields_Click();
  void ComboBoxSortMode_Change();
  // True while a click fills the column boxes from the selected row: their change handlers
  // would otherwise write the shown (unquoted) name back over the stored one.
  bool filling_column_boxes_ = false;

  // The query tab: its buttons and the option page.
  // Empties the current query's definition (name and manual switch kept, active) and
  // reloads the pages.
  void ClearQuery();
  // Runs the builder for the current query and shows its text (nothing while manual).
  void RefreshQueryText();
  void CommandButtonQueryClear_Click();
  void CommandButtonQueryCopy_Click();
  // The preview: the first rows of the current query in FormQueryData, shown modally.
  void CommandButtonQueryExecute_Click();
  void TextBoxQueryName_AfterUpdate();
  void CheckBoxQueryActive_AfterUpdate();
  void SetFlagOption(const char* check_box, query::QueryOptionField field);
  void CheckBoxQueryDistinct_AfterUpdate();
  void TextBoxQueryTopValue_AfterUpdate();
  void ComboBoxQueryOutput_AfterUpdate();
  void CheckBoxQueryClearRange_AfterUpdate();
  void CheckBoxQueryAttach_AfterUpdate();
  void CheckBoxQueryHorz_AfterUpdate();

  // The sources and joins pages.
  std::string CurrentOption(query::QueryOptionField field);
  // Refills the source tables (the schema of connection `connection`, "" for the workbook,
  // without the provider's system tables) and the two output-area lists.
  void ListSourceTables(const std::string& connection);
  void ComboBoxQuerySource_Change();
  // The field names of source table `table`; none, after a message, when it cannot be read.
  std::vector<std::string> SourceFields(const std::string& table);
  void LoadFieldLists();
  void FillJoinTable1();
  // The page "Связи" is shown only while the query has two or more sources.
  void ShowJoinPage();
  void SaveSources();
  void CommandButtonSourceAdd_Click();
  void ListBoxSources_Click();
  void TextBoxTableAlias_Change();
  // Rewrites cell `cell` of the current query without the entries `names_alias` picks.
  void RemoveEntries(config::BlockCell cell,
                     const std::function<bool(const std::string&)>& names_alias);
  void CommandButtonSourceDelete_Click();
  // The field names (without alias) the field list offers for `alias` (exact comparison).
  std::vector<std::string> FieldsOfAlias(const std::string& alias);
  static void FillCombo(platform::forms::ComboBox& box, const std::vector<std::string>& items);
  void ComboBoxJoinTable1_Change();
  void ComboBoxJoinTable2_Change();
  void CommandButtonJoinAdd_Click();
  void CommandButtonJoinDel_Click();
  void SaveJoins();

  // The criteria page "Условия" and its value lookup (criteria_page.cc).
  void WireCriteriaPage();
  // Fills the conditions list from Criteria, one row per entry, each selected in turn so
  // the last one ends up selected (and shown in the text box).
  void LoadCriteria();
  // Stores Criteria from the conditions list and rebuilds the SQL text.
  void SaveCriteria();
  void CommandButtonCriteriaAdd_Click();
  void CommandButtonCriteriaDel_Click();
  void ListBoxCriteria_Click();
  void TextBoxCriteria_AfterUpdate();
  void ComboBoxCriteriaField_Change();
  void CommandButtonCriteriaGetValues_Click();

  bool HasTable() const { return state_.CurrentTable() > 0; }
  void ActivateFormSheet();

  platform::excel::Application& app_;
  platform::forms::UserForm form_{"FormLumora"};
  bool built_;  // the layout is built before the control references below are taken
  FormState state_;
  std::string last_ignored_failure_;
  std::vector<std::vector<std::string>> last_preview_;
  // Field names of the source tables read so far, by connection, header flag and table, for
  // the saved file as it was then: a query reload asks for every source's fields, and
  // reading them from the workbook loads the whole table.
  std::optional<platform::xlsx::FileStamp> source_fields_file_;
  std::map<std::string, std::vector<std::string>> source_fields_;
  bool loading_area_lists_ = false;  // the active-area lists are being filled: no writes
  bool rebuilding_tabs_ = false;     // RebuildQueryTabs is choosing the remembered tab again

  platform::forms::ListBox& tables_;
  platform::forms::MultiPage& main_pages_;
  platform::forms::MultiPage& config_pages_;
  platform::forms::TabStrip& query_tabs_;
  platform::forms::ComboBox& table_name_;
  platform::forms::TextBox& order_;
  platform::forms::ComboBox& address_;
  platform::forms::TextBox& hshift_;
  platform::forms::TextBox& vshift_;
  platform::forms::OptionButton& mode1_;
  platform::forms::OptionButton& mode2_;
  platform::forms::OptionButton& mode3_;
  platform::forms::ComboBox& query_source_;
  platform::forms::TextBox& query_text_;
  platform::forms::CheckBox& manual_query_;
  platform::forms::ListBox& connections_;
  platform::forms::TextBox& con_name_;
  platform::forms::TextBox& con_str_;
  platform::forms::ListBox& hide_names_;
  platform::forms::ListBox& hide_sheets_;
  platform::forms::ListBox& active_ranges_;
  platform::forms::ListBox& active_menu_;
  platform::forms::ListBox& active_popup_;
};

}  // namespace lumora::editor
