// Saving is atomic: a failure at any step (a full disk, a failing flush or rename, a folder
// that does not exist) leaves the file as it was, says why, and leaves no temporary file.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "platform/excel/application.h"
#include "platform/excel/range.h"
#include "platform/xlsx/workbook_loader.h"
#include "platform/xlsx/workbook_saver.h"
#include "platform/xlsx/xlsx_error.h"
#include "tests/platform/xlsx/xlsx_test_support.h"

namespace platform::xlsx {
namespace {

using excel::Variant;

size_t FilesIn(const std::string& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

TEST(AtomicSave, FailuresLeaveTheFileAsItWas) {
  struct Case {
    const char* name;
    FileFaults faults;
    const char* reason;
  };
  std::vector<Case> cases;
  cases.push_back({"disk full at once", {}, "cannot write the temporary file: No space left on device"});
  cases.back().faults.fail_write = [](size_t) { return true; };
  cases.push_back({"disk full midway", {}, "cannot write the temporary file: No space left on device"});
  cases.back().faults.fail_write = [](size_t written) { return written > 0; };
  cases.push_back({"flush fails", {}, "cannot flush the temporary file to disk: Input/output error"});
  cases.back().faults.fail_sync = true;
  cases.push_back({"rename fails", {}, "cannot replace the file: Permission denied"});
  cases.back().faults.fail_rename = true;

  testing::TempFolder folder("atomic");
  std::string path = folder.File("book.xlsx");
  excel::Application app;
  excel::Workbook& book = app.GetWorkbooks().Add();
  book.ActiveSheet()->Cells(1, 1).SetValue(Variant("first version"));
  SaveWorkbook(book, path);
  chmod(path.c_str(), 0640);
  std::string original = testing::ReadWhole(path);
  // Large enough that the midway failure happens after a first chunk went out.
  for (int r = 1; r <= 60000; ++r) book.ActiveSheet()->Cells(r, 2).SetValue(Variant(r * 1.5));
  book.ActiveSheet()->Cells(1, 1).SetValue(Variant("second version"));

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveOptions options;
    options.faults = &c.faults;
    try {
      SaveWorkbook(book, path, options);
      FAIL() << "saved despite the fault";
    } catch (const XlsxError& e) {
      EXPECT_EQ(std::string(e.what()),
                path + ": cannot save, the file is left as it was: " + c.reason);
    }
    EXPECT_EQ(testing::ReadWhole(path), original);
    EXPECT_EQ(FilesIn(folder.Path()), 1u) << "a temporary file was left behind";
  }

  SaveWorkbook(book, path);  // without faults the new version replaces the old one
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the saved file keeps the permissions of the old one";
  excel::Application other;
  EXPECT_EQ(LoadWorkbook(path, other).ActiveSheet()->Cells(1, 1).Value(), Variant("second version"));
}

TEST(AtomicSave, MissingFolderIsReported) {
  excel::Application app;
  excel::Workbook& book = app.GetWorkbooks().Add();
  try {
    SaveWorkbook(book, "/nonexistent-folder/book.xlsx");
    FAIL();
  } catch (const XlsxError& e) {
    EXPECT_EQ(std::string(e.what()),
              "/nonexistent-folder/book.xlsx: cannot save, the file is left as it was: cannot create "
              "a temporary file in /nonexistent-folder: No such file or directory");
  }
  EXPECT_EQ(book.FullName(), "Book1");  // a failed save does not rename the workbook
}

}  // namespace
}  // namespace platform::xlsx
