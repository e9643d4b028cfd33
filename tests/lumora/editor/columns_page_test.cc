// The page "Колонки" driven as a person drives it: the arrow buttons, the calculated column,
// the expression and name boxes with the name quoting, and removal taking the column's
// grouping, aggregate and sort entries with it.
#include <functional>
#include <string>
#include <vector>

#include "tests/lumora/editor/query_page_fixture.h"

namespace lumora::editor::testing {
namespace {

using config::BlockCell;

// Each test starts from one source, [Данные$], aliased d. Its fields Город and Сумма fill
// ListBoxFields, and the Columns list stores entries separated by ";", each as expression,name.
class ColumnsPageTest : public QueryPageTest {
 protected:
  ColumnsPageTest() { SetQuery(BlockCell::Sources, "[Данные$],d"); }
};

// One button scenario; selected and selected_after are ListBoxColumns rows, with -1 meaning no
// selection.
struct ButtonCase {
  const char* what;
  const char* before;  // Columns before
  int selected;        // row of ListBoxColumns clicked first; -1: none
  const char* button;
  int clicks;
  const char* after;  // Columns after
  int selected_after;
};

// Trace "v twice" on a,b,c with row 0 selected: the first click gives b,a,c on row 1, the second
// gives b,c,a on row 2. "+" appends 0,Поле, and ">" takes the first field of ListBoxFields.
TEST_F(ColumnsPageTest, ButtonsStoreTheWholeListAndRebuild) {
  const ButtonCase cases[] = {
      {"^ on the first", "a,A;b,B", 0, "CommandButtonColumnsUp", 1, "a,A;b,B", 0},
      {"v on the last", "a,A;b,B", 1, "CommandButtonColumnsDown", 1, "a,A;b,B", 1},
      {"^ without selection", "a,A;b,B", -1, "CommandButtonColumnsUp", 1, "a,A;b,B", -1},
      {"v without selection", "a,A;b,B", -1, "CommandButtonColumnsDown", 1, "a,A;b,B", -1},
      {"< without selection", "a,A;b,B", -1, "CommandButtonColumnDelField", 1, "a,A;b,B", -1},
      {"<< without columns", "", -1, "CommandButtonColumnDelFields", 1, "", -1},
      {"^ moves up", "a,A;b,B;c,C", 2, "CommandButtonColumnsUp", 1, "a,A;c,C;b,B", 1},
      {"v twice moves the same column", "a,A;b,B;c,C", 0, "CommandButtonColumnsDown", 2,
       "b,B;c,C;a,A", 2},
      {"< removes the selected", "a,A;b,B;c,C", 1, "CommandButtonColumnDelField", 1, "a,A;c,C", -1},
      {"<< removes all", "a,A;b,B", -1, "CommandButtonColumnDelFields", 1, "", -1},
      {"+ twice", "a,A", -1, "CommandButtonColumnsAdd", 2, "a,A;0,Поле;0,Поле", -1},
      {"> adds the first field", "", -1, "CommandButtonColumnAddField", 1, "d.Город,Город", -1},
      {">> appends every field", "x,X", -1, "CommandButtonColumnAddFilds", 1,
       "x,X;d.Город,Город;d.Сумма,Сумма", -1},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetQuery(BlockCell::Columns, c.before);
    // The built query is emptied first, so the check at the end shows that even a click that
    // changes nothing rebuilt and stored the SQL.
    SetQuery(BlockCell::Query, "");
    Save();
    Session([&](FormLumora& form, forms::UserActions& act) {
      Open(act, "Колонки");
      if (c.selected >= 0) act.SelectItem("ListBoxColumns", c.selected);
      for (int i = 0; i < c.clicks; ++i) act.Click(c.button);
      EXPECT_EQ(Stored(BlockCell::Columns), c.after);
      EXPECT_EQ(Get<forms::ListBox>(form, "ListBoxColumns").ListIndex(), c.selected_after);
      if (c.selected_after >= 0) {
        // The moved column stays selected and shown in the boxes.
        EXPECT_EQ(Get<forms::TextBox>(form, "TextBoxColumn").Text(),
                  Get<forms::ListBox>(form, "ListBoxColumns").List(c.selected_after, 0));
      }
      EXPECT_EQ(Stored(BlockCell::Query), BuiltFromStored());
    });
  }
}

// The sheet name "Лист 1" has a space, so fields are listed bracketed. The alias box shows the
// name without brackets, and a typed name is stored bracketed only when it needs it: "Итого в
// рублях" is bracketed, Итог is stored bare.
TEST_F(ColumnsPageTest, BoxesEditTheSelectedColumnWithTheNameQuoted) {
  excel::Worksheet& totals = book_->GetWorksheets().Add();
  totals.SetName("Лист 1");
  totals.Cells(1, 1).SetValues({{"Сумма итог"}, {5.0}});
  SetQuery(BlockCell::Sources, "[Лист 1$],[Лист 1$]");
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    Open(act, "Колонки");
    EXPECT_EQ(Column(Get<forms::ListBox>(form, "ListBoxFields")), Texts{"[Лист 1$].[Сумма итог]"});
    act.Click("CommandButtonColumnAddField");
    EXPECT_EQ(Stored(BlockCell::Columns), "[Лист 1$].[Сумма итог],[Сумма итог]");
    act.SelectItem("ListBoxColumns", 0);
    EXPECT_EQ(Get<forms::TextBox>(form, "TextBoxColumnAlias").Text(), "Сумма итог");
    act.TypeAndCommit("TextBoxColumnAlias", "Итого в рублях");
    EXPECT_EQ(Stored(BlockCell::Columns), "[Лист 1$].[Сумма итог],[Итого в рублях]");
    act.Type("TextBoxColumn", "[Лист 1$].[Сумма итог]");
    act.Type("TextBoxColumn", "[Лист 1$].[Сумма итог]*2");  // every keystroke is stored
    EXPECT_EQ(Stored(BlockCell::Columns), "[Лист 1$].[Сумма итог]*2,[Итого в рублях]");
    // The built SQL pairs the expression with its bracketed name and repeats the source text as
    // its own alias.
    EXPECT_EQ(Stored(BlockCell::Query),
              "SELECT \r\n[Лист 1$].[Сумма итог]*2 AS [Итого в рублях]\n"
              "FROM \r\n[Лист 1$] AS [Лист 1$]");
    act.TypeAndCommit("TextBoxColumnAlias", "Итог");
    EXPECT_EQ(Stored(BlockCell::Columns), "[Лист 1$].[Сумма итог]*2,Итог");
  });
}

// Splitting "[Отчёт 1.2].Город" at its first dot would give a name starting "2]", but the stored
// name is Город.
TEST_F(ColumnsPageTest, AColumnNameIsTheFieldAfterTheAliasEvenWhenTheAliasHoldsADot) {
  SetQuery(BlockCell::Sources, "[Данные$],[Отчёт 1.2]");
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    Open(act, "Колонки");
    EXPECT_EQ(Column(Get<forms::ListBox>(form, "ListBoxFields")).front(), "[Отчёт 1.2].Город");
    act.Click("CommandButtonColumnAddField");
    EXPECT_EQ(Stored(BlockCell::Columns), "[Отчёт 1.2].Город,Город");
  });
}

// Column 1, d.Сумма, goes. Group entry D.СУММА, aggregate d.Сумма and sort entry d.Сумма go with
// it, while Сумма(d.Сумма) and every d.Город entry stay.
TEST_F(ColumnsPageTest, RemovingAColumnRemovesItsGroupAggregateAndSortEntries) {
  SetQuery(BlockCell::Columns, "d.Город,Город;d.Сумма,Сумма;d.Город&'!',Метка");
  SetQuery(BlockCell::GroupFields, "d.Город;D.СУММА");
  SetQuery(BlockCell::GroupFieldsFunc, "d.Сумма,Сумма;d.Город&'!',Количество");
  SetQuery(BlockCell::SortFields, "Сумма(d.Сумма),Убывание;d.Сумма,Возрастание;d.Город,Убывание");
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    Open(act, "Колонки");
    act.SelectItem("ListBoxColumns", 1);
    act.Click("CommandButtonColumnDelField");
    EXPECT_EQ(Stored(BlockCell::Columns), "d.Город,Город;d.Город&'!',Метка");
    EXPECT_EQ(Stored(BlockCell::GroupFields), "d.Город");  // letter case ignored
    EXPECT_EQ(Stored(BlockCell::GroupFieldsFunc), "d.Город&'!',Количество");
    // The aggregate term does not begin with the expression: it stays.
    EXPECT_EQ(Stored(BlockCell::SortFields), "Сумма(d.Сумма),Убывание;d.Город,Убывание");
    EXPECT_EQ(Column(Get<forms::ListBox>(form, "ListBoxSortFields")),
              (Texts{"Сумма(d.Сумма)", "d.Город"}));
    // Storing the pages' lists before an output must not bring the removed entries back.
    act.Click("CommandButtonTableRefresh");
    EXPECT_EQ(Stored(BlockCell::SortFields), "Сумма(d.Сумма),Убывание;d.Город,Убывание");
    EXPECT_EQ(Stored(BlockCell::GroupFieldsFunc), "d.Город&'!',Количество");

    // Removing every column empties the group and aggregate lists and leaves only the sort term
    // that starts with no column expression. With no columns, the Query cell holds the error text.
    act.Click("CommandButtonColumnDelFields");
    EXPECT_EQ(Stored(BlockCell::Columns), "");
    EXPECT_EQ(Stored(BlockCell::GroupFields), "");
    EXPECT_EQ(Stored(BlockCell::GroupFieldsFunc), "");
    EXPECT_EQ(Stored(BlockCell::SortFields), "Сумма(d.Сумма),Убывание");
    EXPECT_EQ(Stored(BlockCell::Query), "ОШИБКА\r\nПоля таблиц в источнике выборки не заданы");
    form.ClearLastIgnoredFailure();
  });
}

// Source e is deleted on the Источники page and the table is output; the stored cells are read
// after the session ends. Every entry naming e goes, including the criteria and the join between d
// and e, while d.Город entries stay.
TEST_F(ColumnsPageTest, ColumnsOfARemovedSourceDoNotComeBackWhenTheTableIsOutput) {
  SetQuery(BlockCell::Sources, "[Данные$],d;[Данные$],e");
  SetQuery(BlockCell::Join, ",d,,e,Город,=,Город,");
  SetQuery(BlockCell::Columns, "d.Город,Город;e.Сумма,Сумма");
  SetQuery(BlockCell::Criteria, "e.Сумма > 1");
  SetQuery(BlockCell::GroupFields, "d.Город");
  SetQuery(BlockCell::GroupFieldsFunc, "e.Сумма,Сумма");
  SetQuery(BlockCell::SortFields, "e.Сумма,Убывание");
  Save();
  Session([&](FormLumora&, forms::UserActions& act) {
    Open(act, "Источники");
    act.SelectItem("ListBoxSources", 1);
    act.Click("CommandButtonSourceDelete");
    act.Click("CommandButtonTableRefresh");
  });
  EXPECT_EQ(Stored(BlockCell::Sources), "[Данные$],d");
  EXPECT_EQ(Stored(BlockCell::Columns), "d.Город,Город");
  EXPECT_EQ(Stored(BlockCell::Criteria), "");
  EXPECT_EQ(Stored(BlockCell::GroupFields), "d.Город");
  EXPECT_EQ(Stored(BlockCell::GroupFieldsFunc), "");
  EXPECT_EQ(Stored(BlockCell::SortFields), "");
  EXPECT_EQ(Stored(BlockCell::Join), "");
}

// The edit runs once the page is shown, and after is the Columns text expected once it has run.
struct BadListCase {
  const char* what;
  const char* before;
  std::function<void(forms::UserActions&)> edit;  // after the page is shown
  const char* after;
};

// The traces show malformed lists kept as they are. With ";;", row 1 is empty and row 2 is
// d.Сумма, and both the empty row and the trailing ";" survive the rename. With no separator, the
// whole text is one row, and "+" appends after it.
TEST_F(ColumnsPageTest, MalformedListsShowWhatTheyCanAndKeepWhatWasNotEdited) {
  const BadListCase cases[] = {
      {"a stray separator makes an empty row that stays", "d.Город,Г;;d.Сумма,С;",
       [](forms::UserActions& act) {
         act.SelectItem("ListBoxColumns", 2);
         act.TypeAndCommit("TextBoxColumnAlias", "Итог");
       },
       "d.Город,Г;;d.Сумма,Итог;"},
      {"a missing separator makes one row", "d.Город,Гd.Сумма,С",
       [](forms::UserActions& act) { act.Click("CommandButtonColumnsAdd"); },
       "d.Город,Гd.Сумма,С;0,Поле"},
      {"an alias no source bears moves like any column", "zz.Город,Г;d.Сумма,С",
       [](forms::UserActions& act) {
         act.SelectItem("ListBoxColumns", 0);
         act.Click("CommandButtonColumnsDown");
       },
       "d.Сумма,С;zz.Город,Г"},
      {"clicking a bracketed name leaves it as stored", "d.Город,[Г];d.Сумма,[С",
       [](forms::UserActions& act) {
         act.SelectItem("ListBoxColumns", 0);
         act.SelectItem("ListBoxColumns", 1);
       },
       "d.Город,[Г];d.Сумма,[С"},
      {"fields beyond the name are kept", "d.Город,Г,лишнее",
       [](forms::UserActions& act) {
         act.SelectItem("ListBoxColumns", 0);
         act.TypeAndCommit("TextBoxColumn", "d.Сумма");
       },
       "d.Сумма,Г,лишнее"},
  };
  for (const BadListCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetQuery(BlockCell::Columns, c.before);
    Save();
    Session([&](FormLumora&, forms::UserActions& act) {
      Open(act, "Колонки");
      // Showing the page alone must leave the stored list byte for byte as it was.
      EXPECT_EQ(Stored(BlockCell::Columns), c.before);
      c.edit(act);
      EXPECT_EQ(Stored(BlockCell::Columns), c.after);
      EXPECT_EQ(Stored(BlockCell::Query), BuiltFromStored());
    });
  }
  // None of the malformed lists may raise a message.
  EXPECT_TRUE(ui_.Messages().empty());
}

}  // namespace
}  // namespace lumora::editor::testing
