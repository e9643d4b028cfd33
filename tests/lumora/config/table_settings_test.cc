// Table list and table settings on a model workbook: counting, finding by name in any
// letter case, table references, and a table row written and read back.
#include "lumora/config/table_settings.h"

#include <gtest/gtest.h>

#include "lumora/config/config_layout.h"
#include "lumora/config/config_sheet.h"
#include "platform/excel/host_error.h"
#include "tests/lumora/config/model_workbook.h"

namespace lumora::config {
namespace {

using platform::excel::DateSerial;
using platform::excel::Variant;
using platform::excel::msgbox::kCritical;

// Each test gets a fresh model workbook whose _Config_ sheet starts empty. app_ must be declared
// after model_, because members are initialised in declaration order and the reference binds to
// the model's application.
class TableSettingsTest : public ::testing::Test {
 protected:
  testing::ModelWorkbook model_;
  platform::excel::Application& app_ = model_.App();
};

// The lookup covers every sheet of the workbook, the very hidden one included, and compares names
// in any letter case. An empty name matches no sheet.
TEST_F(TableSettingsTest, SheetExistsForAnySheetInAnyCase) {
  EXPECT_TRUE(SheetExists(app_, "_Config_"));
  EXPECT_TRUE(SheetExists(app_, "_CONFIG_"));
  EXPECT_TRUE(SheetExists(app_, model_.Data().Name()));
  EXPECT_FALSE(SheetExists(app_, "_QueryTMP_"));
  EXPECT_FALSE(SheetExists(app_, ""));
}

// With no workbook open there is no sheet to find, and the answer is false.
TEST(SheetExistsWithoutWorkbookTest, AnswersFalse) {
  platform::excel::ScriptedUi ui;
  platform::excel::Application app(&ui);
  EXPECT_FALSE(SheetExists(app, "_Config_"));
}

// Names sit in column A from row 2 on, so table n lives in row n + 1, and the count stops at the
// first empty name.
TEST_F(TableSettingsTest, TableListEndsAtTheFirstGap) {
  EXPECT_EQ(TableCount(app_), 0);
  model_.SetTableNames({"Лум1", "Продажи", "", "Остатки"});
  EXPECT_EQ(TableCount(app_), 2);
  EXPECT_EQ(FindTable(app_, "Продажи"), 2);
  // The table below the gap is not seen by any operation until the gap is filled.
  EXPECT_EQ(FindTable(app_, "Остатки"), 0);
  EXPECT_FALSE(TableNameTaken(app_, "Остатки", true));
  // This fills the gap at table 3 with "Лум3" and leaves "Остатки" in row 5, so the count rises to
  // 4 and "Остатки" becomes table 4.
  model_.SetTableNames({"Лум1", "Продажи", "Лум3"});
  EXPECT_EQ(TableCount(app_), 4);
  EXPECT_EQ(FindTable(app_, "Остатки"), 4);
  EXPECT_EQ(TableNameAt(app_, 4), "Остатки");
  EXPECT_EQ(TableNameAt(app_, 5), "");
}

// Case folding also maps "ß" to "SS". A trailing blank or a bare prefix finds nothing, so names
// are neither trimmed nor matched in part.
TEST_F(TableSettingsTest, TableNamesMatchInAnyLetterCase) {
  model_.SetTableNames({"Лум1", "Продажи Ёлок", "Straße", "Итоги"});
  struct Case {
    const char* name;
    int16_t table;
  } cases[] = {
      {"лум1", 1},    {"ЛУМ1", 1},  {"продажи ёлок", 2}, {"ПРОДАЖИ ЁЛОК", 2}, {"пРоДаЖи ЁлОк", 2},
      {"STRASSE", 3}, {"итоги", 4}, {"Итоги ", 0},       {"Лум", 0},          {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindTable(app_, c.name), c.table);
    EXPECT_EQ(TableNameTaken(app_, c.name, true), c.table != 0);
  }
  // A true last argument to TableNameTaken makes it a quiet check that opens no message box.
  EXPECT_TRUE(model_.Ui().Messages().empty()) << "quiet checks show nothing";
}

// The list goes one row past the 16-bit limit. Name search, TableNameTaken and
// ResolveTableReference all stop at table 32767, so "Т32768" in row 32769 is never found.
TEST_F(TableSettingsTest, TheLargestTableListIsSearchedToItsEnd) {
  // 32,767 tables is the most a 16-bit count holds; one more row is not a table.
  std::vector<std::string> names;
  for (int t = 1; t <= 32768; ++t) names.push_back("Т" + std::to_string(t));
  model_.SetTableNames(names);
  EXPECT_EQ(TableCount(app_), 32767);
  struct Case {
    const char* name;
    int16_t table;
  } cases[] = {{"т1", 1}, {"Т32767", 32767}, {"Т32768", 0}, {"Нет", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindTable(app_, c.name), c.table);
    EXPECT_EQ(TableNameTaken(app_, c.name, true), c.table != 0);
    EXPECT_EQ(ResolveTableReference(app_, Variant(c.name)), c.table);
  }
}

// When the check is not quiet, a free name shows nothing, and a taken name in any letter case
// shows exactly one critical box titled Lumora.
TEST_F(TableSettingsTest, TakenNameIsReportedUnlessQuiet) {
  model_.SetTableNames({"Лум1"});
  EXPECT_FALSE(TableNameTaken(app_, "Лум2", false));
  EXPECT_TRUE(model_.Ui().Messages().empty());
  EXPECT_TRUE(TableNameTaken(app_, "лУМ1", false));
  ASSERT_EQ(model_.Ui().Messages().size(), 1u);
  const auto& message = model_.Ui().Messages()[0];
  EXPECT_EQ(message.prompt, "Таблица с таким именем уже существует");
  EXPECT_EQ(message.title, "Lumora");
  EXPECT_EQ(message.style & kCritical, kCritical);
}

// Table 2 is written through row 3. The TableName column is written first with the same text, so
// later lookups by name still find table 2.
TEST_F(TableSettingsTest, TableRowRoundTripsThroughWriteAndRead) {
  model_.SetTableNames({"Лум1", "Отчёт по складу"});
  const Variant row[] = {
      Variant("Отчёт по складу"),      // TableName
      Variant("ОтчётПоСкладу"),        // Address
      Variant(true),                   // Header
      Variant(false),                  // TableAutoFilter
      Variant(2.0),                    // Order
      Variant("Ввод;Период"),          // TableActiveRanges
      Variant("Меню1"),                // TableActiveMenu
      Variant(1.0),                    // TableModeOutput
      Variant(3.0),                    // TableOutputHShift
      Variant(-1.0),                   // TableOutputVShift
      Variant(true),                   // TableBorder
      Variant(7.0),                    // TableStyle
      Variant(false),                  // TableInterface
      Variant("Склад на 25.12.2013"),  // TableCaption
      Variant("Выбор"),                // TableActivePopup
  };
  // The array is indexed by column - 1, so its length must equal the last column,
  // kTableActivePopupColumn, for the loops below to cover every setting.
  static_assert(std::size(row) == kTableActivePopupColumn);
  // Written by number, read back by name in another letter case and by number.
  for (int column = kTableNameColumn; column <= kTableActivePopupColumn; ++column) {
    WriteSetting(app_, Variant(2), column, row[column - 1]);
  }
  for (int column = kTableNameColumn; column <= kTableActivePopupColumn; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(ReadSetting(app_, Variant("ОТЧЁТ ПО СКЛАДУ"), column), row[column - 1]);
    EXPECT_EQ(ReadSetting(app_, Variant(2), column), row[column - 1]);
  }
  // Table 1 and row 1 are untouched.
  EXPECT_EQ(model_.Text(2, kTableNameColumn), "Лум1");
  // Table 1 is row 2, where only its name was set, and row 1 holds workbook-wide settings; neither
  // may change when table 2 is written.
  for (int column = 2; column <= kTableActivePopupColumn; ++column) {
    EXPECT_TRUE(model_.Value(2, column).IsEmpty());
    EXPECT_TRUE(model_.Value(1, column).IsEmpty());
  }
}

// A reference that reads as a number, text included, is rounded half to even, so 2.5 gives 2 and
// 3.5 gives 4. That is why the name "2013" gives table 2013 and not table 2. A name is matched in
// any letter case, and an unknown name, zero and empty all give 0. Numbers past the list still
// resolve, but values above 32767, negatives and True, which counts as -1, give no table.
TEST_F(TableSettingsTest, ReferencesResolveToTableNumbers) {
  model_.SetTableNames({"Лум1", "2013", "Продажи"});
  struct Case {
    const char* what;
    Variant reference;
    std::optional<int16_t> table;
  } cases[] = {
      {"number", Variant(3), 3},
      {"numeric text", Variant("3"), 3},
      {"numeric text with blanks", Variant(" 2 "), 2},
      {"fraction rounds half to even", Variant(2.5), 2},
      {"fraction rounds half to even up", Variant("3.5"), 4},
      {"digits-only name is a number", Variant("2013"), 2013},
      {"name", Variant("продажи"), 3},
      {"unknown name addresses row 1", Variant("Нет такой"), 0},
      {"zero", Variant(0), 0},
      {"empty", Variant(), 0},
      {"table past the list", Variant(40), 40},
      {"largest 16-bit number", Variant(32767), 32767},
      {"beyond 16 bits", Variant(32768), std::nullopt},
      {"beyond 16 bits as text", Variant("100000"), std::nullopt},
      {"negative", Variant(-1), std::nullopt},
      {"True is -1", Variant(true), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ResolveTableReference(app_, c.reference), c.table);
  }
}

// Table 0 addresses row 1, which holds workbook-wide cells such as the menu flags and the
// connection list.
TEST_F(TableSettingsTest, UnknownNamesAndZeroAddressTheWorkbookRow) {
  model_.SetTableNames({"Лум1"});
  WriteSetting(app_, Variant(0), kMenuConfigColumn, Variant(true));
  WriteSetting(app_, Variant(0), kMenuRefreshAllColumn, Variant(false));
  EXPECT_EQ(model_.Value(1, kMenuConfigColumn), Variant(true));
  EXPECT_EQ(model_.Value(1, kMenuRefreshAllColumn), Variant(false));
  // A name no table bears reads and writes row 1.
  model_.Put(1, kConnectionsColumn, Variant("Склад^DSN=sklad"));
  EXPECT_EQ(ReadSetting(app_, Variant("Нет такой"), kConnectionsColumn),
            Variant("Склад^DSN=sklad"));
  WriteSetting(app_, Variant("Нет такой"), kHeaderColumn, Variant(true));
  EXPECT_EQ(model_.Value(1, kHeaderColumn), Variant(true));
}

// "3" is the name of table 2 in row 3, yet as a reference it reads as the number 3 and addresses
// row 4.
TEST_F(TableSettingsTest, DigitOnlyTableNameIsTakenAsANumber) {
  model_.SetTableNames({"Лум1", "3"});
  WriteSetting(app_, Variant("3"), kTableCaptionColumn, Variant("третья строка"));
  EXPECT_EQ(model_.Text(4, kTableCaptionColumn), "третья строка");  // table 3, row 4
  EXPECT_TRUE(model_.Value(3, kTableCaptionColumn).IsEmpty());      // not the table named 3
  EXPECT_EQ(FindTable(app_, "3"), 2);  // by FindTable itself the name is found
}

// Each of these references resolves to no table. Reads then give an empty value, and writes leave
// row 1 and the first table's row as they were.
TEST_F(TableSettingsTest, ReferencesThatAddressNoRowReadEmptyAndWriteNothing) {
  model_.SetTableNames({"Лум1"});
  model_.Put(1, kTableCaptionColumn, Variant("строка 1"));
  for (const Variant& reference : {Variant(-1), Variant(70000), Variant("-5"), Variant(true)}) {
    SCOPED_TRACE(platform::excel::ToText(reference));
    EXPECT_TRUE(ReadSetting(app_, reference, kTableCaptionColumn).IsEmpty());
    WriteSetting(app_, reference, kTableCaptionColumn, Variant("испорчено"));
  }
  EXPECT_EQ(model_.Text(1, kTableCaptionColumn), "строка 1");
  EXPECT_EQ(model_.Text(2, kTableCaptionColumn), "");
}

// Every case writes to the same cell of table 1 by name and reads it back by number, so each read
// sees only its own write. Dates stay dates and numbers stay numbers.
TEST_F(TableSettingsTest, WrittenValuesKeepTheirKind) {
  model_.SetTableNames({"Лум1"});
  struct Case {
    Variant written;
    Variant read;
  } cases[] = {
      {Variant(true), Variant(true)},
      {Variant(5.0), Variant(5.0)},
      {Variant(DateSerial{41633}), Variant(DateSerial{41633})},
      {Variant("Итоги за год"), Variant("Итоги за год")},
      // Texts stay texts, never read as typed input: a stored column list keeps its leading
      // quote, a name of digits keeps its zeros, a name starting with "=" is no formula.
      {Variant("12"), Variant("12")},
      {Variant("'Итого',Сумма"), Variant("'Итого',Сумма")},
      {Variant("007"), Variant("007")},
      {Variant("=Итоги"), Variant("=Итоги")},
      {Variant("TRUE"), Variant("TRUE")},
      {Variant("25.12.2013"), Variant("25.12.2013")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::excel::ToText(c.written));
    WriteSetting(app_, Variant("Лум1"), kOrderColumn, c.written);
    EXPECT_EQ(ReadSetting(app_, Variant(1), kOrderColumn), c.read);
  }
}

// The configuration sheet is found under any letter case of its name. ConfigSheet returns the very
// worksheet object of the model, which is compared here by address.
TEST_F(TableSettingsTest, TheConfigurationSheetInAnyLetterCase) {
  for (const char* name : {"_CONFIG_", "_config_", "_Config_"}) {
    SCOPED_TRACE(name);
    model_.Config().SetName(name);
    model_.SetTableNames({"Лум1", "Итоги"});
    EXPECT_TRUE(SheetExists(app_, "_Config_"));
    EXPECT_EQ(&ConfigSheet(app_), &model_.Config());
    EXPECT_EQ(FindTable(app_, "итоги"), 2);
    EXPECT_TRUE(IsConfigSheetName(name));
  }
  // Names that lack either underscore are not the configuration sheet.
  EXPECT_FALSE(IsConfigSheetName("_Config"));
  EXPECT_FALSE(IsConfigSheetName("Config"));
}

// Once the sheet bears another name, SheetExists answers false and ConfigSheet throws HostError.
// Helpers that go through ConfigSheet therefore need a sheet with that name.
TEST_F(TableSettingsTest, HelpersNeedTheConfigSheet) {
  model_.Config().SetName("Другое");
  EXPECT_FALSE(SheetExists(app_, "_Config_"));
  EXPECT_THROW(ConfigSheet(app_), platform::excel::HostError);
}

}  // namespace
}  // namespace lumora::config
