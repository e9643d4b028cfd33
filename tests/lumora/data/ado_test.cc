// The ADO wrapper and UseConnection over real saved workbooks: the Jet/ACE template rule,
// the header flag, reuse and forced reconnection, names missing from the connection list,
// and a new instance connecting by itself.
#include "lumora/data/ado.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "lumora/config/config_layout.h"
#include "platform/adodb/ado_error.h"
#include "platform/excel/host_error.h"
#include "platform/xlsx/workbook_saver.h"
#include "tests/lumora/config/model_workbook.h"

namespace lumora::data {
namespace {

namespace excel = platform::excel;
namespace adodb = platform::adodb;

TEST(WorkbookConnectionStringTest, TemplateByVersionAndHeader) {
  struct Case {
    const char* version;
    bool header;
    const char* expected;
  } cases[] = {
      {"11.0", true,
       "Provider='Microsoft.Jet.OLEDB.4.0';Data Source='/d/a.xlsx';Extended Properties='Excel "
       "4.0;HDR=Yes;IMEX=1';"},
      {"12.0", false,
       "Provider='Microsoft.ACE.OLEDB.12.0';Data Source='/d/a.xlsx';Extended Properties='Excel "
       "12.0;HDR=No;IMEX=1';"},
      {"16.0", true,
       "Provider='Microsoft.ACE.OLEDB.12.0';Data Source='/d/a.xlsx';Extended Properties='Excel "
       "12.0;HDR=Yes;IMEX=1';"},
      {"9.0", false,
       "Provider='Microsoft.Jet.OLEDB.4.0';Data Source='/d/a.xlsx';Extended Properties='Excel "
       "4.0;HDR=No;IMEX=1';"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(WorkbookConnectionString(c.version, "/d/a.xlsx", c.header), c.expected);
  }
  // The path is quoted for the value it fills, and a ":2" in it stays text.
  EXPECT_EQ(WorkbookConnectionString("12.0", "/d/O'Brien/r:2.xlsx", false),
            "Provider='Microsoft.ACE.OLEDB.12.0';Data Source='/d/O''Brien/r:2.xlsx';Extended "
            "Properties='Excel 12.0;HDR=No;IMEX=1';");
}

class UseConnectionTest : public ::testing::Test {
 protected:
  UseConnectionTest() {
    model_.Data().SetName("Лист1");
    model_.Data().Cells(1, 1).SetValues({{"Город", "Сумма"}, {"Москва", 100}, {"Тула", 50}});
    // ctest runs the cases in parallel: each has files of its own.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    path_ = ::testing::TempDir() + name + ".xlsx";
    other_ = ::testing::TempDir() + name + "_other.xlsx";
    platform::xlsx::SaveWorkbook(model_.Book(), path_);
    model_.Data().Cells(2, 1).SetValues({{"Казань"}});
    platform::xlsx::SaveWorkbook(model_.Book(), other_);  // another workbook: Казань first
    model_.Book().SetFullName(path_);  // the active workbook stays the first file
    model_.Put(1, config::kConnectionsColumn,
               excel::Variant("Другая^Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + other_ +
                              ";Extended Properties='Excel 12.0;HDR=Yes'"));
    ReleaseSharedAdo();
  }
  ~UseConnectionTest() override {
    ReleaseSharedAdo();
    std::filesystem::remove(path_);
    std::filesystem::remove(other_);
  }

  ADO& Ado() { return SharedAdo(model_.App()); }
  std::string FirstCity() {
    adodb::Recordset& rs = Ado().Query("SELECT TOP 1 * FROM [Лист1$]");
    return excel::ToText(rs.FieldValue(0));
  }
  bool RecordsetOpen() { return Ado().Recordset->State() == adodb::ObjectState::Open; }

  testing::ModelWorkbook model_;
  std::string path_;
  std::string other_;
};

TEST_F(UseConnectionTest, ANewInstanceQueriesTheWorkbookItself) {
  EXPECT_EQ(Ado().ConnectionName, "_Empty_");
  EXPECT_EQ(Ado().Connection->State(), adodb::ObjectState::Closed);
  EXPECT_EQ(FirstCity(), "Москва");
  EXPECT_EQ(Ado().Connection->ConnectionString(),
            WorkbookConnectionString(model_.App().Version(), path_, true));
  EXPECT_EQ(Ado().Recordset->RecordCount(), 1);
}

TEST_F(UseConnectionTest, AWorkbookWhosePathHoldsQuotesAndPlaceholdersOpens) {
  std::string folder = ::testing::TempDir() + "O'Brien :2 " +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::create_directories(folder);
  std::string path = folder + "/r:1.xlsx";
  platform::xlsx::SaveWorkbook(model_.Book(), path);
  model_.Book().SetFullName(path);
  EXPECT_EQ(FirstCity(), "Казань");
  ReleaseSharedAdo();
  std::filesystem::remove_all(folder);
}

TEST_F(UseConnectionTest, ToArrayCopiesTheRecordsIndexedFromOne) {
  EXPECT_FALSE(Ado().ToArray().has_value());  // no recordset open yet: Empty
  Ado().Query("SELECT Город, Сумма FROM [Лист1$] ORDER BY Сумма");
  Ado().Recordset->MoveNext();  // the array starts at the first record wherever the cursor is
  std::optional<RecordArray> array = Ado().ToArray();
  ASSERT_TRUE(array.has_value());
  ASSERT_EQ(array->Records(), 2);
  ASSERT_EQ(array->Fields(), 2);
  EXPECT_EQ((*array)(1, 1), excel::Variant("Тула"));
  EXPECT_EQ((*array)(1, 2), excel::Variant(50.0));
  EXPECT_EQ((*array)(2, 1), excel::Variant("Москва"));
  EXPECT_EQ((*array)(2, 2), excel::Variant(100.0));
  EXPECT_THROW((*array)(3, 1), excel::HostError);
  EXPECT_THROW((*array)(1, 0), excel::HostError);
  // No record: Empty.
  Ado().Query("SELECT Город FROM [Лист1$] WHERE Сумма > 1000");
  EXPECT_FALSE(Ado().ToArray().has_value());
}

TEST_F(UseConnectionTest, ReusesAMatchingConnectionUnlessForced) {
  UseConnection(model_.App(), "", false, true);
  EXPECT_EQ(Ado().ConnectionName, "");
  EXPECT_TRUE(Ado().ConnectionHeader);
  EXPECT_EQ(FirstCity(), "Москва");
  ASSERT_TRUE(RecordsetOpen());
  UseConnection(model_.App(), "", false, true);  // same name and header: nothing is done
  EXPECT_TRUE(RecordsetOpen());
  UseConnection(model_.App(), "", false, false);  // the header changed: reconnects
  EXPECT_FALSE(RecordsetOpen());
  EXPECT_FALSE(Ado().ConnectionHeader);
  EXPECT_NE(Ado().Connection->ConnectionString().find("HDR=No"), std::string::npos);
  EXPECT_EQ(FirstCity(), "Город");               // without a header the first row is a record
  UseConnection(model_.App(), "", true, false);  // forced: reconnects all the same
  EXPECT_FALSE(RecordsetOpen());
}

TEST_F(UseConnectionTest, ANamedConnectionOpensItsString) {
  UseConnection(model_.App(), "Другая", false, true);
  EXPECT_EQ(Ado().ConnectionName, "Другая");
  EXPECT_EQ(FirstCity(), "Казань");
  UseConnection(model_.App(), "", false, true);
  EXPECT_EQ(FirstCity(), "Москва");
}

TEST_F(UseConnectionTest, ANameMissingFromTheListFallsBackToTheWorkbook) {
  UseConnection(model_.App(), "Другая", false, false);
  UseConnection(model_.App(), "Нет такой", false, true);
  // Disconnected, keeping the name and header flag held before.
  EXPECT_EQ(Ado().Connection->State(), adodb::ObjectState::Closed);
  EXPECT_EQ(Ado().ConnectionName, "Другая");
  EXPECT_FALSE(Ado().ConnectionHeader);
  // The next query opens the workbook itself with the header flag set.
  EXPECT_EQ(FirstCity(), "Москва");
  EXPECT_NE(Ado().Connection->ConnectionString().find("HDR=Yes"), std::string::npos);
  EXPECT_NE(Ado().Connection->ConnectionString().find(path_), std::string::npos);
}

TEST_F(UseConnectionTest, ProviderErrorsGoToTheCaller) {
  model_.Put(1, config::kConnectionsColumn,
             excel::Variant("Сервер^Provider=SQLOLEDB;Data Source=srv;Pwd=secret"));
  try {
    UseConnection(model_.App(), "Сервер", false, true);
    FAIL() << "connected";
  } catch (const adodb::AdoError& e) {
    EXPECT_STREQ(e.what(), "Provider 'SQLOLEDB' is not available.");
  }
  UseConnection(model_.App(), "", false, true);
  EXPECT_THROW(Ado().Query("SELECT Нет FROM [Лист1$]"), adodb::AdoError);
}

}  // namespace
}  // namespace lumora::data
