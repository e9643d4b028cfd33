// Query block operations on a model workbook: cells of the current query, the option
// writer in place, clearing, copying a block, finding an empty query, and the builder's
// text stored as the editor stores it.
#include "lumora/query/current_query.h"

#include <gtest/gtest.h>

#include "lumora/config/config_layout.h"
#include "lumora/config/query_settings.h"
#include "lumora/query/sql_builder.h"
#include "tests/lumora/config/model_workbook.h"

namespace lumora::query {
namespace {

using config::BlockCell;
using config::QueryColumn;
using platform::excel::Variant;

// Each test starts from a fresh model workbook. Its editor selection points at query 3 of table 2,
// so calls that take the editor act on that query unless a test moves the selection.
class CurrentQueryTest : public ::testing::Test {
 protected:
  // Names two tables, so the editor's table 2 has table 1 as a neighbour to check against.
  void SetUp() override { model_.SetTableNames({"Лум1", "Продажи"}); }
  // Stores a cell of query q of table 2 as it is.
  void Put(int query, BlockCell cell, const Variant& value) {
    // The model's first index is the table number plus one: index 3 holds table 2, and index 2,
    // checked as table 1 below, holds table 1.
    model_.Put(3, QueryColumn(query, cell), value);
  }
  // Returns the stored Variant, not its text, so tests can tell a Boolean true from the string
  // "True" and a number from its digits.
  Variant Get(int query, BlockCell cell) { return model_.Value(3, QueryColumn(query, cell)); }

  testing::ModelWorkbook model_;
  // Declared after model_ because members are initialised in declaration order; above model_, the
  // reference would be taken from a member not yet constructed.
  platform::excel::Application& app_ = model_.App();
  // Current table 2 and current query 3; every call below that takes editor_ and no query number
  // works on query 3.
  testing::TestSelection editor_{2, 3};
};

TEST_F(CurrentQueryTest, CellsOfTheCurrentOrGivenQuery) {
  Put(3, BlockCell::Sources, Variant("[Лист1$],[Лист1$]"));
  Put(3, BlockCell::ManualQuery, Variant(true));
  Put(5, BlockCell::Sources, Variant("Продажи,П"));
  EXPECT_EQ(QueryCell(app_, editor_, BlockCell::Sources), "[Лист1$],[Лист1$]");
  // A stored Boolean reads back as the text "True".
  EXPECT_EQ(QueryCell(app_, editor_, BlockCell::ManualQuery), "True");
  // A trailing query number reads that query instead of the current one, and a cell never written
  // reads as an empty string.
  EXPECT_EQ(QueryCell(app_, editor_, BlockCell::Sources, 5), "Продажи,П");
  EXPECT_EQ(QueryCell(app_, editor_, BlockCell::Query, 5), "");

  // SetQS writes into the current query of the current table, keeping the Variant's own type.
  SetQS(app_, editor_, BlockCell::QueryActive, Variant(true));
  SetQS(app_, editor_, BlockCell::Criteria, Variant("[Лист1$].Сумма > 100"));
  EXPECT_EQ(Get(3, BlockCell::QueryActive), Variant(true));
  // The raw column 12 * 3 + 43 pins the criteria address of query 3 as a number, so a change to
  // the column layout fails here and not only through QueryColumn.
  EXPECT_EQ(model_.Value(3, 12 * 3 + 43), Variant("[Лист1$].Сумма > 100"));
  // The same column in table 1 must stay empty: the write reaches only the current table.
  EXPECT_TRUE(model_.Value(2, 12 * 3 + 43).IsEmpty()) << "table 1 untouched";
}

// Each text here could be taken for a number, a formula or a quoted entry; it must come back
// unchanged, both as the raw Variant and through QueryCell.
TEST_F(CurrentQueryTest, StoredTextsKeepTheirType) {
  struct Case {
    BlockCell cell;
    const char* text;
  } cases[] = {
      {BlockCell::Columns, "'Итого' AS Название;[Лист1$].Сумма"},  // the quote stays
      {BlockCell::QueryName, "007"},                               // no number 7
      {BlockCell::QueryName, "=Итоги"},                            // no formula
      {BlockCell::Query, "=SELECT 1"},
      {BlockCell::Criteria, "1E5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetQS(app_, editor_, c.cell, Variant(c.text));
    EXPECT_EQ(Get(3, c.cell), Variant(c.text));
    EXPECT_EQ(QueryCell(app_, editor_, c.cell), c.text);
  }
  // QueryName is written twice in the cases, so the later "=Итоги" is what query 3 of table 2
  // holds when read through the config layer.
  EXPECT_EQ(config::QueryNameAt(app_, 3, 2), "=Итоги") << "not replaced by a default name";
}

TEST_F(CurrentQueryTest, OptionWriterRewritesTheCurrentQueryOnly) {
  // Field 2 is the row limit: an empty cell becomes 30 fields, field 1 empty, "10" second and 28
  // empty fields after it, 29 semicolons in all.
  SetQueryOption(app_, editor_, QueryOptionField::QueryTopValue, "10");
  EXPECT_EQ(Get(3, BlockCell::QueryOptions), Variant(";10" + std::string(28, ';')));
  SetQueryOption(app_, editor_, QueryOptionField::QueryDistinct, "True");
  SetQueryOption(app_, editor_, QueryOptionField::QuerySource, "Склад");
  // Fields 1 and 7 are set while field 2 keeps its "10": "True;10;;;;;Склад" has six separators,
  // and 23 more make the 29 of a 30-field list.
  EXPECT_EQ(Get(3, BlockCell::QueryOptions), Variant("True;10;;;;;Склад" + std::string(23, ';')));
  EXPECT_TRUE(Get(2, BlockCell::QueryOptions).IsEmpty());
  EXPECT_TRUE(Get(4, BlockCell::QueryOptions).IsEmpty());

  // Query 16 keeps its options in the last column of the block area, 242.
  editor_.SetCurrentQuery(16);
  // Header is field 8, so seven semicolons come before "True" and 22 after it.
  SetQueryOption(app_, editor_, QueryOptionField::QueryHeader, "True");
  EXPECT_EQ(model_.Text(3, 242), std::string(7, ';') + "True" + std::string(22, ';'));
  // The column past the block area must stay empty, so query 16's write does not spill over.
  EXPECT_TRUE(model_.Value(3, 243).IsEmpty());
}

// Every cell of query 3 is first filled with "v" and its number; the casts rely on the cells
// running from 1 to kQueryCellCount, and the name reading "v2" shows QueryName is cell 2.
TEST_F(CurrentQueryTest, ClearingKeepsNameAndManualSwitchAndActivates) {
  for (int k = 1; k <= config::kQueryCellCount; ++k) {
    Put(3, static_cast<BlockCell>(k), Variant("v" + std::to_string(k)));
  }
  // The switch is set true and activation false, so the test sees that clearing keeps the first
  // and replaces the second.
  Put(3, BlockCell::ManualQuery, Variant(true));
  Put(3, BlockCell::QueryActive, Variant(false));
  // A neighbouring query's cell, to check that clearing stays within query 3.
  Put(4, BlockCell::Sources, Variant("сосед"));

  ClearQueryCells(app_, editor_);

  EXPECT_EQ(Get(3, BlockCell::QueryName), Variant("v2"));
  EXPECT_EQ(Get(3, BlockCell::ManualQuery), Variant(true));
  EXPECT_EQ(Get(3, BlockCell::QueryActive), Variant(true));
  // All other cells listed here must be empty after clearing, the option list included.
  for (BlockCell cell :
       {BlockCell::Sources, BlockCell::Query, BlockCell::Criteria, BlockCell::Columns,
        BlockCell::Join, BlockCell::SortFields, BlockCell::GroupFields, BlockCell::GroupFieldsFunc,
        BlockCell::QueryOptions}) {
    SCOPED_TRACE(static_cast<int>(cell));
    EXPECT_TRUE(Get(3, cell).IsEmpty());
  }
  EXPECT_EQ(Get(4, BlockCell::Sources), Variant("сосед"));
  // A manual query stays manual, and the builder leaves its emptied text alone.
  EXPECT_EQ(BuildCurrentQuery(app_, editor_), std::nullopt);
  // The builder returns nothing for the manual query and writes no text into its emptied Query
  // cell.
  EXPECT_TRUE(Get(3, BlockCell::Query).IsEmpty());
}

TEST_F(CurrentQueryTest, CopyTakesTheWholeBlockAndLeavesTheActiveSheet) {
  for (int k = 1; k <= config::kQueryCellCount; ++k) {
    Put(3, static_cast<BlockCell>(k), Variant("q3-" + std::to_string(k)));
  }
  Put(3, BlockCell::QueryActive, Variant(true));
  // Query 5 already has a name; the copy must replace it with query 3's.
  Put(5, BlockCell::QueryName, Variant("Запрос5"));
  Put(6, BlockCell::Sources, Variant("не трогать"));
  // Kept to check that copying does not leave another sheet active.
  platform::excel::Worksheet* active = app_.ActiveSheet();

  CopyQueryBlock(app_, 2, 3, 5);

  for (int k = 1; k <= config::kQueryCellCount; ++k) {
    SCOPED_TRACE(k);
    // Compares raw Variants cell by cell, so a type change in the copy also fails.
    EXPECT_EQ(Get(5, static_cast<BlockCell>(k)), Get(3, static_cast<BlockCell>(k)));
  }
  EXPECT_EQ(Get(5, BlockCell::QueryName), Variant("q3-2"));
  EXPECT_EQ(Get(6, BlockCell::Sources), Variant("не трогать"));
  EXPECT_TRUE(Get(4, BlockCell::Sources).IsEmpty());
  EXPECT_EQ(app_.ActiveSheet(), active);
}

// FindEmptyQuery returns the first query of the current table with neither sources nor a set
// manual switch, and 0 when there is none.
TEST_F(CurrentQueryTest, EmptyQueryIsTheFirstWithoutSourcesOrManualSwitch) {
  EXPECT_EQ(FindEmptyQuery(app_, editor_), 1);
  // Query 1 is used by its sources, query 2 by its manual switch alone.
  Put(1, BlockCell::Sources, Variant("Т,Т"));
  Put(2, BlockCell::ManualQuery, Variant(true));
  // Names, columns, criteria and a False switch do not make a query used.
  Put(3, BlockCell::QueryName, Variant("Имя"));
  Put(3, BlockCell::Columns, Variant("Т.a,a"));
  Put(3, BlockCell::Criteria, Variant("Т.a > 0"));
  Put(3, BlockCell::ManualQuery, Variant(false));
  EXPECT_EQ(FindEmptyQuery(app_, editor_), 3);
  // The text "True" counts as a set switch, just as the Boolean true does.
  Put(3, BlockCell::ManualQuery, Variant("True"));
  EXPECT_EQ(FindEmptyQuery(app_, editor_), 4);
  // With queries 4 to 16 filled none is left, so 16 is the last query searched and 0 means none
  // was found.
  for (int q = 4; q <= 16; ++q) Put(q, BlockCell::Sources, Variant("Т,Т"));
  EXPECT_EQ(FindEmptyQuery(app_, editor_), 0);
  // Another table's queries are its own.
  editor_.SetCurrentTable(1);
  EXPECT_EQ(FindEmptyQuery(app_, editor_), 1);
}

// ReadQueryBlock takes query 3 of table 2 and turns each cell into text: Booleans become "True" or
// "False", the number 2013.0 becomes "2013", and an empty cell becomes "".
TEST_F(CurrentQueryTest, BlockReadsAsTexts) {
  Put(3, BlockCell::Sources, Variant("Продажи,П"));
  Put(3, BlockCell::ManualQuery, Variant(false));
  Put(3, BlockCell::QueryActive, Variant(true));
  Put(3, BlockCell::QueryName, Variant(2013.0));
  const QueryBlock block = ReadQueryBlock(app_, 3, 2);
  EXPECT_EQ(block.Cell(BlockCell::Sources), "Продажи,П");
  EXPECT_EQ(block.Cell(BlockCell::ManualQuery), "False");
  EXPECT_EQ(block.Cell(BlockCell::QueryActive), "True");
  EXPECT_EQ(block.Cell(BlockCell::QueryName), "2013");
  EXPECT_EQ(block.Cell(BlockCell::Join), "");
}

// The builder's text is both returned and written to the Query cell, with its CRLF and lone LF
// line ends kept exactly.
TEST_F(CurrentQueryTest, BuiltTextIsStoredByteForByte) {
  Put(3, BlockCell::Sources, Variant("Продажи,П"));
  Put(3, BlockCell::Columns, Variant("П.Регион,Регион;П.Сумма,Итого"));
  Put(3, BlockCell::GroupFields, Variant("П.Регион"));
  Put(3, BlockCell::GroupFieldsFunc, Variant("П.Сумма,Сумма"));
  Put(3, BlockCell::SortFields, Variant("Сумма(П.Сумма),Убывание"));
  // The last column line ends with a lone LF before FROM; every other break is CRLF.
  const std::string expected =
      "SELECT \r\nП.Регион AS Регион,\r\nSUM(П.Сумма) AS Итого\nFROM \r\nПродажи AS П\r\n"
      "GROUP BY \r\nП.Регион\r\nORDER BY \r\nSUM(П.Сумма) DESC";
  EXPECT_EQ(BuildCurrentQuery(app_, editor_), expected);
  EXPECT_EQ(Get(3, BlockCell::Query), Variant(expected));

  // Option edits change the next build.
  SetQueryOption(app_, editor_, QueryOptionField::QueryTopValue, " 5 ");
  // The limit " 5 " is trimmed, and substr(7) drops "SELECT ", so the rest of the text must be
  // unchanged after "TOP 5 ".
  EXPECT_EQ(BuildCurrentQuery(app_, editor_), "SELECT TOP 5 " + expected.substr(7));
}

// A failed build still returns its text, and the error text replaces the earlier "SELECT 1" in the
// Query cell.
TEST_F(CurrentQueryTest, ErrorTextIsStoredAsTheQuery) {
  Put(3, BlockCell::Query, Variant("SELECT 1"));
  const std::optional<std::string> text = BuildCurrentQuery(app_, editor_);
  EXPECT_EQ(text, "ОШИБКА\r\nТаблицы выборки не заданы");
  EXPECT_EQ(Get(3, BlockCell::Query), Variant("ОШИБКА\r\nТаблицы выборки не заданы"));
  EXPECT_TRUE(IsErrorText(QueryCell(app_, editor_, BlockCell::Query)));
}

// With the manual switch on, the builder returns nothing and leaves the hand-written text in
// place.
TEST_F(CurrentQueryTest, ManualQueryKeepsItsText) {
  Put(3, BlockCell::Sources, Variant("Т,Т"));
  Put(3, BlockCell::Columns, Variant("Т.a,a"));
  Put(3, BlockCell::Query, Variant("SELECT * FROM [Лист1$]"));
  Put(3, BlockCell::ManualQuery, Variant(true));
  EXPECT_EQ(BuildCurrentQuery(app_, editor_), std::nullopt);
  EXPECT_EQ(Get(3, BlockCell::Query), Variant("SELECT * FROM [Лист1$]"));
  // The editor's switch decides when it is given: off, the builder overwrites the text.
  EXPECT_EQ(BuildCurrentQuery(app_, editor_, false), "SELECT \r\nТ.a AS a\nFROM \r\nТ AS Т");
  EXPECT_EQ(Get(3, BlockCell::Query), Variant("SELECT \r\nТ.a AS a\nFROM \r\nТ AS Т"));
}

}  // namespace
}  // namespace lumora::query
