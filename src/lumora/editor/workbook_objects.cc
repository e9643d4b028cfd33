// FormLumora's objects page (hidden names and hidden sheets), navigation to a source table
// and the name editor.
#include "lumora/editor/form_lumora.h"
#include "platform/excel/host_error.h"
#include "platform/excel/workbook.h"

namespace lumora::editor {

namespace excel = platform::excel;

// Fills the list from the active workbook's names and ticks each name that is not visible. Names
// whose text contains "!_" are left out; that is a sheet-qualified name whose own part starts with
// an underscore.
void FormLumora::LoadHiddenNames() {
  hide_names_.Clear();
  excel::Workbook* book = app_.ActiveWorkbook();
  if (book == nullptr) return;
  excel::Names& names = book->GetNames();
  for (int i = 1; i <= names.Count(); ++i) {
    const excel::Name& name = names.Item(i);
    std::string text = name.GetName();
    if (text.find("!_") != std::string::npos) continue;
    hide_names_.AddItem(text);
    // ListCount() - 1 is the index of the item just added, so the tick lands on this name.
    if (!name.Visible()) hide_names_.SetSelected(hide_names_.ListCount() - 1, true);
  }
}

void FormLumora::LoadHiddenSheets() {
  hide_sheets_.Clear();
  excel::Workbook* book = app_.ActiveWorkbook();
  if (book == nullptr) return;
  excel::Worksheets& sheets = book->GetWorksheets();
  for (int i = 1; i <= sheets.Count(); ++i) {
    const excel::Worksheet& sheet = sheets.Item(i);
    // Very hidden sheets are never listed, so this page cannot show or change them. Hidden sheets
    // are listed ticked.
    if (sheet.Visible() == excel::SheetVisibility::VeryHidden) continue;
    hide_sheets_.AddItem(sheet.Name());
    if (sheet.Visible() == excel::SheetVisibility::Hidden) {
      hide_sheets_.SetSelected(hide_sheets_.ListCount() - 1, true);
    }
  }
}

void FormLumora::ListBoxHideNames_Change() {
  int row = hide_names_.ListIndex();
  if (row < 0 || app_.ActiveWorkbook() == nullptr) return;
  // The item's column-0 text is looked up again by name, and a name no longer in the workbook is
  // ignored. A tick means hidden, so visibility is the inverse of the selection.
  if (excel::Name* name = app_.ActiveWorkbook()->GetNames().Find(hide_names_.List(row, 0))) {
    name->SetVisible(!hide_names_.Selected(row));
  }
}

void FormLumora::ListBoxHideSheets_Change() {
  int row = hide_sheets_.ListIndex();
  if (row < 0 || app_.ActiveWorkbook() == nullptr) return;
  excel::Worksheet* sheet = app_.ActiveWorkbook()->GetWorksheets().Find(hide_sheets_.List(row, 0));
  if (sheet == nullptr) return;
  try {
    // Ticked sets Hidden and unticked sets Visible. Very hidden is never set from here.
    sheet->SetVisible(hide_sheets_.Selected(row) ? excel::SheetVisibility::Hidden
                                                 : excel::SheetVisibility::Visible);
  } catch (const excel::HostError&) {
    // The host refuses to hide the last visible sheet; it stays visible, its item ticked.
  }
}

void FormLumora::ShowWorkbookObject(const std::string& text) {
  try {
    // Text with a "$" is taken as a sheet: its last character is dropped, so "Sales$" activates
    // sheet "Sales". Other text is resolved as a range or name, and its sheet is activated before
    // the range is selected.
    if (text.find('$') != std::string::npos) {
      if (text.empty()) return;
      app_.ActiveWorkbook()->GetWorksheets().Item(text.substr(0, text.size() - 1)).Activate();
      return;
    }
    excel::Range range = app_.GetRange(text);
    range.GetWorksheet().Activate();
    range.Select();
  } catch (const excel::HostError&) {
    // A name or sheet that is gone, or a hidden sheet: the view stays where it is.
  }
}

void FormLumora::ListBoxNames_Click() {
  auto& names = form_.Get<platform::forms::ListBox>("ListBoxNames");
  if (names.ListIndex() < 0) return;
  ShowWorkbookObject(names.List(names.ListIndex(), 0));
}

void FormLumora::CommandButtonNameAdd_Click() {
  excel::Workbook* book = app_.ActiveWorkbook();
  if (book == nullptr) return;
  // The form stays hidden while the host's define-name dialog is open and is shown again after the
  // dialog returns.
  form_.Hide();
  app_.Ui().ShowDefineNameDialog(book->GetNames());
  form_.Show(app_.Ui());
}

}  // namespace lumora::editor
