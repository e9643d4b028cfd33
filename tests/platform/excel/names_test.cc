// Defined names: validation, scopes, lookup without regard to case, host order, references.
#include "platform/excel/names.h"

#include <gtest/gtest.h>

#include "platform/excel/host_error.h"
#include "tests/platform/excel/model_fixture.h"

namespace platform::excel {
namespace {

// Each test gets a fresh host with one workbook whose active sheet is Sheet1.
class NamesTest : public testing::ModelTest {};

TEST_F(NamesTest, NamesTheHostRefuses) {
  // Rejected: empty text, a space, a leading digit, texts that read as an A1 or R1C1 reference
  // (including a lone R or c), and the characters -, $ and !.
  for (const char* bad :
       {"", "Два слова", "1st", "A1", "xfd100", "R1C1", "R", "c", "Сумма-2", "a$b", "Итог!"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(book_.GetNames().Add(bad, "=Sheet1!$A$1"), HostError);
  }
  // Accepted: a leading underscore or backslash, dots, and texts like ABCD1 and R1C1x that the
  // host does not read as references.
  for (const char* good : {"Итого", "_x", "\\back", "Продажи.2024", "ABCD1", "R1C1x"}) {
    SCOPED_TRACE(good);
    EXPECT_NO_THROW(book_.GetNames().Add(good, "=Sheet1!$A$1"));
  }
}

TEST_F(NamesTest, ReferenceTextsNeedQuotesWhereTheSheetNameDoes) {
  sheet_.SetName("Лист 1");
  // A sheet name with a space must be quoted in the reference, and every reference text must start
  // with "=".
  EXPECT_THROW(book_.GetNames().Add("Данные", "=Лист 1!$A$1:$B$2"), HostError);
  EXPECT_THROW(book_.GetNames().Add("Данные", "Лист1!$A$1"), HostError);  // no "="
  Name& n = book_.GetNames().Add("Данные", "='Лист 1'!$A$1:$B$2");
  EXPECT_EQ(n.RefersToRange().Address(), "$A$1:$B$2");
  EXPECT_EQ(&n.RefersToRange().GetWorksheet(), &sheet_);
}

// Sheets whose names read as cell references (Q1, Jan24, FY2024, R1C1, Out2): references
// written unquoted, as LibreOffice writes them, are accepted and found, and so are the sheets'
// own names through "Q1!Name" as well as "'Q1'!Name".
TEST_F(NamesTest, SheetsNamedLikeCells) {
  // For each title, an unquoted reference resolves to the new sheet. A sheet-scoped name
  // "Title!Here" is then found both unquoted and quoted, and in any case ("here").
  for (const char* title : {"Q1", "Jan24", "FY2024", "R1C1", "Out2"}) {
    SCOPED_TRACE(title);
    std::string sheet_name = title;
    Worksheet& sheet = book_.GetWorksheets().Add();
    sheet.SetName(sheet_name);
    Name& total = book_.GetNames().Add("Total" + sheet_name, "=" + sheet_name + "!$B$2:$C$3");
    EXPECT_EQ(&total.RefersToRange().GetWorksheet(), &sheet);
    EXPECT_EQ(total.RefersToRange().Address(), "$B$2:$C$3");
    book_.GetNames().Add(sheet_name + "!Here", "=" + sheet_name + "!$C$3");
    for (const std::string& text : {sheet_name + "!Here", "'" + sheet_name + "'!here"}) {
      Name* here = book_.GetNames().Find(text);
      ASSERT_NE(here, nullptr) << text;
      EXPECT_EQ(here->Scope(), &sheet);
    }
    EXPECT_EQ(sheet.GetRange("Here").Address(), "$C$3");
    // Sheet1 has no "Here" of its own, so the lookup does not borrow another sheet's name.
    EXPECT_EQ(book_.GetNames().Find("Sheet1!Here"), nullptr);
  }
}

TEST_F(NamesTest, ConstantsAndFormulasAreNoRanges) {
  // A constant, a formula and a reference to a sheet that does not exist are all stored, but none
  // of them resolves to a range.
  book_.GetNames().Add("Ставка", "=0.2");
  book_.GetNames().Add("Сумма", "=SUM(Sheet1!$A$1:$A$3)");
  book_.GetNames().Add("Пропала", "=Нет!$A$1");
  for (const char* name : {"Ставка", "Сумма", "Пропала"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(book_.GetNames().Item(name).RefersToRange(), HostError);
  }
}

TEST_F(NamesTest, LookupIgnoresCaseAndKeepsTheHostOrder) {
  // Item by index follows host order, not the order of adding. Here that is Zeta, Альфа, бета:
  // Latin before Cyrillic, regardless of case. Indices start at 1, and 4 is past the end.
  book_.GetNames().Add("бета", "=Sheet1!$B$1");
  book_.GetNames().Add("Альфа", "=Sheet1!$A$1");
  book_.GetNames().Add("Zeta", "=Sheet1!$C$1");
  EXPECT_EQ(book_.GetNames().Item("АЛЬФА").GetName(), "Альфа");
  EXPECT_EQ(book_.GetNames().Item(1).GetName(), "Zeta");
  EXPECT_EQ(book_.GetNames().Item(2).GetName(), "Альфа");
  EXPECT_EQ(book_.GetNames().Item(3).GetName(), "бета");
  EXPECT_THROW(book_.GetNames().Item(4), HostError);
  EXPECT_THROW(book_.GetNames().Item("Гамма"), HostError);
  // Adding an existing name changes its reference.
  book_.GetNames().Add("АЛЬФА", "=Sheet1!$D$4");
  EXPECT_EQ(book_.GetNames().Count(), 3);
  EXPECT_EQ(book_.GetNames().Item("альфа").RefersTo(), "=Sheet1!$D$4");
  book_.GetNames().Item("Zeta").Delete();
  EXPECT_EQ(book_.GetNames().Count(), 2);
}

TEST_F(NamesTest, SheetScopedNames) {
  Worksheet& second = book_.GetWorksheets().Add();
  second.SetName("Отчёт");
  book_.GetNames().Add("Итог", "=Sheet1!$A$1");
  // The same text scoped to a sheet is a separate name, so Count is 2.
  book_.GetNames().Add("Отчёт!Итог", "=Отчёт!$B$2");
  EXPECT_EQ(book_.GetNames().Count(), 2);
  EXPECT_EQ(book_.GetNames().Item("отчёт!итог").RefersTo(), "=Отчёт!$B$2");
  EXPECT_EQ(book_.GetNames().Item("Отчёт!Итог").Scope(), &second);
  // A plain text finds the workbook-wide name first.
  EXPECT_EQ(book_.GetNames().Item("Итог").Scope(), nullptr);
  // Through the sheet, the sheet's own name wins.
  EXPECT_EQ(second.GetRange("Итог").Address(), "$B$2");
  // Sheet1 has no scoped "Итог", so the workbook-wide name resolves there.
  EXPECT_EQ(sheet_.GetRange("Итог").Address(), "$A$1");
}

TEST_F(NamesTest, RenamingAndDeletingSheetsFollowsReferences) {
  Worksheet& data = book_.GetWorksheets().Add();
  data.SetName("Данные");
  book_.GetNames().Add("Блок", "=Данные!$A$1:$C$3");
  // Renaming the sheet rewrites the stored reference text, adding quotes because the new name has
  // a space.
  data.SetName("Новые данные");
  EXPECT_EQ(book_.GetNames().Item("Блок").RefersTo(), "='Новые данные'!$A$1:$C$3");
  EXPECT_EQ(&book_.GetNames().Item("Блок").RefersToRange().GetWorksheet(), &data);
  app_.SetDisplayAlerts(false);
  // Deleting the sheet replaces its name with #REF! in the reference and keeps the cell part, so
  // the name no longer resolves.
  data.Delete();
  EXPECT_EQ(book_.GetNames().Item("Блок").RefersTo(), "=#REF!$A$1:$C$3");
  EXPECT_THROW(book_.GetNames().Item("Блок").RefersToRange(), HostError);
}

}  // namespace
}  // namespace platform::excel
