// A saved workbook with one table "Т" whose query 1 reads the data sheet with a header row,
// for sessions on the query pages: presetting and reading the block's cells, turning to a
// page, reading a list's column.
#pragma once

#include <string>
#include <vector>

#include "lumora/query/current_query.h"
#include "lumora/query/sql_builder.h"
#include "tests/lumora/editor/editor_fixture.h"

namespace lumora::editor::testing {

class QueryPageTest : public EditorTest {
 protected:
  using Texts = std::vector<std::string>;

  QueryPageTest() {
    SetRow(1, {"Т", "Итоги", true, false, 1, "", "", 0});
    SetQuery(config::BlockCell::QueryOptions, ";;;;;;;True");
  }
  void SetQuery(config::BlockCell cell, const excel::Variant& value, int query = 1) {
    Config().Cells(2, config::QueryColumn(query, cell)).SetValues({{value}});
  }
  std::string Stored(config::BlockCell cell, int query = 1) {
    return QueryCellText(1, query, cell);
  }
  // What the builder makes of query 1's stored definition: the Query cell must hold it after
  // every edit.
  std::string BuiltFromStored() { return query::BuildSql(query::ReadQueryBlock(app_, 1, 1)).text; }
  // Selects the table and turns to the query page captioned `caption`.
  static void Open(forms::UserActions& act, const char* caption) {
    act.SelectItem("ListBoxTables", 0);
    act.ChooseTab("MultiPageMain", 0);
    ChoosePage(act, caption);
  }
  static void ChoosePage(forms::UserActions& act, const char* caption) {
    act.ChooseTab("MultiPageConfig", act.ItemIndex("MultiPageConfig", caption));
  }
  static Texts Column(const forms::ListControl& list, int column = 0) {
    Texts out;
    for (int i = 0; i < list.ListCount(); ++i) out.push_back(list.List(i, column));
    return out;
  }
};

}  // namespace lumora::editor::testing
