// The preview of the current query ("Выполнить"): the header row and at most 29 records in
// FormQueryData, shown modally through the UI services; an SQL error or a failure while the
// rows are shown is said once and leaves no window open.
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/excel/host_error.h"
#include "tests/lumora/editor/editor_fixture.h"

namespace lumora::editor::testing {
namespace {

using config::BlockCell;

// Adds a sheet Сто with the header Номер over the numbers 1 to 100, enough rows to hit the
// 29-record limit.
class QueryPreviewTest : public EditorTest {
 protected:
  QueryPreviewTest() {
    std::vector<std::vector<excel::Variant>> rows{{"Номер"}};
    for (int i = 1; i <= 100; ++i) rows.push_back({double(i)});
    excel::Worksheet& many = book_->GetWorksheets().Add();
    many.SetName("Сто");
    many.Cells(1, 1).SetValues(rows);
    // Makes the report sheet active again after the new sheet is added, as the base fixture does.
    report_->Activate();
    SetRow(1, {"Т", "Итоги", true, false, 1, "", "", 0});
    SetQuery(BlockCell::QueryOptions, ";;;;;;;True");
    SetQuery(BlockCell::ManualQuery, true);  // the SQL below is typed by hand
  }
  void SetQuery(BlockCell cell, const excel::Variant& value) {
    Config().Cells(2, config::QueryColumn(1, cell)).SetValues({{value}});
  }
  static void Execute(forms::UserActions& act) {
    act.SelectItem("ListBoxTables", 0);
    act.ChooseTab("MultiPageMain", 0);
    act.Click("CommandButtonQueryExecute");
  }
};

TEST_F(QueryPreviewTest, HeaderRowAndAtMost29Records) {
  struct Case {
    const char* sql;
    size_t rows;  // header included
    const char* last;
  };
  // Without TOP, or with TOP 29, the preview stops at 29 records plus the header: 30 rows ending
  // at 29. TOP 3 gives 4 rows. An empty result leaves only the header, so the last row is Номер.
  const Case cases[] = {
      {"SELECT Номер FROM [Сто$]", 30, "29"},
      {"SELECT TOP 29 Номер FROM [Сто$]", 30, "29"},
      {"SELECT TOP 3 Номер FROM [Сто$]", 4, "3"},
      {"SELECT Номер FROM [Сто$] WHERE Номер > 1000", 1, "Номер"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    SetQuery(BlockCell::Query, c.sql);
    Save();
    // Clearing the ui for each case lets the checks after the session see only this case's forms
    // and messages.
    ui_.Clear();
    Session([&](FormLumora& form, forms::UserActions& act) {
      Execute(act);
      ASSERT_EQ(form.LastPreview().size(), c.rows);
      EXPECT_EQ(form.LastPreview().front(), std::vector<std::string>{"Номер"});
      EXPECT_EQ(form.LastPreview().back(), std::vector<std::string>{c.last});
    });
    // The preview is shown through the ui as FormQueryData, after the editor itself.
    EXPECT_EQ(ui_.Forms(), (std::vector<std::string>{"FormLumora", "FormQueryData"}));
    EXPECT_TRUE(ui_.Messages().empty());
  }
}

TEST_F(QueryPreviewTest, AnSqlErrorIsSaidOnceAndNoWindowOpens) {
  // Нет is not a column of Сто, so the query fails when it runs.
  SetQuery(BlockCell::Query, "SELECT Нет FROM [Сто$]");
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    Execute(act);
    EXPECT_TRUE(form.LastPreview().empty());
  });
  EXPECT_EQ(ui_.Forms(), std::vector<std::string>{"FormLumora"});
  ASSERT_EQ(ui_.Messages().size(), 1u);
  // The critical message starts with Error SQL and two carriage returns and carries the SQL text.
  // Its title names table Т and query 1.
  EXPECT_EQ(ui_.Messages()[0].prompt.rfind("Error SQL\r\r", 0), 0u);
  EXPECT_NE(ui_.Messages()[0].prompt.find("\r\rSELECT Нет FROM [Сто$]"), std::string::npos);
  EXPECT_EQ(ui_.Messages()[0].style, excel::msgbox::kCritical);
  EXPECT_EQ(ui_.Messages()[0].title, "Lumora - Т - Запрос1");
}

TEST_F(QueryPreviewTest, AWindowThatCannotBeShownIsSaidOnce) {
  SetQuery(BlockCell::Query, "SELECT TOP 2 Номер FROM [Сто$]");
  Save();
  FormLumora form(app_);
  // This test installs its own modal session, in which any window other than the editor throws a
  // host error, as a display failure would.
  ui_.SetModalSession([&](excel::ModalForm& shown) {
    if (&shown != &form.Form()) {
      throw excel::HostError(excel::HostErrorCode::ApplicationDefined, "no display");
    }
    forms::UserActions act(form.Form());
    Execute(act);
    // The failure is reported by a message, not recorded as ignored.
    EXPECT_EQ(form.LastIgnoredFailure(), "");
  });
  form.Show();
  ui_.SetModalSession(nullptr);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  // The prompt is a fixed text, then two carriage returns, then the host error's message.
  EXPECT_EQ(ui_.Messages()[0].prompt, "Ошибка вывода запроса\r\rno display");
  EXPECT_EQ(ui_.Messages()[0].style, excel::msgbox::kCritical);
  EXPECT_EQ(ui_.Messages()[0].title, "Lumora - Т - Запрос1");
}

}  // namespace
}  // namespace lumora::editor::testing
