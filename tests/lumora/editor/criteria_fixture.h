// Table 1 "Т" of the editor fixture with a query 1 that tests fill cell by cell, and the way
// a person reaches its page "Условия".
#pragma once

#include <string>

#include "tests/lumora/editor/editor_fixture.h"

namespace lumora::editor::testing {

class CriteriaTest : public EditorTest {
 protected:
  CriteriaTest() { SetRow(1, {"Т", "Итоги", true, false, 1, "", "", 0}); }
  void SetQuery(config::BlockCell cell, const excel::Variant& value) {
    Config().Cells(2, config::QueryColumn(1, cell)).SetValues({{value}});
  }
  std::string Stored(config::BlockCell cell) { return QueryCellText(1, 1, cell); }
  static void OpenCriteria(forms::UserActions& act) {
    act.SelectItem("ListBoxTables", 0);
    act.ChooseTab("MultiPageMain", 0);
    act.ChooseTab("MultiPageConfig", act.ItemIndex("MultiPageConfig", "Условия"));
  }
};

}  // namespace lumora::editor::testing
