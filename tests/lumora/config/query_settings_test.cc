// Query cells read by the configuration helpers: default names written on reading, the
// active flag, option fields, and 0 standing for the editor's current query and table.
#include "lumora/config/query_settings.h"

#include <gtest/gtest.h>

#include "lumora/config/config_layout.h"
#include "tests/lumora/config/model_workbook.h"

namespace lumora::config {
namespace {

using platform::excel::Variant;

class QuerySettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { model_.SetTableNames({"Лум1", "Лум2"}); }
  testing::ModelWorkbook model_;
  platform::excel::Application& app_ = model_.App();
};

TEST_F(QuerySettingsTest, EmptyNameIsCompletedAndStored) {
  EXPECT_EQ(QueryNameAt(app_, 3, 2), "Запрос3");
  EXPECT_EQ(model_.Text(3, 12 * 3 + 40), "Запрос3");
  EXPECT_EQ(QueryNameAt(app_, 16, 1), "Запрос16");
  EXPECT_EQ(model_.Text(2, 232), "Запрос16");
  // A stored name is returned as it is, and a second read finds the default stored.
  model_.Put(2, QueryColumn(1, BlockCell::QueryName), Variant("Остатки на дату"));
  EXPECT_EQ(QueryNameAt(app_, 1, 1), "Остатки на дату");
  EXPECT_EQ(QueryNameAt(app_, 3, 2), "Запрос3");
  // Neighbouring blocks are untouched.
  EXPECT_TRUE(model_.Value(3, QueryColumn(2, BlockCell::QueryName)).IsEmpty());
  EXPECT_TRUE(model_.Value(3, QueryColumn(4, BlockCell::QueryName)).IsEmpty());
}

TEST_F(QuerySettingsTest, ActiveFlagReadsAsBoolean) {
  struct Case {
    const char* what;
    Variant stored;
    bool active;
  } cases[] = {
      {"empty", Variant(), false},      {"True", Variant(true), true},
      {"False", Variant(false), false}, {"text True", Variant("True"), true},
      {"number", Variant(1.0), true},   {"stray text", Variant("да"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    model_.Put(3, QueryColumn(5, BlockCell::QueryActive), c.stored);
    EXPECT_EQ(QueryIsActive(app_, 5, 2), c.active);
  }
}

TEST_F(QuerySettingsTest, OptionFieldsOfTheGivenOrCurrentQuery) {
  model_.Put(3, QueryColumn(4, BlockCell::QueryOptions),
             Variant("True;10;Итоги;False;True;False;Склад;True;;;;;;;;;;;;;;;;;;;;;;"));
  model_.Put(2, QueryColumn(4, BlockCell::QueryOptions), Variant("False;5"));
  const testing::TestSelection editor(2, 4);
  struct Case {
    int field, query, table;
    const char* expected;
  } cases[] = {
      {2, 4, 2, "10"}, {2, 0, 0, "10"}, {7, 0, 2, "Склад"}, {3, 4, 0, "Итоги"},
      {0, 0, 0, "30"}, {9, 0, 0, ""},   {31, 0, 0, ""},     {-1, 0, 0, ""},
      {2, 4, 1, "5"},  {8, 4, 1, ""},   {1, 1, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + " " + std::to_string(c.query) + " " +
                 std::to_string(c.table));
    EXPECT_EQ(QueryOption(app_, editor, c.field, c.query, c.table), c.expected);
  }
  EXPECT_EQ(QueryOption(app_, 7, 4, 2), "Склад");
}

TEST_F(QuerySettingsTest, WithoutAnEditorZeroIsTheWorkbookRow) {
  // Column 50 of row 1: query 0 of table 0, which nothing else uses.
  model_.Put(1, QueryColumn(0, BlockCell::QueryOptions), Variant("a;b"));
  EXPECT_EQ(QueryOption(app_, 2, 0, 0), "b");
}

}  // namespace
}  // namespace lumora::config
