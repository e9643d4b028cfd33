// The connection builder on real widgets: strings parsed into the fields and composed back,
// new strings built by a person, OK's refusals, Cancel, the connection test against real
// drivers (the PostgreSQL server of the test script, SQLite's ODBC driver, a workbook file)
// and the editor's add and edit buttons going through it.
#include <QCheckBox>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>

#include "app/desktop/connection_builder_dialog.h"
#include "lumora/config/config_layout.h"
#include "lumora/config/config_sheet.h"
#include "lumora/editor/form_lumora.h"
#include "platform/adodb/connection.h"
#include "platform/excel/conversions.h"
#include "platform/forms/user_actions.h"
#include "tests/app/desktop/desktop_fixture.h"
#include "tests/platform/adodb/odbc/test_servers.h"

namespace app::desktop::testing {
namespace {

namespace excel = platform::excel;
namespace adodb_testing = platform::adodb::testing;

// Looks a child widget up by object name; a missing widget is reported as a failure that carries
// its name, so a renamed control shows up by name in the output.
template <typename W>
W& Find(QWidget& dialog, const char* name) {
  W* widget = dialog.findChild<W*>(name);
  EXPECT_NE(widget, nullptr) << name;
  return *widget;
}

// The further pairs as the table shows them: "key=value" joined by "|".
std::string TableText(QWidget& dialog) {
  // Rows are read in table order. An empty table gives "", and two rows sslmode/disable and
  // Key/value give "sslmode=disable|Key=value".
  auto& table = Find<QTableWidget>(dialog, "pairsTable");
  std::string out;
  for (int row = 0; row < table.rowCount(); ++row) {
    if (!out.empty()) out += "|";
    out +=
        table.item(row, 0)->text().toStdString() + "=" + table.item(row, 1)->text().toStdString();
  }
  return out;
}

// The add-pair button appends a row, and that row is taken to be the last one, which is then
// filled directly. An empty key and value are allowed here, so the dialog's own handling of blank
// or key-less rows can be tested.
void SetPair(QWidget& dialog, const QString& key, const QString& value) {
  Find<QPushButton>(dialog, "addPairButton").click();
  auto& table = Find<QTableWidget>(dialog, "pairsTable");
  int row = table.rowCount() - 1;
  table.setItem(row, 0, new QTableWidgetItem(key));
  table.setItem(row, 1, new QTableWidgetItem(value));
}

// Replaces a line's text as a person does: select all, type.
void Retype(QWidget& dialog, const char* name, const QString& text) {
  // Delete after selectAll leaves the line empty. The new text then goes in through insert rather
  // than key clicks, so non-ASCII text such as Cyrillic arrives whole.
  auto& line = Find<QLineEdit>(dialog, name);
  line.selectAll();
  QTest::keyClick(&line, Qt::Key_Delete);
  line.insert(text);
}

void Ok(QWidget& dialog) { Find<QPushButton>(dialog, "okButton").click(); }

// Gives each dialog a ScriptedUi of its own, so the builder's message boxes are recorded in ui_
// instead of being shown.
class ConnectionBuilderTest : public DesktopTest {
 protected:
  // Passing std::nullopt opens the builder on a new, empty string. The dialog is shown non-modally
  // so the test can drive its widgets directly. The caller owns it, and resetting the pointer
  // destroys it.
  std::unique_ptr<ConnectionBuilderDialog> Open(const std::optional<std::string>& current) {
    auto dialog = std::make_unique<ConnectionBuilderDialog>(current, ui_);
    dialog->show();
    return dialog;
  }
  // Presses the test button and waits for its outcome; returns the message shown.
  std::string Test(ConnectionBuilderDialog& dialog) {
    ui_.Clear();
    QSignalSpy finished(&dialog, &ConnectionBuilderDialog::TestFinished);
    Find<QPushButton>(dialog, "testButton").click();
    EXPECT_TRUE(finished.wait(60000));
    EXPECT_EQ(ui_.Messages().size(), 1u);
    return ui_.Messages().empty() ? "" : ui_.Messages().back().prompt;
  }

  excel::ScriptedUi ui_;
};

TEST_F(ConnectionBuilderTest, StringsAreParsedIntoTheFieldsAndOkReturnsThemUnchanged) {
  // A 64 KiB value followed by a brace that never closes. Parsing must keep Server, move Note to
  // the pairs and leave everything from Pwd onward as unparsed rest.
  const std::string hostile = "Server=h;Note=" + std::string(64 * 1024, 'x') + ";Pwd={open;Uid=u";
  struct Case {
    std::string text;
    bool workbook;
    const char* driver;
    const char* dsn;
    const char* server;
    const char* port;
    const char* database;
    const char* user;
    const char* password;
    const char* file;
    bool header;
    std::string pairs;
    std::string rest;
  };
  // Text inside braces loses the braces, and a doubled "}" within them reads as one: {s;e}}cret}
  // gives s;e}cret. Unknown keys go to the pairs. Provider=MSDASQL maps Data Source to the DSN and
  // User ID to the user. An ACE string selects the workbook kind, with HDR=No clearing the header
  // check. The Jet password stays a pair, and an unclosed quote ends parsing into the rest.
  const Case cases[] = {
      {"Driver={PostgreSQL Unicode};Server=db.example;Port=5432;Database=склад;Uid=report;"
       "Pwd={s;e}}cret};sslmode=disable",
       false, "PostgreSQL Unicode", "", "db.example", "5432", "склад", "report", "s;e}cret", "",
       true, "sslmode=disable", ""},
      {"DSN=lumora_test", false, "", "lumora_test", "", "", "", "", "", "", true, "", ""},
      {"Provider=MSDASQL.1;Persist Security Info=False;Data Source=archive;User ID=u", false, "",
       "archive", "", "", "", "u", "", "", true, "Persist Security Info=False", ""},
      {"Provider='Microsoft.ACE.OLEDB.12.0';Data Source='/data/Другая книга.xlsx';"
       "Extended Properties='Excel 12.0;HDR=No;IMEX=1';",
       true, "", "", "", "", "", "", "", "/data/Другая книга.xlsx", false, "", ""},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/old.xls;Jet OLEDB:Database "
       "Password=secret1",
       true, "", "", "", "", "", "", "", "/data/old.xls", true,
       "Jet OLEDB:Database Password=secret1", ""},
      {"Server=h;Port=1;Pwd='unclosed;Uid=u", false, "", "", "h", "1", "", "", "", "", true, "",
       "Pwd='unclosed;Uid=u"},
      {hostile, false, "", "", "h", "", "", "", "", "", true, "Note=" + std::string(64 * 1024, 'x'),
       "Pwd={open;Uid=u"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    // Each case gets a fresh dialog, so no field state carries over between strings.
    auto dialog = Open(c.text);
    EXPECT_EQ(Find<QRadioButton>(*dialog, "workbookKind").isChecked(), c.workbook);
    EXPECT_EQ(Find<QComboBox>(*dialog, "driverBox").currentText(), c.driver);
    EXPECT_EQ(Find<QComboBox>(*dialog, "dsnBox").currentText(), c.dsn);
    EXPECT_EQ(Find<QLineEdit>(*dialog, "serverEdit").text(), c.server);
    EXPECT_EQ(Find<QLineEdit>(*dialog, "portEdit").text(), c.port);
    EXPECT_EQ(Find<QLineEdit>(*dialog, "databaseEdit").text(), c.database);
    EXPECT_EQ(Find<QLineEdit>(*dialog, "userEdit").text(), c.user);
    auto& password = Find<QLineEdit>(*dialog, "passwordEdit");
    EXPECT_EQ(password.text(), c.password);
    EXPECT_EQ(password.echoMode(), QLineEdit::Password);
    // A stored password stays stored; saving one is allowed only where the string had one.
    EXPECT_EQ(Find<QCheckBox>(*dialog, "savePasswordCheck").isChecked(), *c.password != '\0');
    EXPECT_EQ(Find<QLineEdit>(*dialog, "fileEdit").text(), c.file);
    EXPECT_EQ(Find<QCheckBox>(*dialog, "headerCheck").isChecked(), c.header);
    EXPECT_EQ(TableText(*dialog), c.pairs);
    auto& rest = Find<QLineEdit>(*dialog, "restEdit");
    // The rest line appears only when some text could not be parsed. Its Password echo mode is
    // expected in both such cases here.
    EXPECT_EQ(rest.isVisible(), !c.rest.empty());
    EXPECT_EQ(rest.text().toStdString(), c.rest);
    if (!c.rest.empty()) {
      EXPECT_EQ(rest.echoMode(), QLineEdit::Password);  // both name a password
    }
    // The string shown never shows a password.
    const std::string preview =
        Find<QPlainTextEdit>(*dialog, "previewEdit").toPlainText().toStdString();
    // Every case is checked against all four secrets. A secret that is absent from a case's string
    // passes trivially, while one present must be masked or left out of the preview.
    for (const char* secret : {"s;e}cret", "secret1", "unclosed", "open"}) {
      EXPECT_EQ(preview.find(secret), std::string::npos) << secret;
    }
    Ok(*dialog);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Result must equal the input byte for byte. Untouched fields compose back to the original
    // string, with no reordering or requoting.
    EXPECT_EQ(dialog->Result(), c.text);
    EXPECT_TRUE(ui_.Messages().empty());
  }
}

TEST_F(ConnectionBuilderTest, APersonComposesOdbcAndWorkbookStrings) {
  auto dialog = Open(std::nullopt);
  EXPECT_TRUE(Find<QRadioButton>(*dialog, "odbcKind").isChecked());
  // The driver manager's drivers are offered; the test data source too when it is set up.
  auto& drivers = Find<QComboBox>(*dialog, "driverBox");
  // The driver list comes from the driver manager. In CI a missing PostgreSQL driver fails the
  // test. Elsewhere the name is typed into the box so that composing can still be checked.
  int postgres = drivers.findText(adodb_testing::kPostgresDriver);
  if (postgres < 0 && adodb_testing::InCi()) FAIL() << "The PostgreSQL ODBC driver is not offered";
  if (postgres >= 0)
    drivers.setCurrentIndex(postgres);
  else
    drivers.setCurrentText(adodb_testing::kPostgresDriver);
  if (auto server = adodb_testing::FindPostgresServer(); server && !server->dsn.empty()) {
    // The test DSN is expected at index 1 or later in the DSN list.
    EXPECT_GE(Find<QComboBox>(*dialog, "dsnBox").findText(QString::fromStdString(server->dsn)), 1);
  }
  QTest::keyClicks(&Find<QLineEdit>(*dialog, "serverEdit"), "127.0.0.1");
  QTest::keyClicks(&Find<QLineEdit>(*dialog, "portEdit"), "5432");
  // insert rather than keyClicks, so the Cyrillic database name goes in whole.
  Find<QLineEdit>(*dialog, "databaseEdit").insert("склад");
  QTest::keyClicks(&Find<QLineEdit>(*dialog, "userEdit"), "report");
  QTest::keyClicks(&Find<QLineEdit>(*dialog, "passwordEdit"), "p;w}");
  SetPair(*dialog, "sslmode", "disable");
  SetPair(*dialog, "", "");  // an empty row is no pair
  const std::string without_password =
      "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5432;Database=склад;Uid=report;"
      "sslmode=disable";
  // With save-password unticked, the typed password is left out of both the composed string and
  // the preview.
  EXPECT_EQ(dialog->Composed(), without_password);
  EXPECT_EQ(Find<QPlainTextEdit>(*dialog, "previewEdit").toPlainText().toStdString(),
            without_password);
  Find<QCheckBox>(*dialog, "savePasswordCheck").click();
  const std::string with_password =
      "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5432;Database=склад;Uid=report;"
      "Pwd={p;w}}};sslmode=disable";
  EXPECT_EQ(dialog->Composed(), with_password);
  EXPECT_EQ(Find<QPlainTextEdit>(*dialog, "previewEdit").toPlainText().toStdString(),
            "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5432;Database=склад;Uid=report;"
            "Pwd=***;sslmode=disable");

  // The other kind keeps its own fields and pairs; switching back finds the ODBC ones again.
  Find<QRadioButton>(*dialog, "workbookKind").click();
  EXPECT_EQ(TableText(*dialog), "");
  // singleShot(0) runs once the browse click has started the file dialog's modal loop, so
  // activeModalWidget is the chooser at that point. Accepting it returns control to the click.
  QTimer::singleShot(0, [this] {
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(chooser, nullptr);
    chooser->selectFile(QString::fromStdString(example_));
    static_cast<QDialog*>(chooser)->accept();  // as the dialog's own button does
  });
  Find<QPushButton>(*dialog, "browseButton").click();
  EXPECT_EQ(Find<QLineEdit>(*dialog, "fileEdit").text().toStdString(), example_);
  // The header check starts ticked, so this click clears it and the workbook string gets HDR=No.
  Find<QCheckBox>(*dialog, "headerCheck").click();
  const std::string workbook = "Provider='Microsoft.ACE.OLEDB.12.0';Data Source='" + example_ +
                               "';Extended Properties='Excel 12.0;HDR=No;IMEX=1';";
  EXPECT_EQ(dialog->Composed(), workbook);
  // Coming back to ODBC restores the earlier pairs and the saved password unchanged.
  Find<QRadioButton>(*dialog, "odbcKind").click();
  EXPECT_EQ(TableText(*dialog), "sslmode=disable");
  EXPECT_EQ(dialog->Composed(), with_password);
  Find<QRadioButton>(*dialog, "workbookKind").click();
  Ok(*dialog);
  ASSERT_EQ(dialog->Result(), workbook);
  // What the builder composes opens through the data access.
  platform::adodb::Connection connection;
  connection.Open(dialog->Result());
  EXPECT_GT(connection.ActiveProvider().ListTables().size(), 0u);
}

TEST_F(ConnectionBuilderTest, OkRefusesWhatTheConnectionListCannotHold) {
  // One dialog serves every step, so each step changes the state the previous step left behind.
  // The last step is accepted only because the earlier steps set the DSN and the pair's value.
  auto dialog = Open(std::nullopt);
  const char* separators =
      "Строка соединения содержит «,» или «^». Список соединений книги разделяет ими записи, и "
      "такая строка была бы прочитана неверно. Уберите эти символы.";
  struct Step {
    std::function<void()> act;
    const char* message;  // nullptr: accepted
  };
  // The steps run in this order. An empty form needs a driver or DSN. A comma and then a caret in
  // a field are refused. A pair with a value but no name is refused, then a name containing ";".
  // Naming the pair Key is finally accepted.
  const Step steps[] = {
      {[] {}, "Укажите драйвер или источник данных (DSN)."},
      {[&] {
         Find<QComboBox>(*dialog, "dsnBox").setCurrentText("archive");
         Retype(*dialog, "databaseEdit", "a,b");
       },
       separators},
      {[&] { Retype(*dialog, "databaseEdit", "a^b"); }, separators},
      {[&] {
         Retype(*dialog, "databaseEdit", "ab");
         SetPair(*dialog, "", "value");
       },
       "У дополнительного параметра со значением нет имени."},
      {[&] { Find<QTableWidget>(*dialog, "pairsTable").item(0, 0)->setText("a;b"); },
       "Имя параметра «a;b» содержит «;»."},
      {[&] { Find<QTableWidget>(*dialog, "pairsTable").item(0, 0)->setText("Key"); }, nullptr},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    ui_.Clear();
    steps[i].act();
    Ok(*dialog);
    if (steps[i].message == nullptr) {
      EXPECT_TRUE(ui_.Messages().empty());
      EXPECT_EQ(dialog->result(), QDialog::Accepted);
      EXPECT_EQ(dialog->Result(), "DSN=archive;Database=ab;Key=value");
    } else {
      ASSERT_EQ(ui_.Messages().size(), 1u);
      EXPECT_EQ(ui_.Messages()[0].prompt, steps[i].message);
      EXPECT_EQ(ui_.Messages()[0].style, excel::msgbox::kExclamation);
      // A refused OK leaves the dialog open with a single exclamation message, so the next step
      // continues on the same fields.
      EXPECT_TRUE(dialog->isVisible());
    }
  }
}

TEST_F(ConnectionBuilderTest, TheTestOpensTheConnectionAndNeverShowsThePassword) {
  adodb_testing::ScratchFolder folder;
  const std::string success = "Проверка подключения прошла успешно.";
  struct Case {
    std::string text;
    const char* password;  // typed into the password box
    bool succeeds;
    const char* says;  // a part of the failure message
  };
  // The cases cover a SQLite ODBC database in a scratch folder, an unknown driver, an unloadable
  // driver library, the example workbook, a missing workbook and an unavailable provider.
  std::vector<Case> cases = {
      {std::string("Driver=") + adodb_testing::kSqliteOdbcDriver +
           ";Database=" + folder.File("новая.db"),
       "", true, ""},
      {"Driver={No Such Driver};Database=x", "hidden-secret-1", false, "No Such Driver"},
      // The driver manager quotes the library it could not open: the password typed (here a
      // part of it) is blotted out of its message all the same.
      {"Driver=/nonexistent/lib-hidden-secret-9.so", "hidden-secret-9", false,
       "Can't open lib '/nonexistent/lib-***.so'"},
      {"Provider='Microsoft.ACE.OLEDB.12.0';Data Source='" + example_ +
           "';Extended Properties='Excel 12.0;HDR=Yes;IMEX=1';",
       "", true, ""},
      {"Provider='Microsoft.ACE.OLEDB.12.0';Data Source='" + folder.File("нет.xlsx") + "';", "",
       false, "нет.xlsx"},
      {"Provider=SQLOLEDB;Data Source=srv", "", false, "Provider 'SQLOLEDB' is not available."},
  };
  // The PostgreSQL cases run only when a test server is found, which CI requires.
  std::optional<adodb_testing::PostgresServer> server = adodb_testing::FindPostgresServer();
  if (!server && adodb_testing::InCi()) FAIL() << "The PostgreSQL test server is missing";
  if (server) {
    cases.push_back({server->ConnectionString(""), server->password.c_str(), true, ""});
    // The same server string with a wrong password must fail with an authentication message that
    // does not show the password.
    cases.push_back({server->ConnectionString(""), "wrong-пароль-42", false, "authentication"});
    if (!server->dsn.empty()) cases.push_back({"DSN=" + server->dsn, "", true, ""});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto dialog = Open(c.text);
    // The password is typed after opening, so it lives only in the box. The final check shows that
    // testing with it leaves Composed equal to the original text.
    Find<QLineEdit>(*dialog, "passwordEdit").setText(c.password);
    std::string message = Test(*dialog);
    if (c.succeeds) {
      EXPECT_EQ(message, success);
      EXPECT_EQ(ui_.Messages()[0].style, excel::msgbox::kInformation);
    } else {
      EXPECT_EQ(message.rfind("Не удалось подключиться.\n\n", 0), 0u) << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
      EXPECT_EQ(ui_.Messages()[0].style, excel::msgbox::kCritical);
    }
    if (*c.password != '\0') {
      EXPECT_EQ(message.find(c.password), std::string::npos) << message;
    }
    // The server's real password must not appear in any message, whichever case is running.
    if (server) {
      EXPECT_EQ(message.find(server->password), std::string::npos);
    }
    // Testing with a password typed does not store it.
    EXPECT_EQ(dialog->Composed(), c.text);
  }
}

TEST_F(ConnectionBuilderTest, TheWindowStaysAliveWhileATestWaitsAndMayBeClosed) {
  adodb_testing::SilentServer silent;
  ASSERT_NE(silent.Port(), 0);
  // Connect Timeout=1 bounds how long the driver waits on the silent server, which keeps the
  // test's closing wait short.
  auto dialog = Open(std::string("Driver={") + adodb_testing::kPostgresDriver +
                     "};Server=127.0.0.1;Port=" + std::to_string(silent.Port()) +
                     ";Database=x;Connect Timeout=1");
  auto& test = Find<QPushButton>(*dialog, "testButton");
  test.click();
  // While the test runs, its button is disabled, yet the dialog still takes edits: the preview
  // follows the retyped database.
  EXPECT_TRUE(dialog->TestRunning());
  EXPECT_FALSE(test.isEnabled());
  // The server says nothing; the person goes on typing meanwhile, then cancels.
  Retype(*dialog, "databaseEdit", "y");
  QTest::qWait(200);
  EXPECT_TRUE(dialog->TestRunning());
  EXPECT_NE(Find<QPlainTextEdit>(*dialog, "previewEdit").toPlainText().indexOf("Database=y"), -1);
  Find<QPushButton>(*dialog, "cancelButton").click();
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  // After the dialog is gone, no wait cursor may be left over and no message may appear for the
  // abandoned test.
  dialog.reset();  // waits for the connection attempt to give up
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(ui_.Messages().empty());
}

TEST_F(ConnectionBuilderTest, CancelReturnsNothingAndOkTheString) {
  QtUi& ui = window_->Ui();
  // PromptConnection opens the builder modally over the window. Each queued script action answers
  // one opening, in order.
  script_->QueueAction([](QWidget& dialog) {
    Retype(dialog, "serverEdit", "changed");
    Find<QPushButton>(dialog, "cancelButton").click();
  });
  // Cancel and Escape both give std::nullopt, even after a field was edited.
  EXPECT_FALSE(ui.PromptConnection("DSN=a;Server=b").has_value());
  script_->QueueAction([](QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
  EXPECT_FALSE(ui.PromptConnection(std::nullopt).has_value());
  script_->QueueAction([](QWidget& dialog) { Ok(dialog); });
  EXPECT_EQ(ui.PromptConnection("DSN=a;Server=b").value_or("<cancelled>"), "DSN=a;Server=b");
  // The builder's messages come over the builder and go through the same script.
  script_->QueueAction([](QWidget& dialog) {
    // The refusal box is answered by the script and recorded in script_->messages, prefixed by the
    // builder's title.
    Ok(dialog);  // refused: nothing entered; the message box is answered by the script
    Find<QComboBox>(dialog, "dsnBox").setCurrentText("b");
    Ok(dialog);
  });
  EXPECT_EQ(ui.PromptConnection(std::nullopt).value_or("<cancelled>"), "DSN=b");
  ASSERT_EQ(script_->messages.size(), 1u);
  EXPECT_EQ(script_->messages[0],
            "Свойства связи с данными: Укажите драйвер или источник данных (DSN).");
}

// The editor over the window's workbook: its modal session runs a person's actions, every
// other service is the window's.
class SessionUi : public excel::UiServices {
 public:
  SessionUi(QtUi& window_ui, std::function<void(excel::ModalForm&)> person)
      : window_ui_(&window_ui), person_(std::move(person)) {}
  int MsgBox(const std::string& prompt, int style, const std::string& title) override {
    return window_ui_->MsgBox(prompt, style, title);
  }
  bool ShowDialog(int dialog) override { return window_ui_->ShowDialog(dialog); }
  void ShowModal(excel::ModalForm& form) override { person_(form); }
  std::optional<std::string> PromptConnection(const std::optional<std::string>& current) override {
    return window_ui_->PromptConnection(current);
  }

 private:
  QtUi* window_ui_;
  std::function<void(excel::ModalForm&)> person_;
};

TEST_F(ConnectionBuilderTest, TheEditorAddsAndEditsConnectionsThroughTheBuilder) {
  OpenExample();
  adodb_testing::ScratchFolder folder;
  const std::string first = std::string("Driver=") + adodb_testing::kSqliteOdbcDriver +
                            ";Database=" + folder.File("first.db");
  const std::string second = std::string("Driver=") + adodb_testing::kSqliteOdbcDriver +
                             ";Database=" + folder.File("second.db") + ";Timeout=2000";
  excel::Application& app = window_->App();
  // Reads the first cell of the config sheet's connections column, which holds each entry as its
  // name, "^", then its string.
  auto c1 = [&] {
    return excel::ToText(
        lumora::config::ConfigSheet(app).Cells(1, lumora::config::kConnectionsColumn).Value());
  };
  lumora::editor::FormLumora form(app);
  SessionUi session(window_->Ui(), [&](excel::ModalForm&) {
    platform::forms::UserActions act(form.Form());
    // Tabs are chosen by index, to reach the connection list's page.
    act.ChooseTab("MultiPageMain", 2);
    act.ChooseTab("MultiPageConfigSettings", 1);
    // Queued before the click because the click opens the builder modally, and the script must
    // already hold the answer.
    script_->QueueAction([&](QWidget& dialog) {
      Find<QComboBox>(dialog, "driverBox").setCurrentText(adodb_testing::kSqliteOdbcDriver);
      Find<QLineEdit>(dialog, "databaseEdit")
          .setText(QString::fromStdString(folder.File("first.db")));
      Ok(dialog);
    });
    act.Click("CommandButtonConAdd");
    // The first connection gets its default name, joined to the composed string by "^".
    EXPECT_EQ(c1(), "Источник1^" + first);
    // Edit: the stored string comes back into the fields; a pair is added.
    act.SelectItem("ListBoxConnections", 0);
    script_->QueueAction([&](QWidget& dialog) {
      EXPECT_EQ(Find<QLineEdit>(dialog, "databaseEdit").text().toStdString(),
                folder.File("first.db"));
      Retype(dialog, "databaseEdit", QString::fromStdString(folder.File("second.db")));
      SetPair(dialog, "Timeout", "2000");
      Ok(dialog);
    });
    act.Click("CommandButtonConEdit");
    EXPECT_EQ(c1(), "Источник1^" + second);
    // Cancelling an edit must leave the stored string as it was.
    script_->QueueAction([&](QWidget& dialog) {
      Retype(dialog, "databaseEdit", "elsewhere");
      Find<QPushButton>(dialog, "cancelButton").click();
    });
    act.Click("CommandButtonConEdit");
    EXPECT_EQ(c1(), "Источник1^" + second);
    // Commit ends the person's session, so ShowModal returns and form.Show can finish.
    act.Commit();
  });
  // The session's services are installed only around Show. The window's own services are put back
  // afterwards, so later code talks to the real window again.
  app.SetUi(&session);
  form.Show();
  app.SetUi(&window_->Ui());
  // The form recorded no failure it chose to ignore during the session.
  EXPECT_EQ(form.LastIgnoredFailure(), "");
}

}  // namespace
}  // namespace app::desktop::testing
