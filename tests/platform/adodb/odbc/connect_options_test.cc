// The driver manager's connection string made from the host's: the host's keys taken out or
// renamed, values quoted the ODBC way, timeouts, and passwords blotted out of messages.
#include "platform/adodb/odbc/connect_options.h"

#include <gtest/gtest.h>

#include "platform/adodb/ado_error.h"

namespace platform::adodb {
namespace {

TEST(OdbcConnectOptionsTest, DriverText) {
  struct Case {
    const char* text;
    const char* driver_text;
    int login_timeout;
    int query_timeout;
  } cases[] = {
      {"DSN=sklad", "DSN=sklad", 15, 30},
      {"Driver={PostgreSQL Unicode};Server=db;Database=Банк;Uid=u;Pwd=p",
       "Driver={PostgreSQL Unicode};Server=db;Database=Банк;Uid=u;Pwd=p", 15, 30},
      // The host's quoting becomes ODBC's braces; a closing brace is doubled inside them.
      {"Driver=x;Pwd='a;b'", "Driver=x;Pwd={a;b}", 15, 30},
      {"Driver=x;Pwd=\"}{=\"", "Driver=x;Pwd={}}{=}", 15, 30},
      {"Driver=x;Pwd={a}}b}", "Driver=x;Pwd={a}}b}", 15, 30},
      {"Driver=x;Pwd=' padded '", "Driver=x;Pwd={ padded }", 15, 30},
      // Pairs without a value mean nothing to ODBC.
      {"Driver=x;Flag;;Uid=u", "Driver=x;Uid=u", 15, 30},
      // The host's own keys are not the driver's.
      {"Provider=MSDASQL;DSN=sklad;Connect Timeout=3;Command Timeout=0", "DSN=sklad", 3, 0},
      // Under MSDASQL the host's names of the data source parts become ODBC's.
      {"Provider=MSDASQL;Persist Security Info=False;Data Source=sklad;User ID=u;Password=p",
       "DSN=sklad;UID=u;PWD=p", 15, 30},
      {"Provider=MSDASQL;Extended Properties=\"DSN=sklad;UID=u;Port=5432\"",
       "DSN=sklad;UID=u;Port=5432", 15, 30},
      // As the host's own dialogs write it: a versioned provider, ODBC pairs in quotes.
      {"Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"DSN=archive;"
       "UID=report\"",
       "DSN=archive;UID=report", 15, 30},
      // Without MSDASQL the same keys go to the driver as written.
      {"Driver=x;Data Source=y", "Driver=x;Data Source=y", 15, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    OdbcConnectOptions options = MakeOdbcConnectOptions(ConnectionString::Parse(c.text));
    EXPECT_EQ(options.driver_text, c.driver_text);
    EXPECT_EQ(options.login_timeout, c.login_timeout);
    EXPECT_EQ(options.query_timeout, c.query_timeout);
  }
}

TEST(OdbcConnectOptionsTest, BadTimeouts) {
  const std::pair<const char*, const char*> cases[] = {
      {"DSN=x;Connect Timeout=abc",
       "Connect Timeout must be a whole number of seconds from 0 to 86400, not 'abc'."},
      {"DSN=x;Command Timeout=-1",
       "Command Timeout must be a whole number of seconds from 0 to 86400, not '-1'."},
      {"DSN=x;Connect Timeout=1.5",
       "Connect Timeout must be a whole number of seconds from 0 to 86400, not '1.5'."},
      {"DSN=x;Connect Timeout=100000",
       "Connect Timeout must be a whole number of seconds from 0 to 86400, not '100000'."},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    try {
      MakeOdbcConnectOptions(ConnectionString::Parse(text));
      ADD_FAILURE() << "accepted";
    } catch (const AdoError& error) {
      EXPECT_STREQ(error.what(), message);
    }
  }
}

TEST(OdbcConnectOptionsTest, SecretsAreBlottedOutOfMessages) {
  OdbcConnectOptions options = MakeOdbcConnectOptions(ConnectionString::Parse(
      "Driver=x;Uid=Пётр;Pwd=Секрет-42;Extra Password=other-one;Pwd2=abc"));
  EXPECT_EQ(options.secrets, (std::vector<std::string>{"Секрет-42", "other-one"}));
  struct Case {
    const char* message;
    const char* shown;
  } cases[] = {
      {"login failed for Пётр", "login failed for Пётр"},
      {"bad password Секрет-42 for Пётр", "bad password *** for Пётр"},
      {"Секрет-42Секрет-42 other-one", "****** ***"},
      // A driver that echoes the connection string: the pairs are masked as well.
      {"cannot parse Driver=x;Pwd=Секрет-42;Uid=Пётр", "cannot parse Driver=x;Pwd=***;Uid=Пётр"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(HideSecrets(c.message, options), c.shown);
  }
  // A password of under four characters is not hunted in free text (it would blot out every
  // such letter), but is masked where it stands in a pair.
  OdbcConnectOptions short_one = MakeOdbcConnectOptions(ConnectionString::Parse("DSN=x;Pwd=ab"));
  EXPECT_EQ(HideSecrets("table ab: no such table", short_one), "table ab: no such table");
  EXPECT_EQ(HideSecrets("DSN=x;PWD=ab", short_one), "DSN=x;PWD=***");
}

}  // namespace
}  // namespace platform::adodb
