// The page "Группировки" driven as a person drives it: moving columns to the grouping and
// aggregate lists and back, the function box, the columns still offered, and lists stored
// with stray separators or names no source bears.
#include <functional>
#include <string>
#include <vector>

#include "tests/lumora/editor/query_page_fixture.h"

namespace lumora::editor::testing {
namespace {

using config::BlockCell;

// Query 1 of table Т reads [Данные$] under alias d and stores three columns, the third an
// expression, so the grouping page starts with three columns to offer. Tests may overwrite any of
// these cells before they call Save.
class GroupsPageTest : public QueryPageTest {
 protected:
  GroupsPageTest() {
    SetQuery(BlockCell::Sources, "[Данные$],d");
    // Columns hold expression,alias pairs joined by semicolons. The offered list shows the
    // expression in column 0 and the alias in column 1, and the steps below read it that way.
    SetQuery(BlockCell::Columns, "d.Город,Город;d.Сумма,Сумма;d.Сумма*2,Двойная");
  }
};

// One click on the grouping page, with the stored cells and offered list expected right after it.
// A null list means the button is clicked with no row selected first.
struct GroupStep {
  const char* list;  // the list whose row is clicked first; nullptr: none
  int row;
  const char* button;
  const char* groups;      // GroupFields after
  const char* aggregates;  // GroupFieldsFunc after
  std::vector<std::string> offered;
};

// Trace: d.Город goes to the groups. d.Сумма, then d.Сумма*2, go to the aggregates, each with the
// default word Сумма and the second joined by a semicolon. A click with nothing offered, or
// nothing selected, changes nothing. Deleted columns return to the end of the offered list.
TEST_F(GroupsPageTest, ColumnsMoveBetweenTheOfferedGroupingAndAggregateLists) {
  const GroupStep steps[] = {
      {"ListBoxFieldsForGroup",
       0,
       "CommandButtonGroupAdd",
       "d.Город",
       "",
       {"d.Сумма", "d.Сумма*2"}},
      {"ListBoxFieldsForGroup",
       0,
       "CommandButtonGroupFuncAdd",
       "d.Город",
       "d.Сумма,Сумма",
       {"d.Сумма*2"}},
      {"ListBoxFieldsForGroup",
       0,
       "CommandButtonGroupFuncAdd",
       "d.Город",
       "d.Сумма,Сумма;d.Сумма*2,Сумма",
       {}},
      {nullptr, 0, "CommandButtonGroupAdd", "d.Город", "d.Сумма,Сумма;d.Сумма*2,Сумма", {}},
      {"ListBoxGroupFields",
       0,
       "CommandButtonGroupDel",
       "",
       "d.Сумма,Сумма;d.Сумма*2,Сумма",
       {"d.Город"}},
      {nullptr, 0, "CommandButtonGroupDel", "", "d.Сумма,Сумма;d.Сумма*2,Сумма", {"d.Город"}},
      {"ListBoxGroupFieldsFunc",
       0,
       "CommandButtonGroupFuncDel",
       "",
       "d.Сумма*2,Сумма",
       {"d.Город", "d.Сумма"}},
  };
  // The constructors set their cells after the base fixture's save, so saving again puts them in
  // the file the editor reads.
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    Open(act, "Группировки");
    auto& offered = Get<forms::ListBox>(form, "ListBoxFieldsForGroup");
    EXPECT_EQ(offered.ListIndex(), 0);  // the page selects the first offered column
    EXPECT_EQ(Column(offered, 1), (Texts{"Город", "Сумма", "Двойная"}));
    for (const GroupStep& step : steps) {
      SCOPED_TRACE(step.button);
      if (step.list != nullptr) act.SelectItem(step.list, step.row);
      act.Click(step.button);
      EXPECT_EQ(Stored(BlockCell::GroupFields), step.groups);
      EXPECT_EQ(Stored(BlockCell::GroupFieldsFunc), step.aggregates);
      EXPECT_EQ(Column(offered), step.offered);
      // After every edit the Query cell must equal what the SQL builder makes of the block as it
      // is now stored.
      EXPECT_EQ(Stored(BlockCell::Query), BuiltFromStored());
    }
    // Moved back, the columns come last and nameless until the page is shown again.
    EXPECT_EQ(Column(offered, 1), (Texts{"", ""}));
    // Leaving the page and coming back refills the offered list from the stored Columns cell,
    // which brings back the aliases in column 1.
    ChoosePage(act, "Колонки");
    ChoosePage(act, "Группировки");
    EXPECT_EQ(Column(offered), (Texts{"d.Город", "d.Сумма"}));
    EXPECT_EQ(Column(offered, 1), (Texts{"Город", "Сумма"}));
  });
}

TEST_F(GroupsPageTest, TheFunctionBoxSetsTheSelectedAggregatesWord) {
  SetQuery(BlockCell::Columns, "d.Город,Город;d.Сумма,Сумма");
  SetQuery(BlockCell::GroupFields, "d.Город");
  SetQuery(BlockCell::GroupFieldsFunc, "d.Сумма,Сумма");
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    Open(act, "Группировки");
    // Both columns are in use, one grouped and one aggregated, so nothing is offered.
    EXPECT_EQ(Get<forms::ListBox>(form, "ListBoxFieldsForGroup").ListCount(), 0);
    act.SelectItem("ListBoxGroupFieldsFunc", 0);
    EXPECT_EQ(Get<forms::ComboBox>(form, "ComboBoxGroupFunc").Text(), "Сумма");
    // Choosing Количество rewrites only the selected aggregate's word, and the rebuilt SQL turns
    // it into COUNT.
    act.SelectItem("ComboBoxGroupFunc", act.ItemIndex("ComboBoxGroupFunc", "Количество"));
    EXPECT_EQ(Stored(BlockCell::GroupFieldsFunc), "d.Сумма,Количество");
    // The text is pinned byte for byte, including the bare \n that ends the select list before
    // FROM, while the other breaks are \r\n.
    EXPECT_EQ(Stored(BlockCell::Query),
              "SELECT \r\nd.Город AS Город,\r\nCOUNT(d.Сумма) AS Сумма\nFROM \r\n[Данные$] AS d"
              "\r\nGROUP BY \r\nd.Город");
  });
}

// One malformed preset: the three stored lists, the columns expected on offer, the person's edit,
// and the lists expected after it.
struct BadGroupsCase {
  const char* what;
  const char* columns;
  const char* groups;
  const char* aggregates;
  std::vector<std::string> offered;
  std::function<void(forms::UserActions&)> edit;
  const char* groups_after;
  const char* aggregates_after;
};

TEST_F(GroupsPageTest, MalformedListsShowWhatTheyCanAndKeepWhatWasNotEdited) {
  const BadGroupsCase cases[] = {
      {"stray separators stay; a stray column offers nothing",
       ";d.Город,Г;;d.Сумма,С;",
       "d.Город;;",
       "",
       {"d.Сумма"},
       [](forms::UserActions& act) {
         // Adding to a list with stray separators appends after the stored text as it is:
         // d.Город;; becomes d.Город;;;d.Сумма.
         act.SelectItem("ListBoxFieldsForGroup", 0);
         act.Click("CommandButtonGroupAdd");
       },
       "d.Город;;;d.Сумма",
       ""},
      {"an aggregate without a word is not given one by a click",
       "d.Город,Г;d.Сумма,С",
       "",
       "d.Сумма",
       {"d.Город"},
       [](forms::UserActions& act) { act.SelectItem("ListBoxGroupFieldsFunc", 0); },
       "",
       "d.Сумма"},
      {"a word not offered stays when clicked",
       "d.Город,Г;d.Сумма,С",
       "",
       "d.Сумма,Sum",
       {"d.Город"},
       [](forms::UserActions& act) { act.SelectItem("ListBoxGroupFieldsFunc", 0); },
       "",
       "d.Сумма,Sum"},
      {"an alias no source bears moves back like any column",
       "d.Город,Г",
       "zz.Город",
       "zz.Сумма,Сумма",
       {"d.Город"},
       [](forms::UserActions& act) {
         // zz matches no source, yet deleting its aggregate still empties the aggregates cell and
         // leaves the groups as they were.
         act.SelectItem("ListBoxGroupFieldsFunc", 0);
         act.Click("CommandButtonGroupFuncDel");
       },
       "zz.Город",
       ""},
  };
  for (const BadGroupsCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case rewrites all three cells and saves, so nothing carries over from the previous
    // case's session.
    SetQuery(BlockCell::Columns, c.columns);
    SetQuery(BlockCell::GroupFields, c.groups);
    SetQuery(BlockCell::GroupFieldsFunc, c.aggregates);
    Save();
    Session([&](FormLumora& form, forms::UserActions& act) {
      Open(act, "Группировки");
      EXPECT_EQ(Column(Get<forms::ListBox>(form, "ListBoxFieldsForGroup")), c.offered);
      c.edit(act);
      EXPECT_EQ(Stored(BlockCell::GroupFields), c.groups_after);
      EXPECT_EQ(Stored(BlockCell::GroupFieldsFunc), c.aggregates_after);
      // In every case the Columns cell keeps its preset text, stray separators included.
      EXPECT_EQ(Stored(BlockCell::Columns), c.columns);
    });
  }
  // No case raises a message box, even though each one starts from a malformed list.
  EXPECT_TRUE(ui_.Messages().empty());
}

}  // namespace
}  // namespace lumora::editor::testing
