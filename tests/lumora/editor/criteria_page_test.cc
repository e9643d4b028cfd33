// The page "Условия" driven as a person drives it: conditions added with and without their
// connective, deleted (the new first one losing its connective), edited as free text; the
// value box emptied by another field; stored lists with stray separators shown as they are
// and never rewritten unless the person edits them.
#include <string>
#include <vector>

#include "tests/lumora/editor/criteria_fixture.h"

namespace lumora::editor::testing {
namespace {

using config::BlockCell;
using Texts = std::vector<std::string>;

class CriteriaPageTest : public CriteriaTest {
 protected:
  CriteriaPageTest() {
    SetQuery(BlockCell::Sources, "[Данные$],a");
    SetQuery(BlockCell::Columns, "a.Город,Город");
    SetQuery(BlockCell::QueryActive, true);
    SetQuery(BlockCell::QueryOptions, ";;;;;;;True");
  }
  static Texts Rows(FormLumora& form) {
    Texts out;
    const auto& list = Get<forms::ListBox>(form, "ListBoxCriteria");
    for (int i = 0; i < list.ListCount(); ++i) out.push_back(list.List(i, 0));
    return out;
  }
  // Chooses connective, field and operator and types the value, then adds the condition.
  static void AddCondition(forms::UserActions& act, const char* connective, const char* field,
                           const char* op, const char* value) {
    act.SelectItem("ComboBoxCriteriaANDOR", act.ItemIndex("ComboBoxCriteriaANDOR", connective));
    act.SelectItem("ComboBoxCriteriaField", act.ItemIndex("ComboBoxCriteriaField", field));
    act.SelectItem("ComboBoxCriteriaOperator", act.ItemIndex("ComboBoxCriteriaOperator", op));
    act.TypeAndCommit("ComboBoxCriteriaValue", value);
    act.Click("CommandButtonCriteriaAdd");
  }
};

TEST_F(CriteriaPageTest, TheFirstConditionHasNoConnectiveAndTheOthersKeepTheirs) {
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    OpenCriteria(act);
    EXPECT_EQ(Get<forms::ComboBox>(form, "ComboBoxCriteriaANDOR").Text(), "И");
    EXPECT_EQ(Get<forms::ComboBox>(form, "ComboBoxCriteriaOperator").Text(), "=");
    AddCondition(act, "ИЛИ", "a.Сумма", ">", "5");
    AddCondition(act, "ИЛИ", "a.Город", "=", "'Москва'");
    EXPECT_EQ(Stored(BlockCell::Criteria), "a.Сумма > 5;ИЛИ a.Город = 'Москва'");
    // The new condition is selected and shown in the text box.
    EXPECT_EQ(Get<forms::ListBox>(form, "ListBoxCriteria").ListIndex(), 1);
    EXPECT_EQ(Get<forms::TextBox>(form, "TextBoxCriteria").Text(), "ИЛИ a.Город = 'Москва'");
    EXPECT_EQ(Stored(BlockCell::Query),
              "SELECT \r\na.Город AS Город\nFROM \r\n[Данные$] AS a\r\nWHERE\r\n"
              "a.Сумма > 5\r\nOR a.Город = 'Москва'");
    EXPECT_EQ(Get<forms::TextBox>(form, "TextBoxQuery").Text(), Stored(BlockCell::Query));
    act.Click("CommandButtonQueryExecute");
    EXPECT_EQ(form.LastPreview(), (std::vector<Texts>{{"Город"}, {"Москва"}, {"Тула"}}));
  });
}

TEST_F(CriteriaPageTest, AConditionNeedsEveryBox) {
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    OpenCriteria(act);
    act.Click("CommandButtonCriteriaAdd");  // the value box is empty
    AddCondition(act, "И", "a.Сумма", ">", "");
    EXPECT_TRUE(Rows(form).empty());
    EXPECT_EQ(Stored(BlockCell::Criteria), "");
  });
}

TEST_F(CriteriaPageTest, DeletingLeavesTheNewFirstConditionWithoutConnective) {
  struct Case {
    const char* stored;
    std::vector<int> selections;  // the rows selected before each click (-1: none)
    const char* left;
  };
  const Case cases[] = {
      {"a.x > 5;ИЛИ a.y = 1", {0}, "a.y = 1"},
      {"a.x > 5;ИЛИ a.y = 1;И a.z = 2", {1}, "a.x > 5;И a.z = 2"},
      {"a.x > 5;ИЛИ a.y = 1;И a.z = 2", {2}, "a.x > 5;ИЛИ a.y = 1"},
      // Edited by hand to begin with a connective: only a deletion strips it, also one that
      // finds no condition selected and removes nothing.
      {"И a.x > 5;ИЛИ a.y = 1", {1}, "a.x > 5"},
      {"ИЛИ a.x > 5;И a.y = 1", {1, -1}, "a.x > 5"},
      {"a.x > 5;ИЛИa.y = 1", {0}, "ИЛИa.y = 1"},
      {"a.x > 5", {0}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    SetQuery(BlockCell::Criteria, c.stored);
    Save();
    Session([&](FormLumora& form, forms::UserActions& act) {
      OpenCriteria(act);
      for (int row : c.selections) {
        // -1 follows a deletion, which leaves no condition selected.
        if (row >= 0) act.SelectItem("ListBoxCriteria", row);
        act.Click("CommandButtonCriteriaDel");
      }
      EXPECT_EQ(Get<forms::TextBox>(form, "TextBoxCriteria").Text(), "");
    });
    EXPECT_EQ(Stored(BlockCell::Criteria), c.left);
  }
}

TEST_F(CriteriaPageTest, TheTextBoxReplacesTheSelectedConditionAsTyped) {
  SetQuery(BlockCell::Criteria, "a.Сумма > 5;ИЛИ a.Город = 'Тула'");
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    OpenCriteria(act);
    // Loading selects every condition in turn: the last one is selected and shown.
    EXPECT_EQ(Get<forms::TextBox>(form, "TextBoxCriteria").Text(), "ИЛИ a.Город = 'Тула'");
    act.SelectItem("ListBoxCriteria", 0);
    EXPECT_EQ(Get<forms::TextBox>(form, "TextBoxCriteria").Text(), "a.Сумма > 5");
    act.TypeAndCommit("TextBoxCriteria", "И a.Сумма IN (10,20)");
    EXPECT_EQ(Stored(BlockCell::Criteria), "И a.Сумма IN (10,20);ИЛИ a.Город = 'Тула'");
    EXPECT_NE(Stored(BlockCell::Query).find("WHERE\r\nИ a.Сумма IN (10,20)\r\nOR a.Город"),
              std::string::npos);
  });
  // A condition holding commas comes back whole in one row.
  Session([&](FormLumora& form, forms::UserActions& act) {
    OpenCriteria(act);
    EXPECT_EQ(Rows(form), (Texts{"И a.Сумма IN (10,20)", "ИЛИ a.Город = 'Тула'"}));
  });
}

TEST_F(CriteriaPageTest, AnotherFieldEmptiesTheValueBox) {
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    OpenCriteria(act);
    auto& value = Get<forms::ComboBox>(form, "ComboBoxCriteriaValue");
    EXPECT_EQ(Get<forms::ComboBox>(form, "ComboBoxCriteriaField").Text(), "a.Город");
    act.Click("CommandButtonCriteriaGetValues");
    EXPECT_GT(value.ListCount(), 0);
    EXPECT_NE(value.Text(), "");
    act.SelectItem("ComboBoxCriteriaField", act.ItemIndex("ComboBoxCriteriaField", "a.Сумма"));
    EXPECT_EQ(value.ListCount(), 0);
    EXPECT_EQ(value.Text(), "");
    act.TypeAndCommit("ComboBoxCriteriaValue", "7");
    // Refilling the field list (here: a source renamed) chooses its first field again.
    act.ChooseTab("MultiPageConfig", act.ItemIndex("MultiPageConfig", "Источники"));
    act.SelectItem("ListBoxSources", 0);
    act.TypeAndCommit("TextBoxTableAlias", "b");
    EXPECT_EQ(Get<forms::ComboBox>(form, "ComboBoxCriteriaField").Text(), "b.Город");
    EXPECT_EQ(value.Text(), "");
  });
}

TEST_F(CriteriaPageTest, StrayOrMissingSeparatorsAreShownAndNotRewrittenUntilEdited) {
  const std::string stored = ";a.Сумма > 5;;ИЛИ a.Город = 'Тула';";
  SetQuery(BlockCell::Criteria, stored);
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    OpenCriteria(act);
    EXPECT_EQ(Rows(form), (Texts{"", "a.Сумма > 5", "", "ИЛИ a.Город = 'Тула'", ""}));
    for (const char* page :
         {"Колонки", "Условия", "Группировки", "Сортировки", "Настройки", "Условия"}) {
      act.ChooseTab("MultiPageConfig", act.ItemIndex("MultiPageConfig", page));
    }
    act.ChooseTab("TabStripQueries", 1);
    act.ChooseTab("TabStripQueries", 0);
    EXPECT_EQ(Stored(BlockCell::Criteria), stored);
    // Deleting the selected (last, empty) row stores what is left, empty rows and all.
    act.Click("CommandButtonCriteriaDel");
    EXPECT_EQ(Stored(BlockCell::Criteria), ";a.Сумма > 5;;ИЛИ a.Город = 'Тула'");
  });
  EXPECT_TRUE(ui_.Messages().empty());
}

}  // namespace
}  // namespace lumora::editor::testing
