// The editor's form state as the helpers consult it: 0 for a query or table means the one
// the editor shows, and selecting another table keeps the query number.
#include "lumora/editor/form_state.h"

#include <gtest/gtest.h>

#include "lumora/config/config_layout.h"
#include "lumora/config/query_settings.h"
#include "lumora/query/current_query.h"
#include "tests/lumora/config/model_workbook.h"

namespace lumora::editor {
namespace {

using config::BlockCell;
using config::QueryColumn;
using platform::excel::Variant;

TEST(FormStateTest, HelpersFollowTheEditorsSelection) {
  testing::ModelWorkbook model;
  model.SetTableNames({"Лум1", "Лум2"});
  for (int table = 1; table <= 2; ++table) {
    for (int query = 1; query <= 16; ++query) {
      model.Put(table + 1, QueryColumn(query, BlockCell::QueryOptions),
                Variant(";" + std::to_string(table * 100 + query)));
    }
  }
  FormState state;
  state.SetCurrentTable(1);
  state.SetCurrentQuery(5);
  EXPECT_EQ(config::QueryOption(model.App(), state, 2, 0, 0), "105");

  // Another table opens on the same query number.
  state.SetCurrentTable(2);
  EXPECT_EQ(config::QueryOption(model.App(), state, 2, 0, 0), "205");
  query::SetQueryOption(model.App(), state, query::QueryOptionField::QueryDistinct, "True");
  EXPECT_EQ(model.Text(3, QueryColumn(5, BlockCell::QueryOptions)),
            "True;205" + std::string(28, ';'));

  // A tab selection moves every helper to the new query.
  state.SetCurrentQuery(16);
  EXPECT_EQ(query::QueryCell(model.App(), state, BlockCell::QueryOptions), ";216");
  EXPECT_EQ(config::QueryOption(model.App(), state, 2, 0, 1), "116");
}

}  // namespace
}  // namespace lumora::editor
