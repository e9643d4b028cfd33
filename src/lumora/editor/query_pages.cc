// The query pages as far as the frame needs them: each list page shows the current query's
// stored list (one row per entry, one column per field, so storing it back gives the same
// text), the data-source box and the option page show the stored values, and the query-level
// controls follow the current query. The pages' own editing is added by their handlers.
#include "lumora/config/config_layout.h"
#include "lumora/config/query_settings.h"
#include "lumora/config/table_settings.h"
#include "lumora/data/ado.h"
#include "lumora/editor/form_lumora.h"
#include "lumora/editor/list_rows.h"
#include "lumora/query/current_query.h"
#include "lumora/query/definition_list.h"
#include "lumora/query/query_options.h"
#include "platform/excel/conversions.h"
#include "platform/excel/workbook.h"

namespace lumora::editor {

namespace excel = platform::excel;
namespace forms = platform::forms;
using config::BlockCell;
using query::QueryOptionField;

// Clears the list before the table check, so a form without a table shows an empty page. Otherwise
// it fills one row per entry of the current query's stored cell. The cell arrives as an int and is
// cast back to BlockCell.
void FormLumora::ReloadListPage(forms::ListBox& list, int cell) {
  list.Clear();
  if (!HasTable()) return;
  FillRows(list, query::QueryCell(app_, state_, static_cast<BlockCell>(cell)));
}

// Writes the joined rows only when they differ from the stored text, so an unchanged page costs no
// write. The current query is rebuilt in either case, so the builder always sees the pages' latest
// state.
void FormLumora::StoreListPage(forms::ListBox& list, int cell) {
  std::string joined = RowsText(list);
  if (joined != query::QueryCell(app_, state_, static_cast<BlockCell>(cell))) {
    query::SetQS(app_, state_, static_cast<BlockCell>(cell), excel::Variant(joined));
  }
  query::BuildCurrentQuery(app_, state_);
}

// The four Reload*Page methods only forward to the loaders of their pages, so callers can reload a
// page without knowing which loader it uses.
void FormLumora::ReloadColumnsPage() { LoadColumns(); }

void FormLumora::ReloadCriteriaPage() { LoadCriteria(); }

void FormLumora::ReloadSortPage() { LoadSorts(); }

void FormLumora::ReloadGroupsPage() { LoadGroups(); }

// The option lambda reads one field of the current query's option list. The flag lambda ticks a
// check box when OptionFlagIsOn accepts that field's text. The output combo and the top value get
// the raw option text.
void FormLumora::ReloadOptionPage() {
  if (!HasTable()) return;
  auto option = [&](QueryOptionField field) {
    return config::QueryOption(app_, state_, static_cast<int>(field), 0, 0);
  };
  auto flag = [&](const char* name, QueryOptionField field) {
    form_.Get<forms::CheckBox>(name).SetValue(query::OptionFlagIsOn(option(field)));
  };
  form_.Get<forms::CheckBox>("CheckBoxQueryActive")
      .SetValue(config::QueryIsActive(app_, state_.CurrentQuery(), state_.CurrentTable()));
  form_.Get<forms::TextBox>("TextBoxQueryName")
      .SetText(query::QueryCell(app_, state_, BlockCell::QueryName));
  flag("CheckBoxQueryHeader", QueryOptionField::QueryHeader);
  flag("CheckBoxQueryAttach", QueryOptionField::QueryAttach);
  flag("CheckBoxQueryHorz", QueryOptionField::QueryHorz);
  flag("CheckBoxQueryClearRange", QueryOptionField::QueryClearRange);
  flag("CheckBoxQueryDistinct", QueryOptionField::QueryDistinct);
  form_.Get<forms::ComboBox>("ComboBoxQueryOutput").SetText(option(QueryOptionField::QueryOutput));
  form_.Get<forms::TextBox>("TextBoxQueryTopValue")
      .SetText(option(QueryOptionField::QueryTopValue));
}

// Only the exact stored text "True" ticks the manual-query box; any other text, such as "true" or
// an empty cell, leaves it unticked. The name box and the active box repeat what ReloadOptionPage
// does, so the query-level controls follow a change of query without a full page reload.
void FormLumora::SetQueryLevelControls() {
  if (!HasTable()) return;
  manual_query_.SetValue(query::QueryCell(app_, state_, BlockCell::ManualQuery) == "True");
  query_text_.SetText(query::QueryCell(app_, state_, BlockCell::Query));
  form_.Get<forms::TextBox>("TextBoxQueryName")
      .SetText(query::QueryCell(app_, state_, BlockCell::QueryName));
  form_.Get<forms::CheckBox>("CheckBoxQueryActive")
      .SetValue(config::QueryIsActive(app_, state_.CurrentQuery(), state_.CurrentTable()));
}

// Stores the six list pages in this fixed order, and each store rebuilds the query. A final build
// then puts the SQL into the query box; when the builder returns nothing, the box keeps its text.
void FormLumora::SavePendingQueryEdits() {
  const struct {
    const char* list;
    BlockCell cell;
  } pages[] = {{"ListBoxColumns", BlockCell::Columns},
               {"ListBoxCriteria", BlockCell::Criteria},
               {"ListBoxJoin", BlockCell::Join},
               {"ListBoxSources", BlockCell::Sources},
               {"ListBoxSortFields", BlockCell::SortFields},
               {"ListBoxGroupFields", BlockCell::GroupFields}};
  for (const auto& page : pages) {
    StoreListPage(form_.Get<forms::ListBox>(page.list), static_cast<int>(page.cell));
  }
  if (auto sql = query::BuildCurrentQuery(app_, state_)) query_text_.SetText(*sql);
}

// The guard makes a nested call return at once while this handler runs. EndGuard clears it on
// every way out, including an exception, so the guard can never stay set.
void FormLumora::CheckBoxManualQuery_Change() {
  if (state_.ManualQueryGuard() || !HasTable()) return;
  state_.SetManualQueryGuard(true);
  struct EndGuard {
    FormState* state;
    ~EndGuard() { state->SetManualQueryGuard(false); }
  } end{&state_};
  // The SQL box can be edited only while manual mode is on.
  query_text_.SetLocked(!manual_query_.Value());
  // Turning manual mode off replaces the typed text with freshly built SQL; turning it on keeps
  // whatever text is shown.
  if (!manual_query_.Value()) {
    if (auto sql = query::BuildCurrentQuery(app_, state_, false)) query_text_.SetText(*sql);
  }
}

// Change only adjusts the display; the Boolean reaches the query's ManualQuery cell here, once the
// update is complete.
void FormLumora::CheckBoxManualQuery_AfterUpdate() {
  if (!HasTable()) return;
  query::SetQS(app_, state_, BlockCell::ManualQuery, excel::Variant(manual_query_.Value()));
}

// Stores the header flag as option text, then passes the new flag to data::UseConnection with an
// empty connection text right away.
void FormLumora::CheckBoxQueryHeader_AfterUpdate() {
  if (!HasTable()) return;
  bool header = form_.Get<forms::CheckBox>("CheckBoxQueryHeader").Value();
  query::SetQueryOption(app_, state_, QueryOptionField::QueryHeader, query::OptionFlagText(header));
  data::UseConnection(app_, "", true, header);
}

void FormLumora::TextBoxQuery_Change() {
  if (!HasTable()) return;
  // The box stores every text put into it; an unchanged text is not written again.
  if (query_text_.Text() != query::QueryCell(app_, state_, BlockCell::Query)) {
    // The text is written as it stands, typed or built.
    query::SetQS(app_, state_, BlockCell::Query, excel::Variant(query_text_.Text()));
  }
}

}  // namespace lumora::editor
