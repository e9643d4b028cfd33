// The messages a user sees when a query or a connection fails, pinned exactly: unknown
// tables, fields and functions are named, syntax errors say where, files that are no
// workbook say so.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/connection.h"
#include "tests/platform/adodb/dialect_fixture.h"

namespace platform::adodb::testing {
namespace {

// Runs `sql` on the sales workbook and expects it to fail with exactly `message`.
void ExpectError(const std::string& sql, const std::string& message) {
  // The deep-nesting statements run to tens of thousands of characters, so only their start labels
  // a failure.
  SCOPED_TRACE(sql.substr(0, 120));
  // Each case gets a new provider over a new workbook. The quoted 'test.xlsx' is the workbook name
  // that messages cite, as the Лист9$ case shows.
  WorkbookProvider provider(SalesWorkbook(), true, "'test.xlsx'");
  try {
    provider.Execute(sql);
    // Reaching this line means the statement ran. The failure is recorded and the caller's loop
    // goes on with the next case.
    ADD_FAILURE() << "no error";
  } catch (const AdoError& e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
}

// Columns count characters, not bytes, from 1. In "SELECT Город FROM [Продажи$] WHERE Foo(Сумма) >
// 1", Foo follows 35 characters and so is column 36, though the Cyrillic letters before it take
// two bytes each. At the end of the text the column is one past the last character: "SELECT Город
// FROM" has 17, so 18.
TEST(ErrorsTest, QueryErrorsNameWhatAndWhere) {
  // A CR LF pair counts as one line break: in the third line, "WHERE Сумма > > 5", the second ">"
  // is column 15. Failures met while running, such as division by zero or a type mismatch, carry
  // no position.
  const std::pair<const char*, const char*> cases[] = {
      {"SELECT Горд FROM [Продажи$]", "Unknown field 'Горд' (line 1, column 8)."},
      {"SELECT П.Горд FROM [Продажи$] AS П",
       "Unknown field 'Горд' in table 'П' (line 1, column 8)."},
      {"SELECT X.Город FROM [Продажи$] AS П",
       "Unknown table or alias 'X' in 'X.Город' (line 1, column 8)."},
      {"SELECT * FROM [Лист9$]",
       "Unknown table 'Лист9$': the workbook 'test.xlsx' has no sheet, name or range of that "
       "name."},
      {"SELECT Город FROM [Продажи$], [Города$]",
       "The field 'Город' is ambiguous: both 'Продажи$' and 'Города$' have it (line 1, column 8)."},
      {"SELECT Город FROM [Продажи$] WHERE Foo(Сумма) > 1",
       "Unknown function 'Foo' (line 1, column 36)."},
      {"SELECT Left('a') FROM [Продажи$]",
       "The function 'Left' takes 2 arguments (line 1, column 8)."},
      {"SELECT Город FROM [Продажи$] WHERE",
       "Syntax error at line 1, column 35: expected an expression but found the end of the "
       "statement."},
      {"SELECT Город\r\nFROM [Продажи$]\r\nWHERE Сумма > > 5",
       "Syntax error at line 3, column 15: expected an expression but found '>'."},
      {"SELECT 'abc FROM [Продажи$]",
       "Syntax error at line 1, column 8: the text literal is not closed."},
      {"SELECT [Город FROM Итоги",
       "Syntax error at line 1, column 8: the name in brackets is not closed."},
      {"SELECT #13/45/2013# FROM [Продажи$]",
       "Syntax error at line 1, column 8: expected a date such as #12/31/2013#, #2013-12-31# or "
       "#31.12.2013# but found '#13/45/2013#'."},
      {"SELECT Город FROM [Продажи$] ORDER Город",
       "Syntax error at line 1, column 36: expected BY but found 'Город'."},
      {"UPDATE [Продажи$] SET Сумма = 1",
       "Syntax error at line 1, column 1: expected SELECT but found 'UPDATE'."},
      {"SELECT Город FROM",
       "Syntax error at line 1, column 18: expected a table name but found "
       "the end of the statement."},
      {"SELECT Город Сумма FROM [Продажи$]",
       "Syntax error at line 1, column 14: expected the end of the statement but found 'Сумма'."},
      {"SELECT Город FROM [Продажи$] UNION SELECT Город, Сумма FROM [Продажи$]",
       "The SELECT statements of the UNION return different numbers of fields (1 and 2)."},
      {"SELECT CDbl(Город) FROM [Продажи$]", "Data type mismatch: 'Москва' is not a number."},
      {"SELECT Город FROM [Продажи$] ORDER BY 3",
       "ORDER BY position 3 is not a field of the result (line 1, column 39)."},
      // Where SQLite would answer 0, Null or an arbitrary record, the host's provider refuses.
      {"SELECT 1/0 FROM Итоги", "Division by zero."},
      {"SELECT Сумма / (Сумма - Сумма) FROM [Продажи$]", "Division by zero."},
      {"SELECT 'a'+1 FROM Итоги", "Data type mismatch in criteria expression."},
      {"SELECT Город * 2 FROM [Продажи$]", "Data type mismatch in criteria expression."},
      {"SELECT Город FROM [Продажи$] GROUP BY Менеджер",
       "Your query does not include the specified expression 'Город' as part of an aggregate "
       "function (line 1, column 8)."},
      {"SELECT П.Город, COUNT(*) FROM [Продажи$] AS П",
       "Your query does not include the specified expression 'П.Город' as part of an aggregate "
       "function (line 1, column 8)."},
      {"SELECT Менеджер FROM [Продажи$] GROUP BY Менеджер HAVING Сумма > 1",
       "Your query does not include the specified expression 'Сумма' as part of an aggregate "
       "function (line 1, column 58)."},
      {"SELECT Space(1E9) FROM Итоги",
       "The text made by Space would be longer than 67108864 characters, the most a query can "
       "make."},
      {"SELECT Space(40000000) & Space(40000000) FROM Итоги",
       "A text or value of the query would be longer than 67108864 characters, the most a query "
       "can make."},
  };
  for (const auto& [sql, message] : cases) ExpectError(sql, message);
}

// Appends piece the given number of times; zero or fewer gives empty text.
std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Deep nesting ends in a message naming the limit, never in a stack overflow: from the
// dialect's parser, or from SQLite's when the translation of a statement within the limit
// is still too deep for it.
TEST(ErrorsTest, DeepNestingIsRefusedWithTheLimit) {
  // However many levels are written, 6000 or 20000, the message names the 32-level limit and a
  // column. With 6000 parentheses that column is 40 = 8 + 32, the 33rd "(". The " = 1" case after
  // FROM has no WHERE, so it is an ordinary syntax error at column 21, the first "=".
  const std::pair<std::string, std::string> cases[] = {
      {"SELECT " + Repeat("(", 6000) + "1" + Repeat(")", 6000) + " FROM Итоги",
       "Syntax error at line 1, column 40: the statement is nested more than 32 levels deep."},
      {"SELECT " + Repeat("NOT ", 20000) + "True FROM Итоги",
       "Syntax error at line 1, column 132: the statement is nested more than 32 levels deep."},
      {"SELECT " + Repeat("-", 20000) + "1 FROM Итоги",
       "Syntax error at line 1, column 39: the statement is nested more than 32 levels deep."},
      {"SELECT " + Repeat("Abs(", 40) + "1" + Repeat(")", 40) + " FROM Итоги",
       "Syntax error at line 1, column 136: the statement is nested more than 32 levels deep."},
      {"SELECT 1 FROM Итоги WHERE 1 = 1" + Repeat(" = 1", 40),
       "Syntax error at line 1, column 157: the statement is nested more than 32 levels deep."},
      {"SELECT 1 FROM " + Repeat("(", 100) + "Итоги" + Repeat(")", 100),
       "Syntax error at line 1, column 47: the statement is nested more than 32 levels deep."},
      {"SELECT 1 FROM Итоги" + Repeat(" = 1", 3),
       "Syntax error at line 1, column 21: expected the end of the statement but found '='."},
      {"SELECT " + Repeat("IIf(1 = 1, ", 31) + "1" + Repeat(", 0)", 31) + " FROM Итоги",
       "The query is too complex: its expressions nest too deeply for the query engine. Nest "
       "them less deeply or split the query."},
  };
  for (const auto& [sql, message] : cases) ExpectError(sql, message);
}

TEST(ErrorsTest, SyntaxErrorsCarryTheirPosition) {
  WorkbookProvider provider(SalesWorkbook(), true, "'test.xlsx'");
  try {
    provider.Execute("SELECT Город\nFROM [Продажи$]\nWHERE Город = = 1");
    FAIL() << "no error";
  } catch (const AdoError& e) {
    EXPECT_EQ(e.Line(), 3);
    EXPECT_EQ(e.Column(), 15);
  }
}

// The file holds semicolon-separated text under an .xlsx name, so its content, not its extension,
// is what opening rejects. The connection must be left Closed.
TEST(ErrorsTest, AFileThatIsNoWorkbookSaysSo) {
  std::string path = ::testing::TempDir() + "not_a_workbook.xlsx";
  {
    // The inner block closes the stream, flushing the text before Open reads the file.
    std::ofstream out(path);
    out << "Город;Сумма\nМосква;100\n";
  }
  Connection connection;
  try {
    connection.Open("Provider='Microsoft.ACE.OLEDB.12.0';Data Source='" + path +
                    "';Extended Properties='Excel 12.0;HDR=Yes;IMEX=1';");
    FAIL() << "opened";
  } catch (const AdoError& e) {
    EXPECT_EQ(std::string(e.what()), "The file '" + path + "' is not a workbook (.xlsx).");
  }
  EXPECT_EQ(connection.State(), ObjectState::Closed);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace platform::adodb::testing
