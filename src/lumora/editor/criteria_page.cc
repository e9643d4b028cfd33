// The page "Условия": the current query's conditions as a list (the first without a
// connective), added from the connective, field, operator and value boxes, edited as free
// text or deleted; and the value lookup that fills the value box with ready-made literals.
// Every change stores the whole list and rebuilds the SQL text.
#include <string>
#include <string_view>
#include <vector>

#include "lumora/data/criteria_values.h"
#include "lumora/editor/form_lumora.h"
#include "lumora/query/current_query.h"
#include "lumora/query/definition_list.h"
#include "platform/excel/conversions.h"

namespace lumora::editor {

namespace excel = platform::excel;
namespace forms = platform::forms;
using config::BlockCell;
using forms::Event;
using query::QueryOptionField;

namespace {

// The connectives a condition may begin with, each followed by its blank.
constexpr std::string_view kConnectives[] = {"И ", "ИЛИ "};

}  // namespace

void FormLumora::WireCriteriaPage() {
  auto wire = [&](const char* control, Event event, void (FormLumora::*handler)()) {
    Wire(*form_.Find(control), event, handler);
  };
  wire("CommandButtonCriteriaAdd", Event::Click, &FormLumora::CommandButtonCriteriaAdd_Click);
  wire("CommandButtonCriteriaDel", Event::Click, &FormLumora::CommandButtonCriteriaDel_Click);
  wire("ListBoxCriteria", Event::Click, &FormLumora::ListBoxCriteria_Click);
  wire("TextBoxCriteria", Event::AfterUpdate, &FormLumora::TextBoxCriteria_AfterUpdate);
  wire("ComboBoxCriteriaField", Event::Change, &FormLumora::ComboBoxCriteriaField_Change);
  wire("CommandButtonCriteriaGetValues", Event::Click,
       &FormLumora::CommandButtonCriteriaGetValues_Click);
}

// The list and the edit box are emptied before the table check, so a missing table shows nothing.
void FormLumora::LoadCriteria() {
  auto& list = form_.Get<forms::ListBox>("ListBoxCriteria");
  list.Clear();
  form_.Get<forms::TextBox>("TextBoxCriteria").SetText("");
  if (!HasTable()) return;
  // A condition is one entry, commas included: the list keeps it whole in one column.
  for (const std::string& entry :
       query::SplitEntries(query::QueryCell(app_, state_, BlockCell::Criteria))) {
    list.AddItem(entry);
    // Each added row is selected in turn, which leaves the last condition selected.
    list.SetListIndex(list.ListCount() - 1);
  }
}

void FormLumora::SaveCriteria() {
  if (!HasTable()) return;
  auto& list = form_.Get<forms::ListBox>("ListBoxCriteria");
  std::vector<std::string> entries;
  for (int row = 0; row < list.ListCount(); ++row) entries.push_back(list.List(row, 0));
  std::string joined = query::JoinEntries(entries);
  // The cell is written only when the joined text differs, but the SQL text is rebuilt every time.
  if (joined != query::QueryCell(app_, state_, BlockCell::Criteria)) {
    query::SetQS(app_, state_, BlockCell::Criteria, excel::Variant(joined));
  }
  RefreshQueryText();
}

void FormLumora::CommandButtonCriteriaAdd_Click() {
  auto text = [&](const char* name) { return form_.Get<forms::ComboBox>(name).Text(); };
  const std::string connective = text("ComboBoxCriteriaANDOR");
  const std::string field = text("ComboBoxCriteriaField");
  const std::string op = text("ComboBoxCriteriaOperator");
  const std::string value = text("ComboBoxCriteriaValue");
  // All four boxes must be filled, including the connective, even though the first condition drops
  // it.
  if (connective.empty() || field.empty() || op.empty() || value.empty()) return;
  auto& list = form_.Get<forms::ListBox>("ListBoxCriteria");
  std::string condition =
      (list.ListCount() > 0 ? connective + " " : "") + field + " " + op + " " + value;
  list.AddItem(condition);
  list.SetListIndex(list.ListCount() - 1);
  SaveCriteria();
}

void FormLumora::CommandButtonCriteriaDel_Click() {
  auto& list = form_.Get<forms::ListBox>("ListBoxCriteria");
  if (list.ListIndex() >= 0) {
    list.RemoveItem(list.ListIndex());
    form_.Get<forms::TextBox>("TextBoxCriteria").SetText("");
  }
  // Whatever remains, the first condition stands without a connective.
  if (list.ListCount() > 0) {
    const std::string& first = list.List(0, 0);
    for (std::string_view connective : kConnectives) {
      if (first.starts_with(connective)) {
        list.SetList(0, 0, first.substr(connective.size()));
        break;
      }
    }
  }
  // Runs even when no row was selected, so the list is still normalised and saved.
  SaveCriteria();
}

void FormLumora::ListBoxCriteria_Click() {
  auto& list = form_.Get<forms::ListBox>("ListBoxCriteria");
  if (list.ListIndex() < 0) return;
  form_.Get<forms::TextBox>("TextBoxCriteria").SetText(list.List(list.ListIndex(), 0));
}

void FormLumora::TextBoxCriteria_AfterUpdate() {
  auto& list = form_.Get<forms::ListBox>("ListBoxCriteria");
  if (list.ListIndex() >= 0) {
    // The edited free text replaces the selected row as typed. With no row selected the list is
    // only saved again.
    list.SetList(list.ListIndex(), 0, form_.Get<forms::TextBox>("TextBoxCriteria").Text());
  }
  SaveCriteria();
}

void FormLumora::ComboBoxCriteriaField_Change() {
  auto& value = form_.Get<forms::ComboBox>("ComboBoxCriteriaValue");
  // The looked-up values belong to the previous field, so both the list and the text are emptied.
  value.Clear();
  value.SetText("");
}

void FormLumora::CommandButtonCriteriaGetValues_Click() {
  if (!HasTable()) return;
  data::CriteriaValueRequest request;
  request.field_reference = form_.Get<forms::ComboBox>("ComboBoxCriteriaField").Text();
  request.sources = query::QueryCell(app_, state_, BlockCell::Sources);
  // The lookup runs against the current query's sources, its connection and its header flag, the
  // same settings ExecuteQuery reads for the query.
  request.connection = CurrentOption(QueryOptionField::QuerySource);
  request.header = query::OptionFlagIsOn(CurrentOption(QueryOptionField::QueryHeader));
  auto& value = form_.Get<forms::ComboBox>("ComboBoxCriteriaValue");
  value.Clear();
  for (std::string& entry : data::CriteriaValues(app_, request)) value.AddItem(std::move(entry));
  // The first returned value is put into the box ready to use. With no values the box is left
  // empty, and it takes the focus either way.
  if (value.ListCount() > 0) value.SetText(value.List(0, 0));
  value.SetFocus();
}

}  // namespace lumora::editor
