// FormLumora's output settings of the current table, the two workbook-wide menu switches and
// the two output buttons. Each setting control stores its value when the person commits it.
#include "lumora/config/config_layout.h"
#include "lumora/config/table_settings.h"
#include "lumora/editor/form_lumora.h"
#include "lumora/output/refresh_table.h"
#include "platform/excel/conversions.h"
#include "platform/excel/host_error.h"
#include "platform/excel/ui_services.h"

namespace lumora::editor {

namespace excel = platform::excel;
namespace forms = platform::forms;
using excel::Variant;

namespace {

// The note shown when an interactive table is to be output from the form.
constexpr const char* kInteractiveOnly = "Таблица может быть выведена только интерактивно";

// True when the table's output mode reads as 1 (interactive).
bool IsInteractive(excel::Application& app, int table) {
  try {
    return excel::ToInt16(
               config::ReadSetting(app, Variant(table), config::kTableModeOutputColumn)) == 1;
  } catch (const excel::HostError&) {
    return false;
  }
}

}  // namespace

excel::Variant FormLumora::NumberOrText(const std::string& text) {
  double number = 0;
  if (excel::ParseNumber(text, &number)) return Variant(number);
  return Variant(text);
}

void FormLumora::WriteTableSetting(int column, const Variant& value) {
  if (!HasTable()) return;
  // An emptied box empties the cell, as the host stores an empty text, so that the
  // settings read as unset (and take their defaults) again.
  const bool empty_text = value.IsText() && value.AsText().empty();
  config::WriteSetting(app_, Variant(state_.CurrentTable()), column,
                       empty_text ? Variant() : value);
}

void FormLumora::CheckBoxHeader_AfterUpdate() {
  WriteTableSetting(config::kHeaderColumn,
                    Variant(form_.Get<forms::CheckBox>("CheckBoxHeader").Value()));
}

void FormLumora::CheckBoxTableInterface_AfterUpdate() {
  WriteTableSetting(config::kTableInterfaceColumn,
                    Variant(form_.Get<forms::CheckBox>("CheckBoxTableInterface").Value()));
}

void FormLumora::TextBoxTableCaption_AfterUpdate() {
  WriteTableSetting(config::kTableCaptionColumn,
                    Variant(form_.Get<forms::TextBox>("TextBoxTableCaption").Text()));
}

void FormLumora::OptionButtonTableModeOutput1_AfterUpdate() {
  if (!mode1_.Value()) return;
  WriteTableSetting(config::kTableModeOutputColumn, Variant(0));
  SetOutputModeControls(0);
}

void FormLumora::OptionButtonTableModeOutput2_AfterUpdate() {
  if (!mode2_.Value()) return;
  WriteTableSetting(config::kTableModeOutputColumn, Variant(1));
  SetOutputModeControls(1);
}

void FormLumora::OptionButtonTableModeOutput3_AfterUpdate() {
  if (!mode3_.Value()) return;
  WriteTableSetting(config::kTableModeOutputColumn, Variant(2));
  SetOutputModeControls(2);
}

void FormLumora::ComboBoxAddress_AfterUpdate() {
  WriteTableSetting(config::kAddressColumn, Variant(address_.Text()));
}

void FormLumora::TextBoxTableOutputHShift_AfterUpdate() {
  WriteTableSetting(config::kTableOutputHShiftColumn, NumberOrText(hshift_.Text()));
}

void FormLumora::TextBoxTableOutputVShift_AfterUpdate() {
  WriteTableSetting(config::kTableOutputVShiftColumn, NumberOrText(vshift_.Text()));
}

void FormLumora::CheckBoxTableAutoFilter_AfterUpdate() {
  WriteTableSetting(config::kTableAutoFilterColumn,
                    Variant(form_.Get<forms::CheckBox>("CheckBoxTableAutoFilter").Value()));
}

void FormLumora::CheckBoxTableBorder_AfterUpdate() {
  WriteTableSetting(config::kTableBorderColumn,
                    Variant(form_.Get<forms::CheckBox>("CheckBoxTableBorder").Value()));
}

void FormLumora::ComboBoxTableStyle_AfterUpdate() {
  WriteTableSetting(config::kTableStyleColumn,
                    NumberOrText(form_.Get<forms::ComboBox>("ComboBoxTableStyle").Text()));
}

void FormLumora::CheckBoxMenuConfig_AfterUpdate() {
  config::WriteSetting(app_, Variant(0), config::kMenuConfigColumn,
                       Variant(form_.Get<forms::CheckBox>("CheckBoxMenuConfig").Value()));
}

void FormLumora::CheckBoxMenuRefreshAll_AfterUpdate() {
  config::WriteSetting(app_, Variant(0), config::kMenuRefreshAllColumn,
                       Variant(form_.Get<forms::CheckBox>("CheckBoxMenuRefreshAll").Value()));
}

void FormLumora::CommandButtonTableRefresh_Click() {
  if (!HasTable()) return;
  if (IsInteractive(app_, state_.CurrentTable())) {
    app_.Ui().MsgBox(kInteractiveOnly, excel::msgbox::kInformation, "");
    return;
  }
  SavePendingQueryEdits();
  output::RefreshTable(app_, Variant(state_.CurrentTable()));
  try {
    std::string address = excel::ToText(
        config::ReadSetting(app_, Variant(state_.CurrentTable()), config::kAddressColumn));
    excel::Range range = app_.GetRange(address);
    range.GetWorksheet().Activate();
    range.Select();
  } catch (const excel::HostError&) {
    // A whole-sheet address or a name that is gone: the view stays where it is.
  }
}

void FormLumora::CommandButtonTableRefreshAll_Click() {
  if (!HasTable()) return;
  SavePendingQueryEdits();
  for (int t = 1, count = tables_.ListCount(); t <= count; ++t) {
    if (!IsInteractive(app_, t)) output::RefreshTable(app_, Variant(t));
  }
}

}  // namespace lumora::editor
