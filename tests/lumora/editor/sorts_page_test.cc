// The page "Сортировки" driven as a person drives it: the terms offered for an ungrouped and
// a grouped query, adding, ordering and removing terms, the direction box, and lists stored
// with stray separators or fields no entry should have.
#include <functional>
#include <string>
#include <vector>

#include "tests/lumora/editor/query_page_fixture.h"

namespace lumora::editor::testing {
namespace {

using config::BlockCell;

// Every test starts with one source aliased "d" and two columns, so the sort terms on offer are
// d.Город and d.Сумма.
class SortsPageTest : public QueryPageTest {
 protected:
  SortsPageTest() {
    SetQuery(BlockCell::Sources, "[Данные$],d");
    SetQuery(BlockCell::Columns, "d.Город,Город;d.Сумма,Сумма");
  }
};

TEST_F(SortsPageTest, AGroupedQueryOffersItsGroupingAndAggregateTerms) {
  SetQuery(BlockCell::SortFields, "d.Сумма,Убывание");
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    Open(act, "Сортировки");
    auto& offered = Get<forms::ListBox>(form, "ListBoxFieldsForSort");
    // d.Сумма is already in the sort list, so only the other field is offered. The offered list
    // leaves out every term already sorted.
    EXPECT_EQ(Column(offered), Texts{"d.Город"});
    ChoosePage(act, "Группировки");
    act.SelectItem("ListBoxFieldsForGroup", 0);
    act.Click("CommandButtonGroupAdd");
    act.SelectItem("ListBoxFieldsForGroup", 0);
    act.Click("CommandButtonGroupFuncAdd");
    ChoosePage(act, "Сортировки");
    // The term on a column no longer offered stays sorted until removed by hand.
    EXPECT_EQ(Column(offered), (Texts{"d.Город", "Сумма(d.Сумма)"}));
    // No sort entry is selected yet, so the direction box is disabled. The action helper refuses
    // to use it and throws, as a person could not pick from it.
    EXPECT_TRUE(Get<forms::ComboBox>(form, "ComboBoxSortMode").Enabled() == false);
    EXPECT_THROW(act.SelectItem("ComboBoxSortMode", 1), forms::UserActionError);

    act.SelectItem("ListBoxFieldsForSort", 1);
    // A term added this way is stored with "Возрастание" and leaves the offered list.
    act.Click("CommandButtonSortAdd");
    EXPECT_EQ(Stored(BlockCell::SortFields), "d.Сумма,Убывание;Сумма(d.Сумма),Возрастание");
    EXPECT_EQ(Column(offered), Texts{"d.Город"});
    act.SelectItem("ListBoxSortFields", 1);
    EXPECT_EQ(Get<forms::ComboBox>(form, "ComboBoxSortMode").Text(), "Возрастание");
    act.SelectItem("ComboBoxSortMode", act.ItemIndex("ComboBoxSortMode", "Убывание"));
    EXPECT_EQ(Stored(BlockCell::SortFields), "d.Сумма,Убывание;Сумма(d.Сумма),Убывание");
    // The second entry is still selected, so "Up" swaps it with the first.
    act.Click("CommandButtonSortUp");
    EXPECT_EQ(Stored(BlockCell::SortFields), "Сумма(d.Сумма),Убывание;d.Сумма,Убывание");
    act.SelectItem("ListBoxSortFields", 1);
    act.Click("CommandButtonSortDel");
    EXPECT_EQ(Stored(BlockCell::SortFields), "Сумма(d.Сумма),Убывание");
    // The removed d.Сумма is offered again. The aggregate term is not offered, because it is now
    // sorted.
    EXPECT_EQ(Column(offered), (Texts{"d.Город", "d.Сумма"}));
    // The aggregate sort term becomes SUM(d.Сумма) DESC in ORDER BY. The whole text is compared
    // byte for byte, including the single "\n" before FROM where the other breaks are "\r\n".
    EXPECT_EQ(Stored(BlockCell::Query),
              "SELECT \r\nd.Город AS Город,\r\nSUM(d.Сумма) AS Сумма\nFROM \r\n[Данные$] AS d"
              "\r\nGROUP BY \r\nd.Город\r\nORDER BY \r\nSUM(d.Сумма) DESC");
  });
}

// One row of the table-driven test below. before and after are whole SortFields texts, and button
// is the control clicked.
struct SortCase {
  const char* what;
  const char* before;
  int selected;  // row of ListBoxSortFields clicked first; -1: none
  const char* button;
  const char* after;
};

// Each case stores a list, opens the sort page, optionally selects a row and clicks one button. It
// then checks the whole stored list, and checks that the SQL equals what BuiltFromStored makes
// from it.
TEST_F(SortsPageTest, ButtonsStoreTheWholeOrderAndMalformedEntriesKeepTheirText) {
  const SortCase cases[] = {
      {"^ on the first", "d.Город,Возрастание;d.Сумма,Убывание", 0, "CommandButtonSortUp",
       "d.Город,Возрастание;d.Сумма,Убывание"},
      {"v on the last", "d.Город,Возрастание;d.Сумма,Убывание", 1, "CommandButtonSortDown",
       "d.Город,Возрастание;d.Сумма,Убывание"},
      {"v without selection", "d.Город,Возрастание;d.Сумма,Убывание", -1, "CommandButtonSortDown",
       "d.Город,Возрастание;d.Сумма,Убывание"},
      {"< without selection", "d.Город,Возрастание", -1, "CommandButtonSortDel",
       "d.Город,Возрастание"},
      {"v moves down", "d.Город,Возрастание;d.Сумма,Убывание", 0, "CommandButtonSortDown",
       "d.Сумма,Убывание;d.Город,Возрастание"},
      {"> adds the first offered term ascending", "d.Город,Убывание", -1, "CommandButtonSortAdd",
       "d.Город,Убывание;d.Сумма,Возрастание"},
      {"a term without a mode is not given one by a click", "d.Город;d.Сумма,Убывание", 0,
       "CommandButtonSortUp", "d.Город;d.Сумма,Убывание"},
      {"extra fields and stray separators move with their entries",
       "d.Город,Убывание,лишнее;;d.Сумма,Возрастание", 2, "CommandButtonSortUp",
       "d.Город,Убывание,лишнее;d.Сумма,Возрастание;"},
      {"a term on an alias no source bears", "zz.Город,Убывание;d.Сумма,Возрастание", 0,
       "CommandButtonSortDel", "d.Сумма,Возрастание"},
  };
  // In the stray-separator case, the empty entry takes a row of its own. Row 2 is therefore
  // d.Сумма, and moving it up pushes the empty entry to the end.
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetQuery(BlockCell::SortFields, c.before);
    Save();
    Session([&](FormLumora&, forms::UserActions& act) {
      Open(act, "Сортировки");
      if (c.selected >= 0) act.SelectItem("ListBoxSortFields", c.selected);
      // Opening the page and selecting a row must not rewrite the stored list. Only the click may
      // change it.
      EXPECT_EQ(Stored(BlockCell::SortFields), c.before);
      act.Click(c.button);
      EXPECT_EQ(Stored(BlockCell::SortFields), c.after);
      EXPECT_EQ(Stored(BlockCell::Query), BuiltFromStored());
    });
  }
  // No case, including the malformed ones, shows a message.
  EXPECT_TRUE(ui_.Messages().empty());
}

}  // namespace
}  // namespace lumora::editor::testing
