// The workbook provider on the file a workbook of the object model was loaded from or saved to
// takes the tables the model has not changed since from the model: every table of the shared
// corpus and of the example workbook reads as from the saved file, and a sheet, a name, a save
// or the file on disk changing between queries never yields a stale answer.
#include "platform/adodb/workbook/model_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/excel/application.h"
#include "platform/excel/range.h"
#include "platform/xlsx/workbook_loader.h"
#include "platform/xlsx/workbook_saver.h"
#include "platform/xlsx/xlsx_error.h"
#include "tests/platform/adodb/dialect_fixture.h"
#include "tests/platform/corpus_files.h"

namespace platform::adodb::testing {
namespace {

std::string Ace(const std::string& path, bool header) {
  return "Provider='Microsoft.ACE.OLEDB.12.0';Data Source='" + path +
         "';Extended Properties='Excel 12.0;HDR=" + (header ? "Yes" : "No") + ";IMEX=1';";
}

// A query's fields and records as text, or the error it raised.
std::string Answer(Connection& connection, const std::string& sql) {
  try {
    Recordset rs;
    rs.SetCursorLocation(CursorLocation::Client);
    rs.Open(sql, connection);
    Shown shown = ShowResult(rs.Result());
    std::string text = shown.fields;
    for (const std::string& record : shown.records) text += "\n" + record;
    return text;
  } catch (const AdoError& e) {
    return std::string("error: ") + e.what();
  }
}

// The listing and every listed table read whole, as one text per table.
std::vector<std::string> EveryTable(Connection& connection) {
  std::vector<std::string> tables;
  auto schema = connection.OpenSchema(SchemaKind::Tables);
  for (; !schema->Eof(); schema->MoveNext()) {
    tables.push_back(schema->GetFields().Item("TABLE_NAME").Value().AsText());
  }
  std::vector<std::string> answers;
  for (const std::string& table : tables) {
    answers.push_back(table + ": " + Answer(connection, "SELECT * FROM [" + table + "]"));
  }
  return answers;
}

// Opens a connection on `path`, handing the model's open workbooks in when given, after the
// cache forgot the file: neither a parse nor a database loaded before answers for it.
std::unique_ptr<Connection> Open(const std::string& path, bool header,
                                 const excel::Workbooks* workbooks) {
  ClearWorkbookCache();
  auto connection = std::make_unique<Connection>();
  connection->SetOpenWorkbooks(workbooks);
  connection->Open(Ace(path, header));
  return connection;
}

bool FileParsed(const std::string& path) { return FindWorkbookFile(path).tables->Parsed(); }

// The stale-answer cases write their files just before they ask, and a parse that starts within the
// file system's clock tick of a change is not kept (the file cache's own test covers that):
// with parses dated an hour ahead the cache keeps every parse, so FileParsed sees it.
class CacheClockAhead {
 public:
  CacheClockAhead() {
    SetWorkbookCacheClock([] { return xlsx::WallClockNs() + 3600LL * 1'000'000'000; });
  }
  ~CacheClockAhead() { SetWorkbookCacheClock({}); }
};

std::vector<std::string> CorpusAndExample() {
  std::vector<std::string> files;
  for (const std::string& file : platform::testing::CorpusFiles()) {
    files.push_back(std::string(LUMORA_CORPUS_DIR) + "/" + file);
  }
  files.push_back(std::string(LUMORA_SOURCE_DIR) + "/examples/report.xlsx");
  return files;
}

class ReuseAgreesWithFile : public ::testing::TestWithParam<std::string> {};

TEST_P(ReuseAgreesWithFile, EveryTableBothHeaderFlags) {
  const std::string& path = GetParam();
  excel::Application app;
  try {
    xlsx::LoadWorkbook(path, app);
  } catch (const xlsx::XlsxError&) {
    GTEST_SKIP() << "the object model does not load it, so there is nothing to reuse";
  }
  for (bool header : {true, false}) {
    SCOPED_TRACE(header ? "HDR=Yes" : "HDR=No");
    auto reused = Open(path, header, &app.GetWorkbooks());
    std::vector<std::string> from_model = EveryTable(*reused);
    EXPECT_FALSE(FileParsed(path)) << "the model answered every table alone";
    reused.reset();
    std::vector<std::string> from_file = EveryTable(*Open(path, header, nullptr));
    EXPECT_EQ(from_model, from_file);
  }
}

// Saved by the model to a file of its own, every table reads from the model as from that file.
TEST_P(ReuseAgreesWithFile, AfterTheModelSavedIt) {
  excel::Application app;
  const std::string copy = ::testing::TempDir() + "model_tables_saved_" +
                           std::to_string(std::hash<std::string>()(GetParam())) + ".xlsx";
  try {
    xlsx::SaveWorkbook(xlsx::LoadWorkbook(GetParam(), app), copy);
  } catch (const xlsx::XlsxError&) {
    GTEST_SKIP() << "the object model does not load it, so there is nothing to reuse";
  }
  auto reused = Open(copy, true, &app.GetWorkbooks());
  std::vector<std::string> from_model = EveryTable(*reused);
  EXPECT_FALSE(FileParsed(copy)) << "the model answered every table alone";
  reused.reset();
  EXPECT_EQ(from_model, EveryTable(*Open(copy, true, nullptr)));
  ClearWorkbookCache();
  std::filesystem::remove(copy);
}

INSTANTIATE_TEST_SUITE_P(CorpusAndExample, ReuseAgreesWithFile,
                         ::testing::ValuesIn(CorpusAndExample()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           std::string name;
                           for (char c : std::filesystem::path(param.param).stem().string()) {
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name + "_" + std::to_string(param.index);
                         });

// The sales workbook copied to a file of its own and loaded into the object model.
class StaleAnswers : public ::testing::Test {
 protected:
  CacheClockAhead clock_;
  void SetUp() override {
    // A file per test: ctest runs the cases of this fixture side by side.
    path_ = ::testing::TempDir() + "model_tables_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".xlsx";
    std::filesystem::copy_file(std::string(LUMORA_FIXTURES_DIR) + "/adodb/sales.xlsx", path_,
                               std::filesystem::copy_options::overwrite_existing);
    book_ = &xlsx::LoadWorkbook(path_, app_);
  }
  void TearDown() override {
    ClearWorkbookCache();
    std::filesystem::remove(path_);
  }

  // The answer through the model, whether that needed the file, and the answer of a reader of
  // the saved file alone, which the first must equal.
  struct Answers {
    std::string reused;
    bool file_parsed;
    std::string saved;
  };
  Answers Ask(const std::string& sql) { return Ask(sql, path_); }
  Answers Ask(const std::string& sql, const std::string& path) {
    Answers answers;
    {
      auto reused = Open(path, true, &app_.GetWorkbooks());
      answers.reused = Answer(*reused, sql);
      answers.file_parsed = FileParsed(path);
    }
    answers.saved = Answer(*Open(path, true, nullptr), sql);
    return answers;
  }

  excel::Worksheet& Sales() { return book_->GetWorksheets().Item("Продажи"); }

  std::string path_;
  excel::Application app_;
  excel::Workbook* book_ = nullptr;
};

TEST_F(StaleAnswers, ChangesInTheModelReadTheFileForWhatTheyTouch) {
  const std::string sums = "SELECT SUM(Сумма) AS S FROM [Продажи$]";
  const std::string regions = "SELECT COUNT(*) AS N FROM [Города и регионы$]";
  const std::string totals = "SELECT * FROM Итоги";
  struct Case {
    const char* what;
    std::function<void(excel::Workbook&)> change;
    std::string sql;
    bool reads_file;
  };
  const auto sales = [](excel::Workbook& book) -> excel::Worksheet& {
    return book.GetWorksheets().Item("Продажи");
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](excel::Workbook&) {}, sums, false},
      {"a selection moved",
       [&](excel::Workbook& book) {
         sales(book).SetSelection({3, 2, 3, 2}, 3, 2);
       },
       sums, false},
      {"a cell read through a range",
       [&](excel::Workbook& book) { (void)sales(book).Cells(2, 2).Value(); }, sums, false},
      {"a name redefined",
       [](excel::Workbook& book) { book.GetNames().Add("Итоги", "='Города и регионы'!$A$1:$B$5"); },
       totals, true},
      {"a name added that the file lacks",
       [](excel::Workbook& book) { book.GetNames().Add("Новое", "='Города и регионы'!$A$1:$B$2"); },
       "SELECT * FROM Новое", true},
      {"a sheet-scoped name deleted",
       [](excel::Workbook& book) { book.GetNames().Item("Продажи!Менеджеры").Delete(); },
       "SELECT COUNT(*) AS N FROM [Продажи$Менеджеры]", true},
      {"names changed, not the sheet read", [](excel::Workbook&) {}, sums, false},
      {"a cell of the sheet read changed",
       [&](excel::Workbook& book) { sales(book).Cells(2, 2).SetValue(excel::Variant(1000.0)); },
       sums, true},
      {"another sheet than the one changed", [](excel::Workbook&) {}, regions, false},
      {"a sheet renamed: the new name",
       [](excel::Workbook& book) {
         book.GetWorksheets().Item("Города и регионы").SetName("Регионы");
       },
       "SELECT COUNT(*) AS N FROM [Регионы$]", true},
      {"a sheet renamed: the old name", [](excel::Workbook&) {}, regions, true},
      {"a sheet added", [](excel::Workbook& book) { book.GetWorksheets().Add(); },
       "SELECT * FROM [Sheet4$]", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(*book_);
    Answers answers = Ask(c.sql);
    EXPECT_EQ(answers.reused, answers.saved);
    EXPECT_EQ(answers.file_parsed, c.reads_file);
  }
}

TEST_F(StaleAnswers, ASheetChangedOnAnOpenConnectionReadsTheFile) {
  auto connection = Open(path_, true, &app_.GetWorkbooks());
  EXPECT_EQ(Answer(*connection, "SELECT COUNT(*) AS N FROM [Города и регионы$]"), "N:3\n4");
  // The refresh engine writes between the queries of one connection.
  Sales().Cells(2, 2).SetValue(excel::Variant(1000.0));
  EXPECT_EQ(Answer(*connection, "SELECT SUM(Сумма) AS S FROM [Продажи$]"), "S:5\n465.5");
  EXPECT_TRUE(FileParsed(path_));
}

TEST_F(StaleAnswers, AfterItsOwnSaveTheModelAnswersUntilItChanges) {
  const std::string sums = "SELECT SUM(Сумма) AS S FROM [Продажи$]";
  EXPECT_EQ(Ask(sums).reused, "S:5\n465.5");

  // Saved by the model itself: the file holds what the model holds.
  Sales().Cells(2, 2).SetValue(excel::Variant(1000.0));
  xlsx::SaveWorkbook(*book_, path_);
  Answers saved = Ask(sums);
  EXPECT_EQ(saved.reused, "S:5\n1365.5");
  EXPECT_EQ(saved.reused, saved.saved);
  EXPECT_FALSE(saved.file_parsed);

  // A cell changed after the save: the file answers, as saved.
  Sales().Cells(2, 2).SetValue(excel::Variant(1.0));
  Answers changed = Ask(sums);
  EXPECT_EQ(changed.reused, "S:5\n1365.5");
  EXPECT_EQ(changed.reused, changed.saved);
  EXPECT_TRUE(changed.file_parsed);

  // Saved again: the model again.
  xlsx::SaveWorkbook(*book_, path_);
  Answers again = Ask(sums);
  EXPECT_EQ(again.reused, "S:5\n366.5");
  EXPECT_EQ(again.reused, again.saved);
  EXPECT_FALSE(again.file_parsed);

  // Rewritten in place by another program that keeps the file's size and modification time
  // (cp -p of a file saved with another value of the same length).
  excel::Application other;
  excel::Workbook& other_book = xlsx::LoadWorkbook(path_, other);
  other_book.GetWorksheets().Item("Продажи").Cells(2, 2).SetValue(excel::Variant(7.0));
  const std::string bytes = xlsx::SaveWorkbookToBytes(other_book, path_);
  const auto modified = std::filesystem::last_write_time(path_);
  std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
  std::filesystem::last_write_time(path_, modified);
  Answers replaced = Ask(sums);
  EXPECT_EQ(replaced.reused, "S:5\n372.5");
  EXPECT_EQ(replaced.reused, replaced.saved);
  EXPECT_TRUE(replaced.file_parsed);
}

TEST_F(StaleAnswers, SavedElsewhereTheFileItCameFromIsReadOnAnOpenConnection) {
  const std::string regions = "SELECT COUNT(*) AS N FROM [Города и регионы$]";
  auto connection = Open(path_, true, &app_.GetWorkbooks());
  EXPECT_EQ(Answer(*connection, "SELECT SUM(Сумма) AS S FROM [Продажи$]"), "S:5\n465.5");
  book_->GetWorksheets().Item("Города и регионы").Cells(6, 1).SetValue(excel::Variant("Омск"));
  const std::string elsewhere = path_ + ".copy.xlsx";
  xlsx::SaveWorkbook(*book_, elsewhere);
  // The model is now the copy's, not the file the connection reads.
  EXPECT_EQ(Answer(*connection, regions), "N:3\n4");
  EXPECT_TRUE(FileParsed(path_));
  connection.reset();
  Answers copy = Ask(regions, elsewhere);
  EXPECT_EQ(copy.reused, "N:3\n5");
  EXPECT_EQ(copy.reused, copy.saved);
  EXPECT_FALSE(copy.file_parsed);
  std::filesystem::remove(elsewhere);
}

TEST_F(StaleAnswers, AFileReplacedBeforeTheConnectionOpensIsNeverTheModel) {
  // The model untouched, the file replaced by another program with other contents.
  excel::Application other;
  excel::Workbook& other_book = xlsx::LoadWorkbook(path_, other);
  other_book.GetWorksheets().Item("Города и регионы").Cells(6, 1).SetValue(excel::Variant("Омск"));
  std::string bytes = xlsx::SaveWorkbookToBytes(other_book, path_);
  std::string replacement = path_ + ".new";
  std::ofstream(replacement, std::ios::binary) << bytes;
  std::filesystem::rename(replacement, path_);
  Answers answers = Ask("SELECT COUNT(*) AS N FROM [Города и регионы$]");
  EXPECT_EQ(answers.reused, "N:3\n5");
  EXPECT_EQ(answers.reused, answers.saved);
  EXPECT_TRUE(answers.file_parsed);
}

TEST_F(StaleAnswers, AClosedWorkbookLeavesItsConnectionToTheFile) {
  auto connection = Open(path_, true, &app_.GetWorkbooks());
  app_.GetWorkbooks().Close(*book_);
  EXPECT_EQ(Answer(*connection, "SELECT COUNT(*) AS N FROM [Города и регионы$]"), "N:3\n4");
  EXPECT_TRUE(FileParsed(path_));
}

}  // namespace
}  // namespace platform::adodb::testing
