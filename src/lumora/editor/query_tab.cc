// The query tab: the buttons beside the query tabs (clear, copy, execute), the manual-query
// switch and the option page "Настройки". Every control writes straight into the current
// query's block; the options that change the SQL rerun the builder at once.
#include <string>

#include "lumora/config/config_sheet.h"
#include "lumora/config/query_settings.h"
#include "lumora/data/ado.h"
#include "lumora/data/platform_error.h"
#include "lumora/data/query_execution.h"
#include "lumora/editor/form_lumora.h"
#include "lumora/editor/form_query_data.h"
#include "lumora/query/current_query.h"
#include "platform/excel/conversions.h"
#include "platform/excel/host_error.h"
#include "platform/excel/range.h"
#include "platform/excel/worksheet.h"

namespace lumora::editor {

namespace excel = platform::excel;
namespace forms = platform::forms;
using config::BlockCell;
using query::QueryOptionField;

namespace {
// Caption of every message box this file shows.
constexpr const char* kTitle = "[Lumora]";
}  // namespace

// The pages are reloaded after the cells are cleared, so no page still shows entries that are
// gone.
void FormLumora::ClearQuery() {
  query::ClearQueryCells(app_, state_);
  ReloadQueryPages();
}

// When the builder returns nothing, the box keeps its previous text.
void FormLumora::RefreshQueryText() {
  if (auto sql = query::BuildCurrentQuery(app_, state_)) query_text_.SetText(*sql);
}

// Asks before clearing, and does nothing unless the answer is OK.
void FormLumora::CommandButtonQueryClear_Click() {
  if (!HasTable()) return;
  std::string name = config::QueryNameAt(app_, state_.CurrentQuery(), state_.CurrentTable());
  int answer = app_.Ui().MsgBox("Очистить запрос {" + name + "}",
                                excel::msgbox::kQuestion | excel::msgbox::kOkCancel, kTitle);
  if (answer != excel::msgbox::kOk) return;
  // The name is read again after the dialog and written back after clearing, so the cleared query
  // keeps its name. It is also marked inactive, and the tabs and controls are refreshed to show
  // both.
  name = config::QueryNameAt(app_, state_.CurrentQuery(), state_.CurrentTable());
  ClearQuery();
  query::SetQS(app_, state_, BlockCell::QueryName, excel::Variant(name));
  query::SetQS(app_, state_, BlockCell::QueryActive, excel::Variant(false));
  RebuildQueryTabs();
  SetQueryLevelControls();
}

void FormLumora::CommandButtonQueryCopy_Click() {
  if (!HasTable()) return;
  // A result of 0 means the table has no empty query to copy into.
  int target = query::FindEmptyQuery(app_, state_);
  if (target == 0) {
    app_.Ui().MsgBox("Невозможно сделать копию запроса - нет пустых запросов",
                     excel::msgbox::kCritical | excel::msgbox::kOkOnly, kTitle);
    return;
  }
  std::string target_name = config::QueryNameAt(app_, target, state_.CurrentTable());
  std::string source_name = config::QueryNameAt(app_, state_.CurrentQuery(), state_.CurrentTable());
  int answer = app_.Ui().MsgBox(
      "Скопировать запрос {" + source_name + "} в пустой запрос {" + target_name + "}",
      excel::msgbox::kQuestion | excel::msgbox::kOkCancel, kTitle);
  if (answer != excel::msgbox::kOk) return;
  // Screen updating is switched off during the copy, and the earlier setting is restored
  // afterwards.
  bool updating = app_.ScreenUpdating();
  app_.SetScreenUpdating(false);
  query::CopyQueryBlock(app_, state_.CurrentTable(), state_.CurrentQuery(), target);
  // The target's name cell, in the table's row at the target block's name column, gets the
  // target's own old name back. The copy therefore keeps the empty query's name instead of taking
  // the source's.
  config::ConfigSheet(app_)
      .Cells(config::TableRow(state_.CurrentTable()),
             config::QueryColumn(target, BlockCell::QueryName))
      .SetValues({{excel::Variant(target_name)}});
  RebuildQueryTabs();
  app_.SetScreenUpdating(updating);
}

// PreviewQuery returning no rows ends the click without a window. Row 0 of the list holds the
// field names. For fields A, B, C: AddItem("A") creates the row, then SetList(0,1,"B") and
// SetList(0,2,"C") fill it.
void FormLumora::CommandButtonQueryExecute_Click() {
  if (!HasTable()) return;
  FormQueryData preview;
  auto& list = preview.ListBoxQueryData();
  list.Clear();
  std::optional<data::PreviewRows> rows =
      data::PreviewQuery(app_, state_.CurrentTable(), state_.CurrentQuery());
  if (!rows) return;
  try {
    list.SetColumnCount(static_cast<int>(rows->field_names.size()));
    list.AddItem(rows->field_names.empty() ? "" : rows->field_names[0]);
    for (size_t i = 1; i < rows->field_names.size(); ++i) {
      list.SetList(0, static_cast<int>(i), rows->field_names[i]);
    }
    for (const auto& record : rows->records) {
      // The new record's index is the count before AddItem. After the header row the first record
      // lands at row 1. An empty record still adds a row, with an empty first cell.
      int row = list.ListCount();
      list.AddItem(record.empty() ? "" : excel::ToText(record[0]));
      for (size_t i = 1; i < record.size(); ++i) {
        list.SetList(row, static_cast<int>(i), excel::ToText(record[i]));
      }
    }
    // The filled rows are kept in last_preview_ before the window is shown.
    last_preview_ = list.Rows();
    preview.Form().Show(app_.Ui());
  } catch (const forms::FormsError& e) {
    // Filling the list or showing the window failed: said once, and no window stays open.
    data::ReportPreviewFailure(app_, state_.CurrentTable(), state_.CurrentQuery(), e.what());
  } catch (...) {
    // Any other exception is reported with the platform's last error message instead of an
    // exception text.
    data::ReportPreviewFailure(app_, state_.CurrentTable(), state_.CurrentQuery(),
                               data::PlatformErrorMessage());
  }
}

// Rebuilding the tabs makes the tab caption show the new name.
void FormLumora::TextBoxQueryName_AfterUpdate() {
  if (!HasTable()) return;
  query::SetQS(app_, state_, BlockCell::QueryName,
               excel::Variant(form_.Get<forms::TextBox>("TextBoxQueryName").Text()));
  RebuildQueryTabs();
}

// The tabs are rebuilt so they reflect the changed active state.
void FormLumora::CheckBoxQueryActive_AfterUpdate() {
  if (!HasTable()) return;
  query::SetQS(app_, state_, BlockCell::QueryActive,
               excel::Variant(form_.Get<forms::CheckBox>("CheckBoxQueryActive").Value()));
  RebuildQueryTabs();
}

// Shared by the flag handlers below. The three handlers at the end of the file rely on this
// method's HasTable check alone.
void FormLumora::SetFlagOption(const char* check_box, QueryOptionField field) {
  if (!HasTable()) return;
  bool on = form_.Get<forms::CheckBox>(check_box).Value();
  query::SetQueryOption(app_, state_, field, query::OptionFlagText(on));
}

// DISTINCT changes the SQL, so the shown text is rebuilt right after storing.
void FormLumora::CheckBoxQueryDistinct_AfterUpdate() {
  if (!HasTable()) return;
  SetFlagOption("CheckBoxQueryDistinct", QueryOptionField::QueryDistinct);
  RefreshQueryText();
}

void FormLumora::TextBoxQueryTopValue_AfterUpdate() {
  if (!HasTable()) return;
  // A ";" would split the option list; the limit is a number, so it cannot hold one.
  std::string text = form_.Get<forms::TextBox>("TextBoxQueryTopValue").Text();
  // For example, a typed "1;0" is stored as "10".
  std::erase(text, ';');
  query::SetQueryOption(app_, state_, QueryOptionField::QueryTopValue, text);
  RefreshQueryText();
}

// The output target is stored as the combo's text; it does not change the SQL, so no rebuild
// follows.
void FormLumora::ComboBoxQueryOutput_AfterUpdate() {
  if (!HasTable()) return;
  query::SetQueryOption(app_, state_, QueryOptionField::QueryOutput,
                        form_.Get<forms::ComboBox>("ComboBoxQueryOutput").Text());
}

// The clear-range, attach and horizontal flags are stored without rebuilding the query text.
void FormLumora::CheckBoxQueryClearRange_AfterUpdate() {
  SetFlagOption("CheckBoxQueryClearRange", QueryOptionField::QueryClearRange);
}

void FormLumora::CheckBoxQueryAttach_AfterUpdate() {
  SetFlagOption("CheckBoxQueryAttach", QueryOptionField::QueryAttach);
}

void FormLumora::CheckBoxQueryHorz_AfterUpdate() {
  SetFlagOption("CheckBoxQueryHorz", QueryOptionField::QueryHorz);
}

}  // namespace lumora::editor
