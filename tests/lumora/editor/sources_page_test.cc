// The pages "Источники" and "Связи" driven as a person drives them: the tables a data source
// offers, adding, renaming and removing sources with the clean-up of what names them, the
// field lists, joins and a change of data source.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/lumora/editor/editor_fixture.h"

namespace lumora::editor::testing {
namespace {

using config::BlockCell;
using Texts = std::vector<std::string>;

// The second sheet's name has a blank in it, and so does one of its header fields. This is what
// brings out the quoted and bracketed names checked below.
class SourcesPageTest : public EditorTest {
 protected:
  SourcesPageTest() {
    excel::Worksheet& clients = book_->GetWorksheets().Add();
    clients.SetName("Лист 1");
    clients.Cells(1, 1).SetValues({{"Имя клиента", "Город"}, {"Иван", "Тула"}});
    // Adding a worksheet makes it the active sheet. The report sheet is activated again, so every
    // test starts from the report view.
    report_->Activate();
    SetRow(1, {"Т", "Итоги", true, false, 1, "", "", 0});
  }
  void SetQuery(BlockCell cell, const excel::Variant& value) {
    Config().Cells(2, config::QueryColumn(1, cell)).SetValues({{value}});
  }
  std::string Stored(BlockCell cell) { return QueryCellText(1, 1, cell); }
  static void OpenSources(forms::UserActions& act) {
    act.SelectItem("ListBoxTables", 0);
    act.ChooseTab("MultiPageMain", 0);
    act.ChooseTab("MultiPageConfig", act.ItemIndex("MultiPageConfig", "Источники"));
  }
  // Collects one column of every row of a list or combo box. Column 0 is the text a person sees.
  static Texts Column(const forms::ListControl& list, int column = 0) {
    Texts out;
    for (int i = 0; i < list.ListCount(); ++i) out.push_back(list.List(i, column));
    return out;
  }
};

TEST_F(SourcesPageTest, AddRenameAndJoinTwoSources) {
  SetQuery(BlockCell::QueryOptions, ";;;;;;;True");
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    OpenSources(act);
    Texts tables = Column(Get<forms::ListBox>(form, "ListBoxNames"));
    EXPECT_NE(std::find(tables.begin(), tables.end(), "Данные$"), tables.end());
    // A sheet name with a blank is offered in single quotes.
    EXPECT_NE(std::find(tables.begin(), tables.end(), "'Лист 1$'"), tables.end());
    for (const std::string& table : tables) {
      // Tables whose names contain "$_", and the config sheet itself, never appear among those
      // offered.
      EXPECT_TRUE(table.find("$_") == std::string::npos && table != "_Config_$") << table;
    }
    act.SelectItem("ListBoxNames", act.ItemIndex("ListBoxNames", "Данные$"));
    act.Click("CommandButtonSourceAdd");
    // A new source gets the bracketed table name as its alias.
    EXPECT_EQ(Stored(BlockCell::Sources), "[Данные$],[Данные$]");
    EXPECT_FALSE(form.Form().Find("PageJoin")->Visible());
    act.SelectItem("ListBoxNames", act.ItemIndex("ListBoxNames", "'Лист 1$'"));
    act.Click("CommandButtonSourceAdd");
    // The join page appears only once the query has two sources.
    EXPECT_TRUE(form.Form().Find("PageJoin")->Visible());
    // Fields are qualified by alias, and a field name with a blank is put in brackets.
    EXPECT_EQ(Column(Get<forms::ListBox>(form, "ListBoxFields")),
              (Texts{"[Данные$].Город", "[Данные$].Сумма", "['Лист 1$'].[Имя клиента]",
                     "['Лист 1$'].Город"}));
    act.SelectItem("ListBoxSources", 1);
    EXPECT_EQ(Get<forms::TextBox>(form, "TextBoxTableAlias").Text(), "'Лист 1$'");
    // Renaming the alias rewrites the Sources entry, and the field list follows at once.
    act.TypeAndCommit("TextBoxTableAlias", "К");
    EXPECT_EQ(Stored(BlockCell::Sources), "[Данные$],[Данные$];['Лист 1$'],К");
    EXPECT_EQ(Column(Get<forms::ListBox>(form, "ListBoxFields")).back(), "К.Город");

    act.ChooseTab("MultiPageConfig", act.ItemIndex("MultiPageConfig", "Связи"));
    act.SelectItem("ComboBoxJoinTable1", 0);
    // The second table box offers only the aliases other than the first table. The field box lists
    // the chosen table's fields without their alias.
    EXPECT_EQ(Column(Get<forms::ComboBox>(form, "ComboBoxJoinTable2")), Texts{"К"});
    EXPECT_EQ(Column(Get<forms::ComboBox>(form, "ComboBoxJoinField1")), (Texts{"Город", "Сумма"}));
    act.SelectItem("ComboBoxJoinField2", act.ItemIndex("ComboBoxJoinField2", "Город"));
    act.SelectItem("ComboBoxJoinOperator", 0);
    act.Click("CheckBoxJoinTableLeft1");
    act.Click("CommandButtonJoinAdd");
    // The join entry has eight comma-separated fields. The ticked left box writes "все" into the
    // first, the table and field choices fill their places, and the unset third and last fields
    // stay empty.
    EXPECT_EQ(Stored(BlockCell::Join), "все,[Данные$],,К,Город,=,Город,");
    EXPECT_NE(Stored(BlockCell::Query), "");
  });
  EXPECT_TRUE(ui_.Messages().empty());
}

TEST_F(SourcesPageTest, RemovingASourceRemovesWhatNamesItsAlias) {
  SetQuery(BlockCell::QueryOptions, ";;;;;;;True");
  SetQuery(BlockCell::Sources, "[Данные$],a;[Данные$],ab;['Лист 1$'],ba");
  SetQuery(BlockCell::Columns, "a.Город,Г;ab.Город,Г2;ba.Город,Г3");
  SetQuery(BlockCell::Criteria, "A.Сумма > 1;И ab.Сумма = 2;И ba.Город = 'Тула'");
  SetQuery(BlockCell::Join, "все,a,,ab,Город,=,Город,;,ab,,ba,Город,=,Город,");
  SetQuery(BlockCell::GroupFields, "a.Город;ab.Город");
  SetQuery(BlockCell::GroupFieldsFunc, "a.Сумма,Sum");
  SetQuery(BlockCell::SortFields, "Сумма(a.Сумма),Убывание;ab.Город,Возрастание");
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    OpenSources(act);
    act.SelectItem("ListBoxSources", 0);
    act.Click("CommandButtonSourceDelete");
    EXPECT_EQ(Stored(BlockCell::Sources), "[Данные$],ab;['Лист 1$'],ba");
    // Columns are dropped only by their alias prefix, so ba.Город stays here although the criteria
    // lose it.
    EXPECT_EQ(Stored(BlockCell::Columns), "ab.Город,Г2;ba.Город,Г3");
    // The criteria test looks for "a." anywhere, case ignored: ba.Город goes as well.
    EXPECT_EQ(Stored(BlockCell::Criteria), "И ab.Сумма = 2");
    // The entry joining a and ab goes, while the one joining ab and ba stays.
    EXPECT_EQ(Stored(BlockCell::Join), ",ab,,ba,Город,=,Город,");
    EXPECT_EQ(Stored(BlockCell::GroupFields), "ab.Город");
    EXPECT_EQ(Stored(BlockCell::GroupFieldsFunc), "");
    // The sort list is left as it was, even its entry built on a.Сумма.
    EXPECT_EQ(Stored(BlockCell::SortFields), "Сумма(a.Сумма),Убывание;ab.Город,Возрастание");
    EXPECT_TRUE(form.Form().Find("PageJoin")->Visible());
    act.SelectItem("ListBoxSources", 0);
    act.Click("CommandButtonSourceDelete");
    // Deleting the second source leaves one source. That hides the join page and empties the join
    // list.
    EXPECT_FALSE(form.Form().Find("PageJoin")->Visible());
    EXPECT_EQ(Stored(BlockCell::Join), "");
  });
}

TEST_F(SourcesPageTest, ASourceThatCannotBeReadKeepsItsRowAndSaysSo) {
  SetQuery(BlockCell::QueryOptions, ";;;;;;;True");
  SetQuery(BlockCell::Sources, "[Нет$],x;[Данные$],d");
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    OpenSources(act);
    EXPECT_EQ(Get<forms::ListBox>(form, "ListBoxSources").ListCount(), 2);
    // The unreadable source keeps its row but adds no fields, so only d's fields are listed.
    EXPECT_EQ(Column(Get<forms::ListBox>(form, "ListBoxFields")), (Texts{"d.Город", "d.Сумма"}));
  });
  ASSERT_FALSE(ui_.Messages().empty());
  for (const auto& message : ui_.Messages()) {
    EXPECT_EQ(message.prompt, "Заголовок таблицы [Нет$] не задан");
    // This title has no brackets, unlike the "[Lumora]" title of the clear confirmation.
    EXPECT_EQ(message.title, "Lumora");
  }
  EXPECT_EQ(Stored(BlockCell::Sources), "[Нет$],x;[Данные$],d");  // nothing rewritten
}

TEST_F(SourcesPageTest, ChangingTheDataSourceDiscardsTheDefinition) {
  SetQuery(BlockCell::QueryOptions, ";;;;;;;True");
  SetQuery(BlockCell::Sources, "[Данные$],[Данные$]");
  SetQuery(BlockCell::Columns, "[Данные$].Город,Город");
  SetQuery(BlockCell::QueryActive, false);
  // Each connection is stored in row 1 as "name^connection string". The name before the caret is
  // what the data-source box offers.
  Config().Cells(1, config::kConnectionsColumn).SetValues({{"Склад^DSN=lumora-missing"}});
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    OpenSources(act);
    act.SelectItem("ComboBoxQuerySource", act.ItemIndex("ComboBoxQuerySource", "Склад"));
    EXPECT_EQ(Stored(BlockCell::Sources), "");
    EXPECT_EQ(Stored(BlockCell::Columns), "");
    EXPECT_EQ(Stored(BlockCell::QueryActive), "True");
    // The chosen connection's name goes into field 7 of the options. The 23 separators that follow
    // complete the 30 fields.
    EXPECT_EQ(Stored(BlockCell::QueryOptions), ";;;;;;Склад" + std::string(23, ';'));
    EXPECT_EQ(Get<forms::ComboBox>(form, "ComboBoxQuerySource").Text(), "Склад");
    // The connection cannot be opened: it offers no tables, and the form goes on.
    EXPECT_EQ(Get<forms::ListBox>(form, "ListBoxNames").ListCount(), 0);
    act.SelectItem("ComboBoxQuerySource", 0);
    // Choosing item 0, the workbook itself, empties field 7 and leaves 29 bare separators. The
    // workbook's tables are offered again.
    EXPECT_EQ(Stored(BlockCell::QueryOptions), std::string(29, ';'));
    EXPECT_GT(Get<forms::ListBox>(form, "ListBoxNames").ListCount(), 0);
    form.ClearLastIgnoredFailure();
  });
}

}  // namespace
}  // namespace lumora::editor::testing
