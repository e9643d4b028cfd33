// Saving is atomic: a failure at any step (a full disk, a failing flush or rename, a folder
// that does not exist, a read-only file or folder) leaves the file as it was, says why, and
// leaves no temporary file, even when the save is killed. The file the user named stays
// theirs (links, owner, group, mode), and a file another program changed is not replaced.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/excel/application.h"
#include "platform/excel/range.h"
#include "platform/xlsx/workbook_loader.h"
#include "platform/xlsx/workbook_lock.h"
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
    std::string reason;
    std::function<void(const std::string& folder, const std::string& path, bool undo)> condition;
  };
  std::vector<Case> cases;
  cases.push_back(
      {"disk full at once", {}, "cannot write the temporary file: No space left on device", {}});
  cases.back().faults.fail_write = [](size_t) { return true; };
  cases.push_back(
      {"disk full midway", {}, "cannot write the temporary file: No space left on device", {}});
  cases.back().faults.fail_write = [](size_t written) { return written > 0; };
  cases.push_back(
      {"flush fails", {}, "cannot flush the temporary file to disk: Input/output error", {}});
  cases.back().faults.fail_sync = true;
  cases.push_back({"rename fails", {}, "cannot replace the file: Permission denied", {}});
  cases.back().faults.fail_rename = true;
  cases.push_back({"rename fails with a named temporary",
                   {},
                   "cannot replace the file: Permission denied",
                   {}});
  cases.back().faults.fail_rename = true;
  cases.back().faults.no_unnamed_temporary = true;
  cases.push_back({"read-only file", {}, "the file is read-only", {}});
  cases.back().condition = [](const std::string&, const std::string& path, bool undo) {
    chmod(path.c_str(), undo ? 0640 : 0444);
  };
  cases.push_back({"read-only folder", {}, "", {}});  // the reason names the folder
  cases.back().condition = [](const std::string& folder, const std::string&, bool undo) {
    chmod(folder.c_str(), undo ? 0755 : 0555);
  };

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
    if (c.condition) c.condition(folder.Path(), path, false);
    std::string reason =
        c.reason.empty() ? "the folder " + folder.Path() + " is read-only" : c.reason;
    try {
      SaveWorkbook(book, path, options);
      ADD_FAILURE() << "saved despite the fault";
    } catch (const XlsxError& e) {
      EXPECT_EQ(std::string(e.what()),
                path + ": cannot save, the file is left as it was: " + reason);
    }
    if (c.condition) c.condition(folder.Path(), path, true);
    EXPECT_EQ(testing::ReadWhole(path), original);
    EXPECT_EQ(FilesIn(folder.Path()), 1u) << "a temporary file was left behind";
  }

  SaveWorkbook(book, path);  // without faults the new version replaces the old one
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the saved file keeps the permissions of the old one";
  excel::Application other;
  EXPECT_EQ(LoadWorkbook(path, other).ActiveSheet()->Cells(1, 1).Value(),
            Variant("second version"));
}

TEST(AtomicSave, MissingFolderIsReported) {
  excel::Application app;
  excel::Workbook& book = app.GetWorkbooks().Add();
  try {
    SaveWorkbook(book, "/nonexistent-folder/book.xlsx");
    FAIL();
  } catch (const XlsxError& e) {
    EXPECT_EQ(
        std::string(e.what()),
        "/nonexistent-folder/book.xlsx: cannot save, the file is left as it was: cannot create "
        "a temporary file in /nonexistent-folder: No such file or directory");
  }
  EXPECT_EQ(book.FullName(), "Book1");  // a failed save does not rename the workbook
}

// A workbook of some size, so that a save writes several chunks.
excel::Workbook& SizeableBook(excel::Application& app, const std::string& first) {
  excel::Workbook& book = app.GetWorkbooks().Add();
  book.ActiveSheet()->Cells(1, 1).SetValue(Variant(first));
  for (int r = 2; r <= 60000; ++r) book.ActiveSheet()->Cells(r, 2).SetValue(Variant(r * 1.5));
  return book;
}

std::string FirstCell(const std::string& path) {
  excel::Application app;
  return LoadWorkbook(path, app).ActiveSheet()->Cells(1, 1).Value().AsText();
}

// Saving through the name the user gave updates the file that name leads to and leaves the
// name as it was: a symbolic link stays a link, hard links stay one file, and the owner, group
// and mode stay those of the file (a refresh run as root does not hand the file to root).
TEST(AtomicSave, KeepsLinksOwnerGroupAndMode) {
  struct Case {
    const char* name;
    // Makes the path the user saves through, leading to `real`; returns it.
    std::function<std::string(const testing::TempFolder& folder, const std::string& real)> make;
  };
  const Case cases[] = {
      {"plain file", [](const testing::TempFolder&, const std::string& real) { return real; }},
      {"relative symbolic link",
       [](const testing::TempFolder& folder, const std::string&) {
         std::string link = folder.File("link.xlsx");
         EXPECT_EQ(symlink("real/book.xlsx", link.c_str()), 0);
         return link;
       }},
      {"chain of links, the last absolute",
       [](const testing::TempFolder& folder, const std::string& real) {
         std::string first = folder.File("first.xlsx"), second = folder.File("real/second.xlsx");
         EXPECT_EQ(symlink(real.c_str(), second.c_str()), 0);
         EXPECT_EQ(symlink("real/second.xlsx", first.c_str()), 0);
         return first;
       }},
      {"hard link",
       [](const testing::TempFolder& folder, const std::string& real) {
         std::string other = folder.File("hard.xlsx");
         EXPECT_EQ(link(real.c_str(), other.c_str()), 0);
         return other;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder("links");
    std::filesystem::create_directory(folder.File("real"));
    std::string real = folder.File("real/book.xlsx");
    {
      excel::Application app;
      SaveWorkbook(SizeableBook(app, "old"), real);
    }
    // Another user's file, readable by the group only: as root the save must give it back.
    ASSERT_EQ(chown(real.c_str(), 4321, 8765), 0);
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    std::string named = c.make(folder, real);
    struct stat before;
    ASSERT_EQ(lstat(named.c_str(), &before), 0);

    excel::Application app;
    excel::Workbook& book = LoadWorkbook(named, app);
    book.ActiveSheet()->Cells(1, 1).SetValue(Variant("new"));
    SaveWorkbook(book, named);

    struct stat after, target;
    ASSERT_EQ(lstat(named.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << "the name changed kind";
    EXPECT_EQ(FirstCell(real), "new");
    EXPECT_EQ(FirstCell(named), "new");
    ASSERT_EQ(stat(real.c_str(), &target), 0);
    EXPECT_EQ(target.st_uid, 4321u);
    EXPECT_EQ(target.st_gid, 8765u);
    EXPECT_EQ(target.st_mode & 07777, 0640u);
    EXPECT_EQ(target.st_nlink, std::string(c.name) == "hard link" ? 2u : 1u);
    size_t names = std::string(c.name) == "chain of links, the last absolute" ? 2 : 1;
    EXPECT_EQ(FilesIn(folder.File("real")), names) << "a temporary file was left behind";
  }
}

// A file changed on disk after it was loaded (another refresh, another program) is not
// replaced: the other program's work stays, and the workbook can still go elsewhere.
TEST(AtomicSave, RefusesToReplaceAFileChangedSinceItWasLoaded) {
  testing::TempFolder folder("changed");
  std::string path = folder.File("book.xlsx");
  {
    excel::Application app;
    SaveWorkbook(SizeableBook(app, "first"), path);
  }
  excel::Application app;
  excel::Workbook& book = LoadWorkbook(path, app);
  book.ActiveSheet()->Cells(1, 1).SetValue(Variant("ours"));
  SaveWorkbook(book, path);  // our own save does not count as a change by another program
  book.ActiveSheet()->Cells(1, 1).SetValue(Variant("ours again"));
  {
    excel::Application other_app;
    excel::Workbook& other = LoadWorkbook(path, other_app);
    other.ActiveSheet()->Cells(1, 1).SetValue(Variant("theirs"));
    SaveWorkbook(other, path);
  }
  try {
    SaveWorkbook(book, path);
    ADD_FAILURE() << "replaced another program's save";
  } catch (const XlsxError& e) {
    EXPECT_EQ(std::string(e.what()),
              path +
                  ": cannot save, the file is left as it was: another program changed the file "
                  "after it was loaded; saving would lose its changes");
  }
  EXPECT_EQ(FirstCell(path), "theirs");
  SaveWorkbook(book, folder.File("elsewhere.xlsx"));
  EXPECT_EQ(FirstCell(folder.File("elsewhere.xlsx")), "ours again");
}

// A save killed midway leaves no temporary file: the unnamed one vanishes with the process;
// a named one (where the file system cannot make unnamed files) is removed by the next save.
TEST(AtomicSave, KilledSaveLeavesNothingBehind) {
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed temporary" : "named temporary");
    testing::TempFolder folder("killed");
    std::string path = folder.File("book.xlsx");
    excel::Application app;
    excel::Workbook& book = SizeableBook(app, "before");
    SaveWorkbook(book, path);
    std::string original = testing::ReadWhole(path);
    book.ActiveSheet()->Cells(1, 1).SetValue(Variant("after"));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FileFaults faults;
      faults.no_unnamed_temporary = !unnamed;
      faults.fail_write = [](size_t written) {
        if (written > 0) raise(SIGKILL);
        return false;
      };
      SaveOptions options;
      options.faults = &faults;
      SaveWorkbook(book, path, options);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(testing::ReadWhole(path), original);
    EXPECT_EQ(FilesIn(folder.Path()), unnamed ? 1u : 2u);
    SaveWorkbook(book, path);
    EXPECT_EQ(FilesIn(folder.Path()), 1u) << "the dead save's temporary file was left behind";
    EXPECT_EQ(FirstCell(path), "after");
  }
}

// The lock on a workbook for its load-to-save span, in LibreOffice's form: one holder at a
// time, a Lumora holder that died is taken over, and LibreOffice's own lock is honoured.
TEST(WorkbookLock, OneHolderAtATimeAndLibreOfficeHonoured) {
  testing::TempFolder folder("lock");
  std::string path = folder.File("book.xlsx");
  std::string lock_path = folder.File(".~lock.book.xlsx#");
  EXPECT_EQ(LockFilePath(path), lock_path);
  struct Case {
    const char* name;
    std::string existing;  // the lock file's contents before, "" for none
    bool held;             // another holder keeps it locked
    std::string error;     // "" when the lock is taken
  };
  const Case cases[] = {
      {"free", "", false, ""},
      {"left by a Lumora process that died",
       "Lumora (pid 999999),root,host,01.01.2026 10:00,lumora;", false, ""},
      {"held by another Lumora process", "Lumora (pid 12),root,host,01.01.2026 10:00,lumora;", true,
       "another Lumora process is working on the file (Lumora (pid 12) on host since 01.01.2026 "
       "10:00); try again when it has finished"},
      // As LibreOffice 7.4 wrote it beside a file it had open, and left it when it was killed.
      {"open in LibreOffice", ",root,vm,13.12.2026 12:46,file:///tmp/lo/profile;", false,
       "the file is open in LibreOffice (locked by root on vm since 13.12.2026 12:46); close it "
       "there first, or remove " +
           lock_path + " if LibreOffice is no longer running"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int holder = -1;
    if (!c.existing.empty()) {
      std::ofstream(lock_path) << c.existing;
      if (c.held) {
        holder = open(lock_path.c_str(), O_RDONLY);
        ASSERT_EQ(flock(holder, LOCK_EX), 0);
      }
    }
    try {
      WorkbookLock lock(path);
      EXPECT_EQ(c.error, "");
      EXPECT_EQ(
          testing::ReadWhole(lock_path).rfind("Lumora (pid " + std::to_string(getpid()) + "),", 0),
          0u);
      EXPECT_THROW(WorkbookLock second(path), XlsxError);
    } catch (const XlsxError& e) {
      EXPECT_EQ(e.Reason(), c.error);
      EXPECT_EQ(std::string(e.what()), path + ": " + c.error);
    }
    if (holder >= 0) close(holder);
    if (c.error.empty()) {
      EXPECT_FALSE(std::filesystem::exists(lock_path)) << "the lock file stayed";
    } else {
      EXPECT_EQ(testing::ReadWhole(lock_path), c.existing)
          << "another holder's lock file was touched";
    }
    std::filesystem::remove(lock_path);
  }
}

}  // namespace
}  // namespace platform::xlsx
