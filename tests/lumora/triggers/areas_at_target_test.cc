// The names at an event's target: which names count, their order, and agreement with the
// plain scan of every name while names and sheets change.
#include "lumora/triggers/areas_at_target.h"

#include <gtest/gtest.h>

#include <random>

#include "bench/lumora/triggers/straight_scan.h"
#include "platform/excel/application.h"

namespace lumora::triggers {
namespace {

namespace excel = platform::excel;

class AreasAtTargetTest : public ::testing::Test {
 protected:
  // The members are declared app_, book_, one_, two_, so app_ exists before the book is added and
  // one_ binds to that new book's active sheet; two_ can only be set in the body, after the second
  // sheet is added.
  AreasAtTargetTest() : book_(app_.GetWorkbooks().Add()), one_(*book_.ActiveSheet()) {
    one_.SetName("Лист1");
    two_ = &book_.GetWorksheets().Add();
    two_->SetName("Лист 2");
    // Лист1 is activated explicitly because the expectations below treat it as the active sheet.
    one_.Activate();
    auto& names = book_.GetNames();
    // Ввод covers B2:C3 and Чужое covers the same cells on Лист 2, so any difference between them
    // in the results comes only from the sheet.
    names.Add("Ввод", "=Лист1!$B$2:$C$3");
    names.Add("ячейка", "=Лист1!$C$3");
    // This name is added with the extra argument false, yet the expectations below still list it.
    names.Add("Скрытое", "=Лист1!$A$1:$Z$100", false);
    names.Add("Чужое", "='Лист 2'!$B$2:$C$3");  // same address, other sheet
    // No case lists the constant or the name on a missing sheet, so names that do not refer to a
    // range here are never reported.
    names.Add("Константа", "=0.5");
    names.Add("Битое", "=Нет!$A$1");
    names.Add("Плавающее", "=$B$3");                 // no sheet: follows the active sheet
    names.Add("Лист1!Местное", "=Лист1!$B$3:$B$4");  // sheet-scoped
    // A whole-column name: E1000 meets it, while D:D, next to it, does not.
    names.Add("Колонка", "=Лист1!$E:$E");
  }
  // Returns the names at ref on sheet as the comma-joined text AreasAtTarget produces.
  std::string At(excel::Worksheet& sheet, const std::string& ref) {
    return AreasAtTarget(app_, sheet.GetRange(ref));
  }
  excel::Application app_;
  excel::Workbook& book_;
  excel::Worksheet& one_;
  excel::Worksheet* two_;
};

// A name counts when its range overlaps the target, not only when it contains it: A1:B4 meets Ввод
// at B2:B3. The order is not the order of adding: for C3, ячейка comes after Скрытое although it
// was added before it.
TEST_F(AreasAtTargetTest, NamesMeetingTheTargetOnTheActiveSheetInCollectionOrder) {
  struct Case {
    const char* target;
    const char* areas;
  } cases[] = {
      {"B2", "Ввод,Скрытое"},
      {"C3", "Ввод,Скрытое,ячейка"},
      {"B3", "Ввод,Лист1!Местное,Плавающее,Скрытое"},
      {"A1:B4", "Ввод,Лист1!Местное,Плавающее,Скрытое"},
      {"E1000", "Колонка"},
      {"D:D", "Скрытое"},
      {"AA1", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(At(one_, c.target), c.areas);
    // The same target is also checked against the plain scan over every name.
    EXPECT_EQ(At(one_, c.target), bench::AreasAtTargetByScan(app_, one_.GetRange(c.target)));
  }
}

TEST_F(AreasAtTargetTest, OtherSheetsCountOnlyWhenActiveAndTheirTargetIsThere) {
  // Чужое covers B2 on Лист 2, but nothing is reported while that sheet is inactive.
  EXPECT_EQ(At(*two_, "B2"), "");  // Лист 2 is not active
  two_->Activate();
  // After activation, Плавающее follows to Лист 2, and Лист1's own names (Ввод, Скрытое) drop out.
  EXPECT_EQ(At(*two_, "B3"), "Плавающее,Чужое");
  // Лист1 is no longer active, so its cells now yield nothing.
  EXPECT_EQ(At(one_, "B3"), "");
  EXPECT_EQ(At(*two_, "B3"), bench::AreasAtTargetByScan(app_, two_->GetRange("B3")));
  excel::Application other;
  // A second application with no workbook open reports nothing, even for a range of the first
  // application's book.
  EXPECT_EQ(AreasAtTarget(other, one_.GetRange("B2")), "");  // no workbook open
}

// Random edits of names and sheets; after each, every probe agrees with the plain scan.
TEST_F(AreasAtTargetTest, AgreesWithThePlainScanWhileNamesAndSheetsChange) {
  // A fixed seed makes a failing step repeat run after run.
  std::mt19937 random(7);
  // pick(n) returns 0..n-1 by taking the remainder.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto& names = book_.GetNames();
  for (int step = 0; step < 300; ++step) {
    SCOPED_TRACE(step);
    excel::Worksheet& sheet = pick(2) == 0 ? one_ : *two_;
    int row = 1 + pick(30);
    int column = 1 + pick(6);
    std::string ref = excel::QuoteSheetName(sheet.Name()) + "!" +
                      excel::AbsoluteAddress({row, column, row + pick(4), column + pick(3)});
    // Of the seven outcomes, three add names (0, 1 and the default). With only 60 global and 9
    // local names per sheet, adds often reuse an existing name.
    switch (pick(7)) {
      case 0:
      case 1:
        names.Add("Имя" + std::to_string(pick(60)), "=" + ref);
        break;
      case 2:
        // Item takes an index from 1 to Count, hence the 1 +.
        if (names.Count() > 0) names.Item(1 + pick(names.Count())).Delete();
        break;
      case 3:
        // Deletes 1 to 3 whole rows, so names below shift and names inside may break.
        sheet.Rows(1 + pick(30)).Resize(1 + pick(3), excel::kMaxColumns).Delete();
        break;
      case 4:
        if (names.Count() > 0) names.Item(1 + pick(names.Count())).SetRefersTo("=" + ref);
        break;
      case 5:
        sheet.Activate();
        break;
      default:
        names.Add(excel::QuoteSheetName(sheet.Name()) + "!Лок" + std::to_string(pick(9)),
                  "=" + ref);
    }
    for (int probe = 0; probe < 5; ++probe) {
      excel::Worksheet& at = pick(2) == 0 ? one_ : *two_;
      int r = 1 + pick(30);
      int c = 1 + pick(6);
      excel::Range target = at.GetRange(excel::Area{r, c, r + pick(3), c + pick(3)});
      // ASSERT stops at the first disagreement and prints the sheet and address that caused it.
      ASSERT_EQ(AreasAtTarget(app_, target), bench::AreasAtTargetByScan(app_, target))
          << at.Name() << "!" << target.Address();
    }
  }
  // Renaming a sheet and adding one that a broken reference names are seen as well.
  names.Add("Позже", "=Новый!$A$1:$A$5");
  EXPECT_EQ(At(one_, "A1"), bench::AreasAtTargetByScan(app_, one_.GetRange("A1")));
  excel::Worksheet& added = book_.GetWorksheets().Add();
  added.SetName("Новый");
  EXPECT_EQ(At(added, "A2"), bench::AreasAtTargetByScan(app_, added.GetRange("A2")));
  // Once the sheet exists, the broken reference resolves and the name is found at A2.
  EXPECT_NE(At(added, "A2").find("Позже"), std::string::npos);
  added.SetName("Другой");
  // After the rename, the name still refers to the same sheet.
  EXPECT_NE(At(added, "A2").find("Позже"), std::string::npos);
}

}  // namespace
}  // namespace lumora::triggers
