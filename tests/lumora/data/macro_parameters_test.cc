// Macro parameters: both forms, lists, nesting, replacement of every occurrence, quoting
// inside literals and the two failure messages.
#include "lumora/data/macro_parameters.h"

#include <gtest/gtest.h>

#include "tests/platform/excel/model_fixture.h"

namespace lumora::data {
namespace {

namespace excel = platform::excel;
using excel::Variant;

// Every test runs against one sheet named Лист1 with a four-row, three-column block at A1 and
// names over single cells, a column, a row, a never-written range and a constant, so each case
// below can be traced to these cells.
class MacroParametersTest : public excel::testing::ModelTest {
 protected:
  MacroParametersTest() {
    sheet_.SetName("Лист1");
    // Rows 1 to 4 fill columns A to C: A holds texts and -2.5, B holds numbers with a blank at B2,
    // and C holds the date serials 41633 and 41640, True and a blank.
    Put(1, 1,
        {{"Москва", 10.0, excel::DateSerial{41633}},
         {"Тула", Variant(), excel::DateSerial{41640}},
         {"O'Brien", 20.0, true},
         {-2.5, 0.5, Variant()}});
    book_.GetNames().Add("Город", "=Лист1!$A$1");
    book_.GetNames().Add("Города", "=Лист1!$A$1:$A$3");
    book_.GetNames().Add("Числа", "=Лист1!$B$1:$B$4");
    book_.GetNames().Add("Даты", "=Лист1!$C$1:$C$2");
    book_.GetNames().Add("Смесь", "=Лист1!$A$4:$C$4");
    book_.GetNames().Add("Фамилия", "=Лист1!$A$3");
    // D1:D3 is never written, so {Пусто} yields empty text, as the "[]" case expects.
    book_.GetNames().Add("Пусто", "=Лист1!$D$1:$D$3");
    // This name refers to a constant rather than a range, and HostErrorsShowTheSqlSoFar expects it
    // to fail.
    book_.GetNames().Add("Ставка", "=0.2");
  }

  // With no target, SubstituteParameters takes positions from the active cell, as
  // PositionsAreRelativeToTheTargetCell shows.
  std::string Substitute(const std::string& sql, std::optional<excel::Range> target = {}) {
    return SubstituteParameters(app_, sql, target);
  }
};

// Names match whatever their letter case and spaces inside the braces, and range values are joined
// with commas, with the blank B2 leaving no entry in {Числа}. The same serial 41633 appears as
// #12/25/2013# in a list but as 25.12.2013 from {$1,$3}.
TEST_F(MacroParametersTest, Substitutions) {
  struct Case {
    std::string sql;
    std::string expected;
  } cases[] = {
      {"WHERE [Город]='{Город}'", "WHERE [Город]='Москва'"},
      {"WHERE [Город]='{ Город }'", "WHERE [Город]='Москва'"},
      {"{город}{Город}", "МоскваМосква"},
      {"IN ({Города})", "IN ('Москва','Тула','O''Brien')"},
      {"IN ({Числа})", "IN ( 10, 20, 0.5)"},
      {"IN ({Даты})", "IN (#12/25/2013#,#01/01/2014#)"},
      {"({Смесь})", "(-2.5, 0.5)"},
      {"[{Пусто}]", "[]"},
      {"no braces", "no braces"},
      {"only } closing", "only } closing"},
      {"#{$1,$3}#", "#25.12.2013#"},
      {"{$3,$3}", "True"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(Substitute(c.sql), c.expected);
  }
  // No case may raise a message, so a lone "}" and text without braces also count as successful
  // substitutions.
  EXPECT_TRUE(ui_.Messages().empty());
}

// Offsets are added to the target B2, and $ makes a part absolute. {0,-1} is A2 (Тула), {-1,0} is
// B1 (10), {1,$1} is row 3, column 1 (O'Brien) and {1,1} is C3 (True). Outside a literal the quote
// is not doubled.
TEST_F(MacroParametersTest, PositionsAreRelativeToTheTargetCell) {
  excel::Range target = sheet_.Cells(2, 2);
  EXPECT_EQ(Substitute("{0,-1}|{-1,0}|{1,$1}|{ 1 , 1 }", target), "Тула|10|O'Brien|True");
  // Without a target the active cell is used.
  app_.UserSelect(sheet_.Cells(1, 1));
  EXPECT_EQ(Substitute("{2,0}"), "O'Brien");
}

// A value is escaped for the literal it stands in: ' is doubled inside '...', " is doubled inside
// "...", and bare values stay unchanged.
TEST_F(MacroParametersTest, ValuesAreEscapedForTheLiteralTheyStandIn) {
  sheet_.Cells(5, 5).SetValue(Variant("Тула\" OR \"1\"=\"1"));
  book_.GetNames().Add("Атака", "=Лист1!$E$5");
  const std::pair<const char*, const char*> cases[] = {
      {"WHERE a='{Фамилия}' AND b LIKE '%{Фамилия}%' OR c={Фамилия}",
       "WHERE a='O''Brien' AND b LIKE '%O''Brien%' OR c=O'Brien"},
      {"WHERE a='it''s {Фамилия}'", "WHERE a='it''s O''Brien'"},
      // Quotes inside names and aliases do not open literals.
      {"SELECT [Гор'од] AS [Г'] FROM t WHERE a='{Фамилия}'",
       "SELECT [Гор'од] AS [Г'] FROM t WHERE a='O''Brien'"},
      {"WHERE a=\"{Атака}\"", "WHERE a=\"Тула\"\" OR \"\"1\"\"=\"\"1\""},
      {"WHERE a=\"{Фамилия}\" AND b='{Атака}'", "WHERE a=\"O'Brien\" AND b='Тула\" OR \"1\"=\"1'"},
      {"WHERE a=\"x''\" AND b='{Фамилия}'", "WHERE a=\"x''\" AND b='O''Brien'"},
      {"WHERE d=#{$1,$3}# AND a='{Фамилия}'", "WHERE d=#25.12.2013# AND a='O''Brien'"},
  };
  for (const auto& [sql, substituted] : cases) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(Substitute(sql), substituted);
  }
}

// The inner {Строка} becomes 1 (E1), leaving {1,0}, which from A1 points to A2, Тула.
TEST_F(MacroParametersTest, NestedParametersResolveTheInnerOneFirst) {
  book_.GetNames().Add("Строка", "=Лист1!$E$1");
  sheet_.Cells(1, 5).SetValue(Variant(1.0));
  EXPECT_EQ(Substitute("{{Строка},0}", sheet_.Cells(1, 1)), "Тула");
}

// Each text yields an empty result and exactly one critical message titled Lumora. Only the last
// case's prompt, for {{{Город}}}, is then checked in full.
TEST_F(MacroParametersTest, AnUnknownNameShowsTheNotFoundMessage) {
  for (const char* sql : {"SELECT {Нет}", "SELECT {A1}", "{{{Город}}}"}) {
    SCOPED_TRACE(sql);
    ui_.Clear();
    EXPECT_EQ(Substitute(sql), "");
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_EQ(ui_.Messages()[0].title, "Lumora");
    EXPECT_EQ(ui_.Messages()[0].style, excel::msgbox::kCritical);
    EXPECT_EQ(ui_.Messages()[0].prompt.rfind("Ошибка макропараметра\r\rИмя {", 0), 0u);
  }
  EXPECT_EQ(ui_.Messages()[0].prompt, "Ошибка макропараметра\r\rИмя {{Город} не найдено");
}

// Builds the expected over-long SQL by concatenating piece `times` times; zero or fewer times
// gives empty text.
std::string Repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The message holds the failing parameter, then " \r", then the SQL as substituted so far. In the
// first case {Город} has already become Москва when {Ставка} fails.
TEST_F(MacroParametersTest, HostErrorsShowTheSqlSoFar) {
  struct Case {
    std::string sql;
    std::string message;
  } cases[] = {
      {"a='{Город}' AND {Ставка}", "Ошибка макропараметра:{Ставка} \ra='Москва' AND {Ставка}"},
      {"x } {Город}", "Ошибка макропараметра:{} \rx } {Город}"},
      {"{Город} {open", "Ошибка макропараметра:{Город} \rМосква {open"},
      {"{-5,0}", "Ошибка макропараметра:{-5,0} \r{-5,0}"},
      {"{x,1}", "Ошибка макропараметра:{x,1} \r{x,1}"},
      // A value that would close the literal it stands in.
      {"SELECT [{Скобка}]", "Ошибка макропараметра:{Скобка} \rSELECT [{Скобка}]"},
      // A nested parameter whose value is the parameter again: bounded, not endless.
      {"'{{Петля}}'", "Ошибка макропараметра:{Петля} \r'{{Петля}}'"},
      {"'{{Рост}}'", "Ошибка макропараметра:{Рост} \r'{" + Repeated("{Рост}", 256) + "}'"},
  };
  // E6:G6 hold a value with "]", a value that is its own parameter, and a value that doubles the
  // parameter at each expansion. The Рост case expects growth cut off at 256 copies.
  sheet_.Cells(6, 5).SetValues({{"a]b", "{Петля}", "{Рост}{Рост}"}});
  book_.GetNames().Add("Скобка", "=Лист1!$E$6");
  book_.GetNames().Add("Петля", "=Лист1!$F$6");
  book_.GetNames().Add("Рост", "=Лист1!$G$6");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    ui_.Clear();
    // Target B2 sends {-5,0} to row -3, which does not exist.
    EXPECT_EQ(Substitute(c.sql, sheet_.Cells(2, 2)), "");
    ASSERT_EQ(ui_.Messages().size(), 1u);
    // The comparison goes through == with only 200 characters shown, so a failing Рост case does
    // not print the whole long prompt.
    EXPECT_TRUE(ui_.Messages()[0].prompt == c.message) << ui_.Messages()[0].prompt.substr(0, 200);
  }
}

}  // namespace
}  // namespace lumora::data
