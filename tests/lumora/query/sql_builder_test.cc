// The SQL builder: the worked examples as golden texts (CRLF and LF exactly), the error
// texts and their order, and the join, aggregate, criteria and sort edge cases.
#include "lumora/query/sql_builder.h"

#include <gtest/gtest.h>

namespace lumora::query {
namespace {

using config::BlockCell;

// A block with the named cells filled; every other cell empty.
struct Definition {
  // Default initializers let each case name only the cells it fills.
  std::string sources = "";
  std::string columns = "";
  std::string criteria = "";
  std::string join = "";
  std::string sort_fields = "";
  std::string group_fields = "";
  std::string group_fields_func = "";
  // The ';' option list: field 1 is the distinct flag and field 2 the row limit, as the cases
  // below use them.
  std::string options = "";
};

// Copies each Definition string into its cell. The Query, ManualQuery and name cells are left as a
// default QueryBlock has them.
QueryBlock Block(const Definition& d) {
  QueryBlock block;
  block.Cell(BlockCell::Sources) = d.sources;
  block.Cell(BlockCell::Columns) = d.columns;
  block.Cell(BlockCell::Criteria) = d.criteria;
  block.Cell(BlockCell::Join) = d.join;
  block.Cell(BlockCell::SortFields) = d.sort_fields;
  block.Cell(BlockCell::GroupFields) = d.group_fields;
  block.Cell(BlockCell::GroupFieldsFunc) = d.group_fields_func;
  block.Cell(BlockCell::QueryOptions) = d.options;
  return block;
}

// Shows line ends, so that a failing comparison tells CRLF from LF.
std::string Visible(const std::string& text) {
  // Replaces CR with "<CR>" and LF with "<LF>" plus a real newline, so "A\r\nB" shows as
  // "A<CR><LF>" and "B" on two lines in a failure message.
  std::string shown;
  for (char c : text) {
    if (c == '\r')
      shown += "<CR>";
    else if (c == '\n')
      shown += "<LF>\n";
    else
      shown += c;
  }
  return shown;
}

// The visible comparison gives a readable diff; the raw comparison still decides, since a text
// that literally holds "<CR>" would look the same once made visible.
void ExpectSql(const Definition& d, const std::string& expected) {
  const BuiltSql built = BuildSql(Block(d));
  EXPECT_TRUE(built.ok) << Visible(built.text);
  EXPECT_EQ(Visible(built.text), Visible(expected));
  EXPECT_EQ(built.text, expected);
}

// Two sources and two columns but no join; without one, the build fails with the missing-join
// error, so each test adds its own.
const Definition kTwoSources = {
    .sources = "[Заказы$],З;[Клиенты$],К",
    .columns = "З.Номер,Номер;К.Имя,Клиент",
};

// A source entry's second field is its alias, used as "AS [Лист1$]". Columns are joined by ",\r\n"
// and the last ends with a lone LF. "True;10" gives DISTINCT TOP 10, the second criterion's "И"
// becomes AND, and "Убывание" becomes DESC.
TEST(SqlBuilderTest, OneSourceWithDistinctTopCriteriaAndSort) {
  ExpectSql({.sources = "[Лист1$],[Лист1$]",
             .columns = "[Лист1$].Город,Город;[Лист1$].Сумма,Сумма",
             .criteria = "[Лист1$].Сумма > 100;И [Лист1$].Город = 'Москва'",
             .sort_fields = "[Лист1$].Сумма,Убывание",
             .options = "True;10"},
            "SELECT DISTINCT TOP 10 \r\n"
            "[Лист1$].Город AS Город,\r\n"
            "[Лист1$].Сумма AS Сумма\n"
            "FROM \r\n"
            "[Лист1$] AS [Лист1$]\r\n"
            "WHERE\r\n"
            "[Лист1$].Сумма > 100\r\n"
            "AND [Лист1$].Город = 'Москва'\r\n"
            "ORDER BY \r\n"
            "[Лист1$].Сумма DESC");
}

// Because "П.Сумма,Сумма" names an aggregate, the column and the sort term "Сумма(П.Сумма)" are
// both written as SUM(П.Сумма).
TEST(SqlBuilderTest, GroupingWithAnAggregate) {
  ExpectSql({.sources = "Продажи,П",
             .columns = "П.Регион,Регион;П.Сумма,Итого",
             .sort_fields = "Сумма(П.Сумма),Убывание",
             .group_fields = "П.Регион",
             .group_fields_func = "П.Сумма,Сумма"},
            "SELECT \r\n"
            "П.Регион AS Регион,\r\n"
            "SUM(П.Сумма) AS Итого\n"
            "FROM \r\n"
            "Продажи AS П\r\n"
            "GROUP BY \r\n"
            "П.Регион\r\n"
            "ORDER BY \r\n"
            "SUM(П.Сумма) DESC");
}

// "все" in the first all-rows field gives LEFT JOIN. The ON clause joins first alias and first
// field to second alias and second field with the entry's operator: З.Клиент=К.Код.
TEST(SqlBuilderTest, TwoSourcesWithAnOuterJoin) {
  Definition d = kTwoSources;
  d.join = "все,З,,К,Клиент,=,Код,";
  ExpectSql(d,
            "SELECT \r\n"
            "З.Номер AS Номер,\r\n"
            "К.Имя AS Клиент\n"
            "FROM \r\n"
            "[Заказы$] AS З \r\n"
            " LEFT JOIN [Клиенты$] AS К\r\n"
            " ON З.Клиент=К.Код ");
}

// An inner join puts all sources in a comma list after FROM and appends its condition after the
// criteria, behind "AND \r\n".
TEST(SqlBuilderTest, TwoSourcesWithAnInnerJoinAndACriterion) {
  Definition d = kTwoSources;
  d.join = ",З,,К,Клиент,=,Код,";
  d.criteria = "З.Сумма > 0";
  ExpectSql(d,
            "SELECT \r\n"
            "З.Номер AS Номер,\r\n"
            "К.Имя AS Клиент\n"
            "FROM \r\n"
            "[Заказы$] AS З,[Клиенты$] AS К\r\n"
            "WHERE\r\n"
            "З.Сумма > 0\r\n"
            "AND \r\n"
            "З.Клиент=К.Код");
}

// Without criteria the join condition opens the clause as "WHERE \r\n", with a space that
// "WHERE\r\n" after criteria does not have.
TEST(SqlBuilderTest, InnerJoinWithoutCriteriaOpensTheWhereClause) {
  Definition d = kTwoSources;
  d.join = ",З,,К,Клиент,=,Код,";
  ExpectSql(d,
            "SELECT \r\n"
            "З.Номер AS Номер,\r\n"
            "К.Имя AS Клиент\n"
            "FROM \r\n"
            "[Заказы$] AS З,[Клиенты$] AS К\r\n"
            "WHERE \r\n"
            "З.Клиент=К.Код");
}

// Checks run in a fixed order: sources, then columns, then joins. With two sources, no columns and
// no joins, the columns error is the one reported.
TEST(SqlBuilderTest, IncompleteDefinitionsGiveTheErrorTextOfTheFirstGap) {
  struct Case {
    const char* name;
    Definition definition;
    std::string expected;
  } cases[] = {
      {"no sources", {.columns = "a,a"}, "ОШИБКА\r\nТаблицы выборки не заданы"},
      {"nothing at all", {}, "ОШИБКА\r\nТаблицы выборки не заданы"},
      {"no columns", {.sources = "Т,Т"}, "ОШИБКА\r\nПоля таблиц в источнике выборки не заданы"},
      {"no columns and no joins",
       {.sources = "Т,Т;У,У"},
       "ОШИБКА\r\nПоля таблиц в источнике выборки не заданы"},
      {"two sources, empty join",
       {.sources = "Т,Т;У,У", .columns = "Т.a,a"},
       "ОШИБКА\r\nСвязи между таблицами не заданы"},
      {"three sources, one join",
       {.sources = "Т,Т;У,У;Ф,Ф", .columns = "Т.a,a", .join = ",Т,,У,a,=,b,"},
       "ОШИБКА\r\nСвязи между таблицами не заданы"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BuiltSql built = BuildSql(Block(c.definition));
    EXPECT_FALSE(built.ok);
    EXPECT_EQ(built.text, c.expected);
    // Every failure has ok false and a text that IsErrorText recognises.
    EXPECT_TRUE(IsErrorText(built.text));
  }
}

// The all-rows marks choose the keyword: the first alone gives LEFT, the second alone RIGHT, and
// both OUTER.
TEST(SqlBuilderTest, OuterJoinKeywordFollowsTheAllRowsMarks) {
  struct Case {
    const char* join;
    const char* keyword;
  } cases[] = {
      {"все,З,,К,Клиент,=,Код,", " LEFT JOIN "},
      {",З,все,К,Клиент,=,Код,", " RIGHT JOIN "},
      {"все,З,все,К,Клиент,=,Код,", " OUTER JOIN "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.join);
    Definition d = kTwoSources;
    d.join = c.join;
    const BuiltSql built = BuildSql(Block(d));
    ASSERT_TRUE(built.ok);
    // Compares from "FROM " on, since the select list is the same in every case.
    EXPECT_EQ(built.text.substr(built.text.find("FROM ")),
              std::string("FROM \r\n[Заказы$] AS З \r\n") + c.keyword +
                  "[Клиенты$] AS К\r\n ON З.Клиент=К.Код ");
  }
}

// FROM starts at К, the first alias of the last entry, and each entry then adds a JOIN of its
// second table. So [Заказы$] appears only through the ON condition.
TEST(SqlBuilderTest, SeveralOuterJoinsStartFromTheFirstTableOfTheLastEntry) {
  ExpectSql({.sources = "[Заказы$],З;[Клиенты$],К;[Города$],Г",
             .columns = "З.Номер,Номер",
             .join = "все,З,,К,Клиент,=,Код,;все,К,,Г,Город,<>,Код,"},
            "SELECT \r\n"
            "З.Номер AS Номер\n"
            "FROM \r\n"
            "[Клиенты$] AS К \r\n"
            " LEFT JOIN [Клиенты$] AS К\r\n"
            " ON З.Клиент=К.Код \r\n"
            " LEFT JOIN [Города$] AS Г\r\n"
            " ON К.Город<>Г.Код ");
}

// One inner entry turns the build inner: all three sources are listed, the outer entry's condition
// is left out, "ИЛИ" becomes OR, and the inner conditions are joined by " AND \r\n".
TEST(SqlBuilderTest, AnInnerJoinDropsTheOuterJoinsAndListsAllSources) {
  ExpectSql({.sources = "[Заказы$],З;[Клиенты$],К;[Города$],Г",
             .columns = "З.Номер,Номер",
             .criteria = "З.Сумма > 0;ИЛИ К.Имя LIKE 'А%'",
             .join = "все,З,,К,Клиент,=,Код,;,К,,Г,Город,=,Код,;,З,,Г,Город,>=,Код,"},
            "SELECT \r\n"
            "З.Номер AS Номер\n"
            "FROM \r\n"
            "[Заказы$] AS З,[Клиенты$] AS К,[Города$] AS Г\r\n"
            "WHERE\r\n"
            "З.Сумма > 0\r\n"
            "OR К.Имя LIKE 'А%'\r\n"
            "AND \r\n"
            "К.Город=Г.Код AND \r\n"
            "З.Город>=Г.Код");
}

// Two inner entries for two sources: both conditions are written, and nothing fails on the surplus
// entry.
TEST(SqlBuilderTest, MoreJoinsThanNeededStillBuild) {
  Definition d = kTwoSources;
  d.join = ",З,,К,Клиент,=,Код,;,З,,К,Дата,=,Дата,";
  const BuiltSql built = BuildSql(Block(d));
  ASSERT_TRUE(built.ok);
  EXPECT_TRUE(built.text.ends_with("WHERE \r\nЗ.Клиент=К.Код AND \r\nЗ.Дата=К.Дата"))
      << Visible(built.text);
}

// The alias Х matches no source entry, so its source reads as empty and FROM shows " AS Х".
TEST(SqlBuilderTest, AJoinOnAnUnknownAliasHasNoSource) {
  Definition d = kTwoSources;
  d.join = "все,Х,,К,Клиент,=,Код,";
  const BuiltSql built = BuildSql(Block(d));
  ASSERT_TRUE(built.ok);
  EXPECT_TRUE(
      built.text.ends_with("FROM \r\n AS Х \r\n LEFT JOIN [Клиенты$] AS К\r\n"
                           " ON Х.Клиент=К.Код "))
      << Visible(built.text);
}

// The row limit is field 2 with blanks trimmed, and a blank limit gives no TOP. The flag in field
// 1 selects DISTINCT only for the exact "True".
TEST(SqlBuilderTest, RowLimitIsTrimmedAndBlanksMeanNoLimit) {
  struct Case {
    std::string options;
    const char* first_line;
  } cases[] = {
      {"", "SELECT \r\n"},
      {";   ", "SELECT \r\n"},
      {"False; 5 ", "SELECT TOP 5 \r\n"},
      {"True;", "SELECT DISTINCT \r\n"},
      {"true;7", "SELECT TOP 7 \r\n"},  // only the exact "True" selects distinct rows
      {";10;;;;;;;;;;;;;;;;;;;;;;;;;;;;", "SELECT TOP 10 \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const BuiltSql built =
        BuildSql(Block({.sources = "Т,Т", .columns = "Т.a,a", .options = c.options}));
    ASSERT_TRUE(built.ok);
    EXPECT_TRUE(built.text.starts_with(c.first_line)) << Visible(built.text);
  }
}

TEST(SqlBuilderTest, AggregateExpressionIsWrappedWhereverItOccurs) {
  ExpectSql({.sources = "Продажи,П",
             .columns = "П.Сумма,Итого;П.Регион,Регион;П.Сумма,Всего;П.Кол,Кол",
             .group_fields = "П.Регион",
             .group_fields_func = "П.Сумма,Максимальное;П.Кол,Количество"},
            "SELECT \r\n"
            "MAX(П.Сумма) AS Итого,\r\n"
            "П.Регион AS Регион,\r\n"
            "MAX(П.Сумма) AS Всего,\r\n"
            "COUNT(П.Кол) AS Кол\n"
            "FROM \r\n"
            "Продажи AS П\r\n"
            "GROUP BY \r\n"
            "П.Регион");
}

// Each aggregate word must map to its function both in the select list and in ORDER BY, where
// "Возрастание" adds no keyword and "Убывание" adds DESC.
TEST(SqlBuilderTest, EveryAggregateWordMapsToItsFunction) {
  struct Case {
    const char* word;
    const char* function;
  } cases[] = {{"Сумма", "SUM"},       {"Среднее", "AVG"},      {"Максимальное", "MAX"},
               {"Минимальное", "MIN"}, {"Количество", "COUNT"}, {"Первое", "FIRST"},
               {"Последнее", "LAST"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const BuiltSql built = BuildSql(
        Block({.sources = "П,П",
               .columns = "П.Регион,Регион;П.Сумма,Итого",
               .sort_fields = std::string(c.word) + "(П.Сумма),Возрастание;П.Регион,Убывание",
               .group_fields = "П.Регион",
               .group_fields_func = std::string("П.Сумма,") + c.word}));
    ASSERT_TRUE(built.ok);
    const std::string term = std::string(c.function) + "(П.Сумма)";
    // The aggregate column is the last column, so its line ends with the lone LF before FROM.
    EXPECT_NE(built.text.find("\r\n" + term + " AS Итого\n"), std::string::npos)
        << Visible(built.text);
    EXPECT_TRUE(built.text.ends_with("ORDER BY \r\n" + term + ",\r\nП.Регион DESC"))
        << Visible(built.text);
  }
}

// "Медиана" is no aggregate word, so the column stays unwrapped and the build still succeeds
// without group fields.
TEST(SqlBuilderTest, UnknownAggregateWordLeavesTheColumnAlone) {
  const BuiltSql built = BuildSql(Block(
      {.sources = "П,П", .columns = "П.Сумма,Итого", .group_fields_func = "П.Сумма,Медиана"}));
  ASSERT_TRUE(built.ok);
  EXPECT_TRUE(built.text.starts_with("SELECT \r\nП.Сумма AS Итого\n")) << Visible(built.text);
}

// The leading "И" of the first entry stays as written; only connectives after a ';' are
// translated, and the comma inside "IN (1,2)" does not split the criterion.
TEST(SqlBuilderTest, OnlyConnectivesAfterASeparatorAreTranslated) {
  const BuiltSql built = BuildSql(Block(
      {.sources = "Т,Т", .columns = "Т.a,a", .criteria = "И Т.a = 1;ИЛИ Т.b = 2;И Т.c IN (1,2)"}));
  ASSERT_TRUE(built.ok);
  EXPECT_TRUE(built.text.ends_with("WHERE\r\nИ Т.a = 1\r\nOR Т.b = 2\r\nAND Т.c IN (1,2)"))
      << Visible(built.text);
}

// Sort entries are joined by ",\r\n"; the third entry, with an empty direction, ends the text as
// "Т.c,".
TEST(SqlBuilderTest, AscendingSortsCarryNoKeywordAndSortsAreCommaSeparated) {
  const BuiltSql built = BuildSql(Block({.sources = "Т,Т",
                                         .columns = "Т.a,a;Т.b,b",
                                         .sort_fields = "Т.a,Возрастание;Т.b,Убывание;Т.c,"}));
  ASSERT_TRUE(built.ok);
  EXPECT_TRUE(built.text.ends_with("\r\nORDER BY \r\nТ.a,\r\nТ.b DESC,\r\nТ.c,"))
      << Visible(built.text);
}

// Fields after the alias in a source entry are ignored, so FROM reads "[Лист1$] AS Л".
TEST(SqlBuilderTest, SourceEntriesAreCutToTwoFields) {
  const BuiltSql built = BuildSql(Block({.sources = "[Лист1$],Л,лишнее,поле", .columns = "Л.a,a"}));
  ASSERT_TRUE(built.ok);
  EXPECT_TRUE(built.text.ends_with("FROM \r\n[Лист1$] AS Л")) << Visible(built.text);
}

// BuildSql ignores the ManualQuery and Query cells; keeping a manual text is left to
// BuildCurrentQuery.
TEST(SqlBuilderTest, ManualSwitchAndStoredTextDoNotInfluenceTheBuild) {
  QueryBlock block = Block({.sources = "Т,Т", .columns = "Т.a,a"});
  const std::string plain = BuildSql(block).text;
  block.Cell(BlockCell::ManualQuery) = "True";
  block.Cell(BlockCell::Query) = "SELECT 1";
  EXPECT_EQ(BuildSql(block).text, plain);
}

// An error text is one that starts with "ОШИБКА" in any letter case; the word elsewhere in the
// text or a shorter prefix does not count, and neither does the empty string.
TEST(SqlBuilderTest, ErrorTextIsRecognisedInAnyCase) {
  EXPECT_TRUE(IsErrorText("ОШИБКА\r\nчто угодно"));
  EXPECT_TRUE(IsErrorText("ошибка"));
  EXPECT_TRUE(IsErrorText("Ошибка в запросе"));
  EXPECT_FALSE(IsErrorText("ОШИБК"));
  EXPECT_FALSE(IsErrorText(""));
  EXPECT_FALSE(IsErrorText("SELECT 'ОШИБКА'"));
}

}  // namespace
}  // namespace lumora::query
