// The connection builder's model: strings taken apart into fields and further pairs, composed
// back unchanged or with edits, and hostile strings kept whole.
#include "platform/adodb/connection_string_builder.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/adodb/connection_string.h"

namespace platform::adodb {
namespace {

using Field = ConnectionField;

// The further pairs as "key=value" ("key" alone for a pair without value), joined by "|".
std::string Further(const ConnectionStringBuilder& builder) {
  // Builds the text that the further cases below compare against.
  std::string out;
  for (const ConnectionProperty& p : builder.FurtherPairs()) {
    if (!out.empty()) out += "|";
    // has_value separates a bare key such as "Flag" from "Flag=".
    out += p.has_value ? p.key + "=" + p.value : p.key;
  }
  return out;
}

// The fields as "Name:value" for those that have a value, joined by " ".
std::string Fields(const ConnectionStringBuilder& builder) {
  // The fields are printed in a fixed order, whatever their order in the text:
  // "Server=old;Port=1;SERVER=new" still prints Server before Port.
  static const std::pair<Field, const char*> kNames[] = {
      {Field::Driver, "Driver"},     {Field::Dsn, "DSN"},           {Field::Server, "Server"},
      {Field::Port, "Port"},         {Field::Database, "Database"}, {Field::User, "User"},
      {Field::Password, "Password"}, {Field::File, "File"}};
  std::string out;
  for (const auto& [field, name] : kNames) {
    std::string value = builder.Field(field);
    // Empty fields are left out, so an empty field and an absent one print alike.
    if (value.empty()) continue;
    if (!out.empty()) out += " ";
    out += std::string(name) + ":" + value;
  }
  return out;
}

// Each case checks the kind, fields, further pairs, header flag and unread rest, and that Compose
// rebuilds the input byte for byte. Inside braces "}}" stands for one "}": Pwd={se;c}}ret} reads
// as se;c}ret. Key names match without regard to case. When the text is malformed, everything from
// the faulty pair onward becomes the unread rest: in "Server='h'x" the text after the closing
// quote spoils the first pair, so nothing is read.
TEST(ConnectionStringBuilderTest, ParsesFieldsAndKeepsEveryOtherPairAndComposesTheSameText) {
  struct Case {
    const char* text;
    ConnectionKind kind;
    const char* fields;
    const char* further;
    bool header;
    const char* rest;
  };
  // Only the ACE case with HDR=No expects a false header; every other case, ODBC included, expects
  // true.
  const ConnectionKind odbc = ConnectionKind::Odbc, book = ConnectionKind::Workbook;
  const Case cases[] = {
      {"Driver={PostgreSQL Unicode};Server=db.example;Port=5432;Database=sklad;Uid=report;"
       "Pwd={se;c}}ret}",
       odbc,
       "Driver:PostgreSQL Unicode Server:db.example Port:5432 Database:sklad User:report "
       "Password:se;c}ret",
       "", true, ""},
      {"DSN=archive", odbc, "DSN:archive", "", true, ""},
      {"Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=/srv/склад.db;"
       "Timeout=2000",
       odbc, "Driver:/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so Database:/srv/склад.db",
       "Timeout=2000", true, ""},
      // The host's ODBC provider names its keys its own way.
      {"Provider=MSDASQL.1;Persist Security Info=False;Data Source=archive;User ID=u;Password=p",
       odbc, "DSN:archive User:u Password:p", "Persist Security Info=False", true, ""},
      {"Servername=h;Username=u;Password=p;SSLmode=require;Flag", odbc,
       "Server:h User:u Password:p", "SSLmode=require|Flag", true, ""},
      // Repeated keys: the last one is the field, the others stay in sight as further pairs.
      {"Server=old;Port=1;SERVER=new", odbc, "Server:new Port:1", "Server=old", true, ""},
      // A provider this program does not have: its pairs are all further pairs.
      {"Provider=SQLOLEDB;Data Source=srv;Initial Catalog=db;User ID=u;Password=p", odbc,
       "Password:p", "Provider=SQLOLEDB|Data Source=srv|Initial Catalog=db|User ID=u", true, ""},
      {"Provider='Microsoft.ACE.OLEDB.12.0';Data Source='/data/other book.xlsx';"
       "Extended Properties='Excel 12.0;HDR=No;IMEX=1';",
       book, "File:/data/other book.xlsx", "", false, ""},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\x.xls;Extended Properties=\"Excel "
       "8.0;HDR=Yes\";Jet OLEDB:Database Password=secret1",
       book, "File:C:\\x.xls", "Jet OLEDB:Database Password=secret1", true, ""},
      {"Provider=Microsoft.ACE.OLEDB.16.0;Data Source=a.xlsx", book, "File:a.xlsx", "", true, ""},
      {"a==b=c;x={y}", odbc, "", "a=b=c|x=y", true, ""},
      {"", odbc, "", "", true, ""},
      // Malformed: what comes before the fault is read, the rest is kept as it was.
      {"Driver={X;Server=h", odbc, "", "", true, "Driver={X;Server=h"},
      {"Server=h;Pwd='abc;Port=1", odbc, "Server:h", "", true, "Pwd='abc;Port=1"},
      {"Server='h'x;Port=1", odbc, "", "", true, "Server='h'x;Port=1"},
      {"Uid=u;Pwd={a}b};Database=d", odbc, "User:u", "", true, "Pwd={a}b};Database=d"},
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source='x.xlsx;HDR=Yes", book, "", "", true,
       "Data Source='x.xlsx;HDR=Yes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConnectionStringBuilder builder = ConnectionStringBuilder::Parse(c.text);
    EXPECT_EQ(builder.Kind(), c.kind);
    EXPECT_EQ(Fields(builder), c.fields);
    EXPECT_EQ(Further(builder), c.further);
    EXPECT_EQ(builder.Header(), c.header);
    EXPECT_EQ(builder.UnreadRest(), c.rest);
    // This holds even for malformed input, because the unread rest is written back unchanged.
    EXPECT_EQ(builder.Compose(), c.text);
  }
}

TEST(ConnectionStringBuilderTest, EditsComposeInTheHostsSyntax) {
  struct Case {
    const char* name;
    ConnectionStringBuilder start;
    std::function<void(ConnectionStringBuilder&)> edit;
    const char* expected;
  };
  const Case cases[] = {
      {"a new ODBC string, fields filled in any order", ConnectionStringBuilder::NewOdbc(),
       [](ConnectionStringBuilder& b) {
         // The fields are set out of order, yet the expected text puts them in a fixed order
         // (Driver, Server, Port, Database, Uid, Pwd) followed by the further pairs. "p;w{}" is
         // braced, with its "}" doubled.
         b.SetField(Field::Password, "p;w{}");
         b.SetField(Field::User, "u");
         b.SetField(Field::Driver, "PostgreSQL Unicode");
         b.SetField(Field::Port, "5432");
         b.SetField(Field::Server, "127.0.0.1");
         b.SetField(Field::Database, "база");
         // The third member, true, marks a pair that has a value.
         b.SetFurtherPairs({{"sslmode", "disable", true}});
       },
       "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5432;Database=база;Uid=u;"
       "Pwd={p;w{}}};sslmode=disable"},
      {"a new workbook string", ConnectionStringBuilder::NewWorkbook(),
       [](ConnectionStringBuilder& b) {
         // Inside the single quotes the apostrophe is written doubled: '/tmp/it''s.xlsx'.
         b.SetField(Field::File, "/tmp/it's.xlsx");
         // A false header is written as HDR=No inside Extended Properties.
         b.SetHeader(false);
       },
       "Provider='Microsoft.ACE.OLEDB.12.0';Data Source='/tmp/it''s.xlsx';"
       "Extended Properties='Excel 12.0;HDR=No;IMEX=1';"},
      {"the same values change nothing",
       ConnectionStringBuilder::Parse("Server = h ;PORT=01;Extra=' x '"),
       [](ConnectionStringBuilder& b) {
         // Setting values equal to the parsed ones keeps the original key spelling (PORT), the
         // leading zero and the quotes on Extra. Only the space before ";" after h is dropped.
         b.SetField(Field::Server, "h");
         b.SetField(Field::Port, "01");
         b.SetFurtherPairs(b.FurtherPairs());
       },
       "Server = h;PORT=01;Extra=' x '"},
      {"an emptied field loses its pair",
       ConnectionStringBuilder::Parse("DSN=a;Uid=u;Pwd=old;Timeout=5"),
       [](ConnectionStringBuilder& b) { b.SetField(Field::Password, ""); },
       "DSN=a;Uid=u;Timeout=5"},
      {"a changed value keeps its key and quotes",
       ConnectionStringBuilder::Parse("SERVERNAME='old host';Port=1"),
       [](ConnectionStringBuilder& b) { b.SetField(Field::Server, "it's"); },
       "SERVERNAME='it''s';Port=1"},
      {"further pairs replaced in place, surplus removed, new ones at the end",
       ConnectionStringBuilder::Parse("X=1;DSN=a;Y=2;Z"),
       [](ConnectionStringBuilder& b) {
         // X and Y keep their positions around the DSN field, Z stays without a value, and the new
         // W goes last, braced because its value holds a space.
         b.SetFurtherPairs(
             {{"X", "1", true}, {"Y", "3", true}, {"Z", "", false}, {"W", "a b", true}});
       },
       "X=1;DSN=a;Y=3;Z;W={a b}"},
      {"further pairs all removed", ConnectionStringBuilder::Parse("X=1;DSN=a;Y=2"),
       [](ConnectionStringBuilder& b) { b.SetFurtherPairs({}); }, "DSN=a"},
      {"fields change while an unreadable rest stays",
       ConnectionStringBuilder::Parse("Server=h;Pwd='abc"),
       [](ConnectionStringBuilder& b) { b.SetField(Field::Port, "5"); },
       "Server=h;Port=5;Pwd='abc"},
      {"the header goes into Extended Properties, the rest of them kept",
       ConnectionStringBuilder::Parse("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.xls;Extended "
                                      "Properties=\"Excel 8.0;HDR=Yes\""),
       [](ConnectionStringBuilder& b) { b.SetHeader(false); },
       "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.xls;Extended Properties=\"Excel "
       "8.0;HDR=No\""},
      {"a header added where Extended Properties were missing",
       ConnectionStringBuilder::Parse(
           "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=x.xlsx;Mode=Read"),
       [](ConnectionStringBuilder& b) { b.SetHeader(false); },
       "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=x.xlsx;"
       "Extended Properties='Excel 12.0;HDR=No;IMEX=1';Mode=Read"},
      {"a driver added to the host's ODBC provider goes after it",
       ConnectionStringBuilder::Parse("Provider=MSDASQL;Uid=u"),
       [](ConnectionStringBuilder& b) { b.SetField(Field::Driver, "SQLite3"); },
       "Provider=MSDASQL;Driver=SQLite3;Uid=u"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Edits a copy, since the cases are const.
    ConnectionStringBuilder builder = c.start;
    c.edit(builder);
    EXPECT_EQ(builder.Compose(), c.expected);
  }
}

// Each value goes into a field and a further pair. Both the host's parser and Parse must then read
// it back unchanged, with nothing left unread.
TEST(ConnectionStringBuilderTest, EveryAwkwardValueReadsBackAsItWasTyped) {
  const std::string values[] = {"a;b",    "{x}", "a}}b",     "'q'", "\"q", " lead",
                                "trail ", "a=b", "Пароль;}", "}",   "{",   "a b"};
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    for (ConnectionStringBuilder builder :
         {ConnectionStringBuilder::NewOdbc(), ConnectionStringBuilder::NewWorkbook()}) {
      // A workbook string has no password field, so its values go to File, which is written as
      // Data Source.
      const Field field =
          builder.Kind() == ConnectionKind::Workbook ? Field::File : Field::Password;
      builder.SetField(field, value);
      builder.SetFurtherPairs({{"Extra", value, true}});
      std::string text = builder.Compose();
      // The host's own parser, which opens the connection, reads the same values.
      ConnectionString parsed = ConnectionString::Parse(text);
      EXPECT_EQ(parsed.Get(field == Field::File ? "Data Source" : "Pwd").value_or("<none>"), value)
          << text;
      EXPECT_EQ(parsed.Get("Extra").value_or("<none>"), value) << text;
      ConnectionStringBuilder again = ConnectionStringBuilder::Parse(text);
      EXPECT_EQ(again.Field(field), value);
      EXPECT_EQ(again.UnreadRest(), "");
    }
  }
}

// Appends "kN=v;" until the text reaches 64 KiB, then ends with Server=h, so the one field comes
// after thousands of further pairs.
std::string ManyPairs() {
  std::string text;
  for (int i = 0; text.size() < 64 * 1024; ++i) text += "k" + std::to_string(i) + "=v;";
  return text + "Server=h";
}

TEST(ConnectionStringBuilderTest, HostileStringsLoseNothing) {
  const std::string big(64 * 1024, 'x');
  // Each case is huge, unterminated or holds odd bytes; parsing it and composing it again must
  // lose no pair and no unread text.
  const std::string cases[] = {
      "Server=h;" + big,               // a 64 KiB key without value
      "Server=h;Pwd={" + big,          // a brace never closed
      "Database='" + big + "';Uid=u",  // a 64 KiB value
      "Uid=u;" + std::string(20000, ';') + "Port=1",
      "Server=h;Note=\"" + big + "\";x'y\"z{",  // stray quotes after a good pair
      std::string("A=\0B;C=1", 8),              // a NUL inside
      ManyPairs(),                              // 64 KiB of short pairs
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    ConnectionStringBuilder builder = ConnectionStringBuilder::Parse(text);
    std::string composed = builder.Compose();
    // Runs of ";" are the only thing composing may fold.
    ConnectionStringBuilder again = ConnectionStringBuilder::Parse(composed);
    // A second round trip must keep the same number of further pairs and the same unread rest, and
    // compose to identical text.
    EXPECT_EQ(again.FurtherPairs().size(), builder.FurtherPairs().size());
    EXPECT_EQ(again.UnreadRest(), builder.UnreadRest());
    EXPECT_EQ(again.Compose(), composed);
    // Input without ";;" must come back exactly. The 20000-semicolon case is exempt because its
    // run may be folded.
    if (text.find(";;") == std::string::npos) {
      EXPECT_EQ(composed, text);
    }
    // An edit keeps everything it does not touch.
    builder.SetField(Field::Port, "7");
    // After an edit, the unread rest must still appear verbatim in the composed text.
    EXPECT_NE(builder.Compose().find(builder.UnreadRest()), std::string::npos);
    // The edit must not add or drop any further pair.
    EXPECT_EQ(ConnectionStringBuilder::Parse(builder.Compose()).FurtherPairs().size(),
              builder.FurtherPairs().size());
  }
}

// Passwords are gathered from the Password field, from a further pair whose key ends in Password,
// and from Pwd nested inside Extended Properties, in that order. Plain values such as X=1 and
// Other=plain are not included.
TEST(ConnectionStringBuilderTest, SecretsCoverPasswordFieldsPairsAndNestedLists) {
  ConnectionStringBuilder builder = ConnectionStringBuilder::Parse(
      "Provider=MSDASQL;Data Source=d;Password=first;SSLPassword=second;"
      "Extended Properties='Pwd=third;X=1';Other=plain");
  EXPECT_EQ(builder.Secrets(), (std::vector<std::string>{"first", "second", "third"}));
}

}  // namespace
}  // namespace platform::adodb
