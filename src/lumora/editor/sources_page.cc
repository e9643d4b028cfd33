// The pages "Источники" and "Связи": the data source of the current query, the tables it
// offers, the query's sources with their aliases (removing one removes everything that
// names it), the field lists built from the sources, and the joins between sources.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lumora/config/query_settings.h"
#include "lumora/config/separated_list.h"
#include "lumora/config/table_settings.h"
#include "lumora/data/ado.h"
#include "lumora/data/platform_error.h"
#include "lumora/editor/form_lumora.h"
#include "lumora/query/current_query.h"
#include "lumora/query/definition_list.h"
#include "lumora/query/name_quoting.h"
#include "platform/adodb/ado_error.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/excel/conversions.h"
#include "platform/excel/host_error.h"
#include "platform/excel/names.h"
#include "platform/excel/range.h"
#include "platform/excel/unicode.h"
#include "platform/excel/workbook.h"
#include "platform/xlsx/atomic_file.h"

namespace lumora::editor {

namespace excel = platform::excel;
namespace forms = platform::forms;
using config::BlockCell;
using query::QueryOptionField;

namespace {

// The text shown for an empty source option. ReloadDataSourceBox maps empty to it, and
// ComboBoxQuerySource_Change maps it back to empty.
constexpr const char* kThisWorkbook = "Эта книга";
// Source rows hold the table in column 0 and its alias here.
constexpr int kAliasColumn = 1;

// The provider's own tables that no query reads: the workbook's hidden sheets named
// "_Name_" and sheet-level system names such as "Лист1$_FilterDatabase".
bool IsSystemTable(std::string_view name) {
  // For example, "_X_$" counts as a hidden sheet. The size check keeps the two-character "_$" out.
  // "Лист1$_FilterDatabase" matches through "$_".
  bool hidden_sheet = name.size() >= 3 && name.front() == '_' && name.ends_with("_$");
  return hidden_sheet || name.find("$_") != std::string_view::npos;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  // Both texts are lowered with the host's LowerCase, so the match ignores case the way the host
  // does.
  return excel::LowerCase(text).starts_with(excel::LowerCase(prefix));
}

}  // namespace

std::string FormLumora::CurrentOption(QueryOptionField field) {
  return config::QueryOption(app_, state_, static_cast<int>(field), 0, 0);
}

// The source guard is set while the box text is changed, so ComboBoxQuerySource_Change returns
// early instead of clearing the query.
void FormLumora::ReloadDataSourceBox() {
  if (!HasTable()) return;
  std::string source = CurrentOption(QueryOptionField::QuerySource);
  state_.SetSourceGuard(true);
  query_source_.SetText(source.empty() ? kThisWorkbook : source);
  state_.SetSourceGuard(false);
  ListSourceTables(source);
}

// Rebuilds the table list, the output combo and the address list. The output combo starts with an
// empty item, so no output can be chosen.
void FormLumora::ListSourceTables(const std::string& connection) {
  auto& names = form_.Get<forms::ListBox>("ListBoxNames");
  auto& query_output = form_.Get<forms::ComboBox>("ComboBoxQueryOutput");
  names.Clear();
  // The address text is saved before the list is cleared and put back afterwards, so rebuilding
  // keeps the table's address.
  std::string address = address_.Text();
  address_.Clear();
  query_output.Clear();
  query_output.AddItem("");
  if (excel::Workbook* book = app_.ActiveWorkbook()) {
    excel::Names& book_names = book->GetNames();
    for (int i = 1; i <= book_names.Count(); ++i) {
      excel::Name& name = book_names.Item(i);
      // Hidden names are offered nowhere.
      if (!name.Visible()) continue;
      try {
        // Only areas of several rows can take a query's output.
        if (name.RefersToRange().RowsCount() > 1) query_output.AddItem(name.GetName());
      } catch (const excel::HostError&) {
        continue;  // a name on a constant or a deleted sheet is no area at all
      }
      address_.AddItem(name.GetName());
    }
    excel::Worksheets& sheets = book->GetWorksheets();
    for (int i = 1; i <= sheets.Count(); ++i) {
      // Each visible sheet is offered in the "Sheet$" form to both lists.
      if (sheets.Item(i).Visible() != excel::SheetVisibility::Visible) continue;
      query_output.AddItem(sheets.Item(i).Name() + "$");
      address_.AddItem(sheets.Item(i).Name() + "$");
    }
  }
  address_.SetText(address);
  // The table list comes from a connection opened with the current query's header flag.
  bool header = query::OptionFlagIsOn(CurrentOption(QueryOptionField::QueryHeader));
  try {
    data::UseConnection(app_, connection, true, header);
    data::ADO& ado = data::SharedAdo(app_);
    // Without an open connection the table list simply stays empty.
    if (ado.Connection == nullptr ||
        ado.Connection->State() != platform::adodb::ObjectState::Open) {
      return;
    }  // a connection gone
    // In the Tables schema the fourth restriction is TABLE_TYPE, so only rows of type "Table" are
    // read.
    auto schema = ado.Connection->OpenSchema(
        platform::adodb::SchemaKind::Tables,
        {excel::Variant(), excel::Variant(), excel::Variant(), excel::Variant("Table")});
    for (; !schema->Eof(); schema->MoveNext()) {
      std::string table = excel::ToText(schema->GetFields().Item("TABLE_NAME").Value());
      if (!IsSystemTable(table)) names.AddItem(table);
    }
    schema->Close();
  } catch (...) {
    // A data source that cannot be opened offers no tables; the page stays usable.
    last_ignored_failure_ = data::PlatformErrorMessage();
  }
}

// The guard stops this handler when ReloadDataSourceBox, or this handler itself, sets the box
// text. Choosing a new source clears every cell of the current query before the source option is
// stored.
void FormLumora::ComboBoxQuerySource_Change() {
  if (state_.SourceGuard() || !HasTable()) return;
  std::string source = query_source_.Text();
  ClearQuery();
  std::string connection = source == kThisWorkbook ? "" : source;
  query::SetQueryOption(app_, state_, QueryOptionField::QuerySource, connection);
  ListSourceTables(connection);
  state_.SetSourceGuard(true);
  // The chosen text is put back under the guard, so the box shows the choice whatever the reloads
  // left in it.
  query_source_.SetText(source);
  state_.SetSourceGuard(false);
}

// Returns a table's column names, cached per source, header flag and table. The cache is emptied
// whenever the active workbook's file stamp changes, or when a workbook appears or goes.
std::vector<std::string> FormLumora::SourceFields(const std::string& table) {
  std::vector<std::string> fields;
  try {
    const std::string source = CurrentOption(QueryOptionField::QuerySource);
    bool header = query::OptionFlagIsOn(CurrentOption(QueryOptionField::QueryHeader));
    const std::optional<platform::xlsx::FileStamp> file =
        app_.ActiveWorkbook() ? platform::xlsx::StampOf(app_.ActiveWorkbook()->FullName())
                              : std::nullopt;
    if (file != source_fields_file_) {
      source_fields_.clear();
      source_fields_file_ = file;
    }
    // For example, an empty source with headers on and table T gives the key "\n1\nT".
    const std::string key = source + '\n' + (header ? "1" : "0") + '\n' + table;
    if (auto known = source_fields_.find(key); known != source_fields_.end()) return known->second;
    data::UseConnection(app_, source, false, header);
    data::ADO& ado = data::SharedAdo(app_);
    // The column schema reads a workbook table's header row alone; "select top 1 *" would
    // load the whole table first. A provider without the schema, or a table it does not list
    // (an empty one, or one the query then reports as unknown), goes the query's way.
    if (ado.Connection != nullptr) try {
        auto schema = ado.Connection->OpenSchema(
            platform::adodb::SchemaKind::Columns,
            {excel::Variant(), excel::Variant(),
             excel::Variant(query::UnquoteName(query::QuoteName(table)))});
        for (; !schema->Eof(); schema->MoveNext()) {
          fields.push_back(excel::ToText(schema->GetFields().Item("COLUMN_NAME").Value()));
        }
      } catch (const platform::adodb::AdoError&) {
        // A failing column schema drops any names read so far and falls back to the query.
        fields.clear();
      }
    // The query also runs when the schema listed no columns for the table.
    if (fields.empty()) {
      platform::adodb::Fields found =
          ado.Query("select top 1 * from " + query::QuoteName(table)).GetFields();
      for (int i = 0; i < found.Count(); ++i) fields.push_back(found.Item(i).Name());
    }
    // An empty but successful result is cached too, so the table is not asked again until the file
    // stamp changes.
    source_fields_[key] = fields;
  } catch (...) {
    // After a failure, nothing is cached and an empty list is returned, so the next call tries
    // again.
    data::PlatformErrorMessage();  // any other exception goes on
    app_.Ui().MsgBox("Заголовок таблицы " + table + " не задан",
                     excel::msgbox::kCritical | excel::msgbox::kOkOnly, "Lumora");
    fields.clear();
  }
  return fields;
}

// Both lists get the same references, alias.field with each part quoted, in source order. The
// criteria combo selects its first item once any source has fields.
void FormLumora::LoadFieldLists() {
  auto& fields = form_.Get<forms::ListBox>("ListBoxFields");
  auto& criteria = form_.Get<forms::ComboBox>("ComboBoxCriteriaField");
  fields.Clear();
  criteria.Clear();
  auto& sources = form_.Get<forms::ListBox>("ListBoxSources");
  for (int row = 0; row < sources.ListCount(); ++row) {
    // SourceFields reads the table named in column 0 of the row.
    std::vector<std::string> names = SourceFields(sources.List(row, 0));
    std::string alias = query::QuoteName(sources.List(row, kAliasColumn));
    for (const std::string& name : names) {
      std::string reference = alias + "." + query::QuoteName(name);
      fields.AddItem(reference);
      criteria.AddItem(reference);
    }
    if (!names.empty()) criteria.SetListIndex(0);
  }
}

// The sources list is filled first, because the field lists, the join combo and the join page's
// visibility all read it.
void FormLumora::ReloadSourcesPage() {
  ReloadListPage(form_.Get<forms::ListBox>("ListBoxSources"), static_cast<int>(BlockCell::Sources));
  LoadFieldLists();
  FillJoinTable1();
  ShowJoinPage();
  form_.Get<forms::TextBox>("TextBoxTableAlias").SetText("");
}

void FormLumora::ShowJoinPage() {
  int count = form_.Get<forms::ListBox>("ListBoxSources").ListCount();
  // The join page is visible only when there are two or more sources.
  form_.Find("PageJoin")->SetVisible(count >= 2);
}

void FormLumora::FillJoinTable1() {
  auto& table1 = form_.Get<forms::ComboBox>("ComboBoxJoinTable1");
  table1.Clear();
  auto& sources = form_.Get<forms::ListBox>("ListBoxSources");
  for (int row = 0; row < sources.ListCount(); ++row)
    table1.AddItem(sources.List(row, kAliasColumn));
}

// Each row is stored as "table,alias". FillJoinTable1 and LoadFieldLists read the list rows, not
// the cell. The SQL is rebuilt only after the cell is written, so the builder sees the new
// sources.
void FormLumora::SaveSources() {
  auto& sources = form_.Get<forms::ListBox>("ListBoxSources");
  std::vector<std::string> entries;
  for (int row = 0; row < sources.ListCount(); ++row) {
    entries.push_back(sources.List(row, 0) + "," + sources.List(row, kAliasColumn));
  }
  FillJoinTable1();
  query::SetQS(app_, state_, BlockCell::Sources, excel::Variant(query::JoinEntries(entries)));
  LoadFieldLists();
  RefreshQueryText();
  ShowJoinPage();
}

void FormLumora::CommandButtonSourceAdd_Click() {
  auto& names = form_.Get<forms::ListBox>("ListBoxNames");
  if (names.ListCount() == 0 || names.ListIndex() < 0) return;
  // The table is quoted once and serves as both the table name and the starting alias.
  std::string table = query::QuoteName(names.List(names.ListIndex(), 0));
  auto& sources = form_.Get<forms::ListBox>("ListBoxSources");
  sources.AddItem(table);
  sources.SetList(sources.ListCount() - 1, kAliasColumn, table);
  SaveSources();
}

// The alias is shown unquoted for editing; TextBoxTableAlias_Change quotes it again.
void FormLumora::ListBoxSources_Click() {
  auto& sources = form_.Get<forms::ListBox>("ListBoxSources");
  if (sources.ListIndex() < 0) return;
  form_.Get<forms::TextBox>("TextBoxTableAlias")
      .SetText(query::UnquoteName(sources.List(sources.ListIndex(), kAliasColumn)));
}

// Each keystroke requotes the selected row's alias and saves all sources. SaveSources runs even
// with no row selected.
void FormLumora::TextBoxTableAlias_Change() {
  if (!HasTable()) return;
  auto& sources = form_.Get<forms::ListBox>("ListBoxSources");
  if (sources.ListIndex() >= 0) {
    std::string alias = form_.Get<forms::TextBox>("TextBoxTableAlias").Text();
    sources.SetList(sources.ListIndex(), kAliasColumn, query::QuoteName(alias));
  }
  SaveSources();
}

// Keeps the entries the predicate rejects. The cell is rewritten only when the joined result
// differs from the stored text.
void FormLumora::RemoveEntries(BlockCell cell,
                               const std::function<bool(const std::string&)>& names_alias) {
  std::vector<std::string> kept;
  std::string stored = query::QueryCell(app_, state_, cell);
  for (const std::string& entry : query::SplitEntries(stored)) {
    if (!names_alias(entry)) kept.push_back(entry);
  }
  std::string rewritten = query::JoinEntries(kept);
  if (rewritten != stored) query::SetQS(app_, state_, cell, excel::Variant(rewritten));
}

// The alias is the quoted text from column 1. With alias A the prefix is "A.", so a column entry
// whose field 1 is "a.x" is removed, since the match ignores case.
void FormLumora::CommandButtonSourceDelete_Click() {
  auto& sources = form_.Get<forms::ListBox>("ListBoxSources");
  int row = sources.ListIndex();
  if (sources.ListCount() == 0 || row < 0) return;
  std::string alias = sources.List(row, kAliasColumn);
  std::string prefix = alias + ".";
  auto field_names_alias = [&](const std::string& entry) {
    return StartsWithIgnoreCase(query::EntryField(entry, 1), prefix);
  };
  RemoveEntries(BlockCell::Columns, field_names_alias);
  // Fields 2 and 4 of a join entry are the two aliases, as laid out by CommandButtonJoinAdd_Click.
  RemoveEntries(BlockCell::Join, [&](const std::string& entry) {
    return excel::EqualsIgnoreCase(query::EntryField(entry, 2), alias) ||
           excel::EqualsIgnoreCase(query::EntryField(entry, 4), alias);
  });
  // Criteria are matched on the prefix anywhere in the entry, not only in one field.
  RemoveEntries(BlockCell::Criteria, [&](const std::string& entry) {
    return excel::LowerCase(entry).find(excel::LowerCase(prefix)) != std::string::npos;
  });
  RemoveEntries(BlockCell::GroupFields, field_names_alias);
  RemoveEntries(BlockCell::GroupFieldsFunc, field_names_alias);
  RemoveEntries(BlockCell::SortFields, field_names_alias);
  sources.RemoveItem(row);
  SaveSources();
  RefreshQueryText();
  // The other pages show the shortened lists at once: storing the pending pages before an
  // output would otherwise write the removed entries back.
  ReloadColumnsPage();
  ReloadCriteriaPage();
  ReloadJoinPage();
  ReloadSortPage();
  ReloadGroupsPage();
}

// Refills the join list from the stored cell and the first-table combo from the current sources.
void FormLumora::ReloadJoinPage() {
  ReloadListPage(form_.Get<forms::ListBox>("ListBoxJoin"), static_cast<int>(BlockCell::Join));
  FillJoinTable1();
}

// Splits each "alias.field" reference at "." and returns the second part for items whose first
// part equals the alias exactly, case included.
std::vector<std::string> FormLumora::FieldsOfAlias(const std::string& alias) {
  std::vector<std::string> names;
  auto& fields = form_.Get<forms::ListBox>("ListBoxFields");
  for (int i = 0; i < fields.ListCount(); ++i) {
    std::vector<std::string> parts = config::SplitFields(fields.List(i, 0), ".");
    if (parts.size() >= 2 && parts[0] == alias) names.push_back(parts[1]);
  }
  return names;
}

// Selects the first item whenever the box has any.
void FormLumora::FillCombo(forms::ComboBox& box, const std::vector<std::string>& items) {
  box.Clear();
  for (const std::string& item : items) box.AddItem(item);
  if (box.ListCount() > 0) box.SetListIndex(0);
}

// The second-table combo offers every alias except the one chosen here. The second field combo is
// cleared until a second table is chosen.
void FormLumora::ComboBoxJoinTable1_Change() {
  auto& table2 = form_.Get<forms::ComboBox>("ComboBoxJoinTable2");
  form_.Get<forms::ComboBox>("ComboBoxJoinField2").Clear();
  std::string chosen = form_.Get<forms::ComboBox>("ComboBoxJoinTable1").Text();
  std::vector<std::string> others;
  auto& sources = form_.Get<forms::ListBox>("ListBoxSources");
  for (int row = 0; row < sources.ListCount(); ++row) {
    if (sources.List(row, kAliasColumn) != chosen)
      others.push_back(sources.List(row, kAliasColumn));
  }
  FillCombo(table2, others);
  FillCombo(form_.Get<forms::ComboBox>("ComboBoxJoinField1"), FieldsOfAlias(chosen));
}

void FormLumora::ComboBoxJoinTable2_Change() {
  std::string chosen = form_.Get<forms::ComboBox>("ComboBoxJoinTable2").Text();
  FillCombo(form_.Get<forms::ComboBox>("ComboBoxJoinField2"), FieldsOfAlias(chosen));
}

void FormLumora::CommandButtonJoinAdd_Click() {
  auto text = [&](const char* name) { return form_.Get<forms::ComboBox>(name).Text(); };
  // Row layout: 0 and 2 are the "все" flags of the two tables, 1 and 3 the aliases, 4 and 6 the
  // fields, 5 the operator.
  std::vector<std::string> row = {
      form_.Get<forms::CheckBox>("CheckBoxJoinTableLeft1").Value() ? "все" : "",
      text("ComboBoxJoinTable1"),
      form_.Get<forms::CheckBox>("CheckBoxJoinTableLeft2").Value() ? "все" : "",
      text("ComboBoxJoinTable2"),
      text("ComboBoxJoinField1"),
      text("ComboBoxJoinOperator"),
      text("ComboBoxJoinField2"),
      ""};  // the eighth, always empty field: the row stores back as the entry it is
  // The two flags may stay empty; a missing alias, field or operator adds nothing.
  for (int i : {1, 3, 4, 5, 6}) {
    if (row[static_cast<size_t>(i)].empty()) return;
  }
  auto& joins = form_.Get<forms::ListBox>("ListBoxJoin");
  joins.AddItem(row[0]);
  for (size_t i = 1; i < row.size(); ++i)
    joins.SetList(joins.ListCount() - 1, static_cast<int>(i), row[i]);
  SaveJoins();
}

void FormLumora::CommandButtonJoinDel_Click() {
  auto& joins = form_.Get<forms::ListBox>("ListBoxJoin");
  if (joins.ListCount() == 0 || joins.ListIndex() < 0) return;
  joins.RemoveItem(joins.ListIndex());
  SaveJoins();
}

// Each of the seven columns is followed by a comma. For example, the row все,A,,B,f1,=,f2 becomes
// "все,A,,B,f1,=,f2,", whose trailing comma yields the empty eighth field.
void FormLumora::SaveJoins() {
  auto& joins = form_.Get<forms::ListBox>("ListBoxJoin");
  std::vector<std::string> entries;
  for (int row = 0; row < joins.ListCount(); ++row) {
    std::string entry;
    for (int column = 0; column < 7; ++column) entry += joins.List(row, column) + ",";
    entries.push_back(entry);
  }
  query::SetQS(app_, state_, BlockCell::Join, excel::Variant(query::JoinEntries(entries)));
  RefreshQueryText();
}

}  // namespace lumora::editor
