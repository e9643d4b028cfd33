// Connection strings: the host's parsing rules, password masking and provider selection.
#include "platform/adodb/connection_string.h"

#include <gtest/gtest.h>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/open_provider.h"

namespace platform::adodb {
namespace {

// The cases pin Parse's rules: keys match in any letter case; single quotes, double quotes or
// braces let a value hold semicolons, with a doubled quote or closing brace standing for one;
// spaces around keys and values are trimmed; "==" in a key stands for one "="; empty pairs are
// skipped; and a repeated key keeps its last value.
TEST(ConnectionStringTest, ParsesTheHostsSyntax) {
  struct Case {
    const char* text;
    const char* key;
    const char* expected;  // nullptr: no such key with a value
  };
  const Case cases[] = {
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=C:\\a.xlsx", "data source", "C:\\a.xlsx"},
      {"Provider='Microsoft.Jet.OLEDB.4.0';Data Source=':1';", "PROVIDER",
       "Microsoft.Jet.OLEDB.4.0"},
      {"Extended Properties='Excel 12.0;HDR=Yes;IMEX=1'", "extended properties",
       "Excel 12.0;HDR=Yes;IMEX=1"},
      {"Extended Properties=\"Excel 8.0;HDR=No\"", "Extended Properties", "Excel 8.0;HDR=No"},
      {"Driver={PostgreSQL Unicode};Server=localhost", "driver", "PostgreSQL Unicode"},
      {"Pwd={a;b}}c}", "pwd", "a;b}c"},
      {"Data Source='it''s.xlsx'", "Data Source", "it's.xlsx"},
      {"  Data Source =  /tmp/Отчёт.xlsx  ; ", "data source", "/tmp/Отчёт.xlsx"},
      {"a==b=1", "a=b", "1"},
      {";;User ID=admin;;", "user id", "admin"},
      {"DSN=one;DSN=two", "dsn", "two"},  // the last occurrence wins
      {"Excel 12.0;HDR=No", "Excel 12.0", nullptr},
      {"Key=", "key", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConnectionString parsed = ConnectionString::Parse(c.text);
    std::optional<std::string> value = parsed.Get(c.key);
    // A part with no "=", such as "Excel 12.0", is kept as a key without a value: Has finds it
    // while Get gives nothing. "Key=" differs, since its value is empty text.
    if (c.expected == nullptr) {
      EXPECT_FALSE(value.has_value());
      EXPECT_TRUE(parsed.Has(c.key));
    } else {
      // ASSERT ends the whole test, not only this case, so *value below is never read from an
      // empty optional.
      ASSERT_TRUE(value.has_value());
      EXPECT_EQ(*value, c.expected);
    }
  }
}

// Positions count from 1. In "Pwd='secret" the unclosed quote is the fifth character, and in "Data
// Source='a' b;x=1" position 17 is the stray b after the closing quote.
TEST(ConnectionStringTest, RejectsMalformedText) {
  const std::pair<const char*, const char*> cases[] = {
      {"Data Source='a.xlsx",
       "The connection string is malformed at position 13: the quote "
       "opened here is not closed."},
      {"Data Source='a' b;x=1",
       "The connection string is malformed at position 17: text "
       "follows a closing quote."},
      {"Pwd='secret",
       "The connection string is malformed at position 5: the quote opened here "
       "is not closed."},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    try {
      ConnectionString::Parse(text);
      FAIL() << "parsed";
    } catch (const AdoError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

// On these inputs masking does not throw where Parse would. Each password value becomes "***" and
// the surrounding text and spacing are kept. Keys match in any case, and pairs inside a quoted
// value are masked too. An unclosed quote is masked to the end, and after unreadable text
// everything left is masked, so "Pwd='x' junk;Pwd=y" gives "Pwd=*** ***".
TEST(ConnectionStringTest, MasksPasswordsAnywhere) {
  const std::pair<const char*, const char*> cases[] = {
      {"Driver={PostgreSQL};Uid=sa;Pwd=secret;Server=db",
       "Driver={PostgreSQL};Uid=sa;Pwd=***;Server=db"},
      {"User ID=a;Password='p;w';X=1", "User ID=a;Password=***;X=1"},
      {"PASSWORD = {x}}y} ;", "PASSWORD = *** ;"},
      {"Jet OLEDB:Database Password=abc", "Jet OLEDB:Database Password=***"},
      {"Provider=MSDASQL;Extended Properties='DSN=pg;PWD=topsecret'",
       "Provider=MSDASQL;Extended Properties='DSN=pg;PWD=***'"},
      {"Provider=X;Data Source=a.xlsx", "Provider=X;Data Source=a.xlsx"},
      {"Uid=a;Pwd='unterminated", "Uid=a;Pwd=***"},
      {"Pwd='x' junk;Pwd=y", "Pwd=*** ***"},  // nothing past an unreadable point is shown
  };
  for (const auto& [text, masked] : cases) {
    SCOPED_TRACE(text);
    std::string result = MaskPasswords(text);
    EXPECT_EQ(result.find("secret"), std::string::npos);
    EXPECT_EQ(result.find("topsecret"), std::string::npos);
    EXPECT_EQ(result, masked);
  }
}

// Each string names an ODBC source that does not exist, one of them through MSDASQL's Extended
// Properties. The message prefix shows the ODBC provider was chosen, and the password must not
// appear in the message.
TEST(ConnectionStringTest, DriverAndDsnSelectOdbc) {
  for (const char* text : {"Driver={No Such Driver};Server=localhost;Pwd=secret",
                           "DSN=no_such_dsn_here;Uid=u;Pwd=secret",
                           "Provider=MSDASQL.1;Persist Security Info=False;Extended "
                           "Properties=\"DSN=no_such_dsn_here;UID=report;PWD=secret\""}) {
    SCOPED_TRACE(text);
    try {
      OpenProvider(ConnectionString::Parse(text));
      FAIL() << "opened";
    } catch (const AdoError& e) {
      std::string message = e.what();
      // rfind(prefix, 0) only matches at position 0, so it tests that the message starts with the
      // prefix.
      EXPECT_EQ(message.rfind("The ODBC data source could not be opened: ", 0), 0u) << message;
      EXPECT_EQ(message.find("secret"), std::string::npos) << message;
    }
  }
}

// Unknown names, even the near miss "Microsoft.ACE.OLEDB.x", are refused by name. Jet and ACE with
// versions such as 3.51, 4.0, 12.0 or 16.0, quoted or in lower case, reach the workbook provider
// instead, and its missing-file message shows it was picked.
TEST(ConnectionStringTest, SelectsTheProvider) {
  const std::pair<const char*, const char*> cases[] = {
      {"Provider=SQLOLEDB;Data Source=srv;Pwd=secret", "Provider 'SQLOLEDB' is not available."},
      {"Provider=MSDASQLX;DSN=a", "Provider 'MSDASQLX' is not available."},
      {"Provider=Microsoft.ACE.OLEDB.x;Data Source=a.xlsx",
       "Provider 'Microsoft.ACE.OLEDB.x' is not available."},
      // Any version of the two workbook providers, as the host's dialogs write them.
      {"Provider='Microsoft.Jet.OLEDB.3.51';Data Source=/nonexistent/a.xls",
       "The workbook file '/nonexistent/a.xls' was not found."},
      {"Provider=Microsoft.ACE.OLEDB.16.0;Data Source=/nonexistent/a.xlsx",
       "The workbook file '/nonexistent/a.xlsx' was not found."},
      {"Data Source=a.xlsx",
       "The connection string names no provider (Provider=, Driver= or DSN=)."},
      {"Provider=Microsoft.ACE.OLEDB.12.0",
       "The connection string names no workbook file (Data "
       "Source is missing)."},
      {"Provider='Microsoft.ACE.OLEDB.12.0';Data Source='/nonexistent/Отчёт.xlsx';Extended "
       "Properties='Excel 12.0;HDR=Yes;IMEX=1';",
       "The workbook file '/nonexistent/Отчёт.xlsx' was not found."},
      {"provider=microsoft.jet.oledb.4.0;data source=/nonexistent/a.xls",
       "The workbook file '/nonexistent/a.xls' was not found."},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    try {
      OpenProvider(ConnectionString::Parse(text));
      FAIL() << "opened";
    } catch (const AdoError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

}  // namespace
}  // namespace platform::adodb
