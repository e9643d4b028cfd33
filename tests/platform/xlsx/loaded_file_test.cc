// FileContents keeps its verdict per version of the file: every way another program changes
// the file is seen, and a file changed just before it was compared is compared again.
#include "platform/xlsx/loaded_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace platform::xlsx {
namespace {

class FileContentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = ::testing::TempDir() + "loaded_file_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bin";
    Write(path_, kBytes);
  }
  void TearDown() override { std::filesystem::remove(path_); }

  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  static int64_t ChangedNs(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    return static_cast<int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  }

  // A clock an hour after the file's change: every verdict is settled.
  FileContents Settled(std::string bytes) const {
    const int64_t later = ChangedNs(path_) + 3600LL * 1'000'000'000;
    return FileContents(std::make_shared<const std::string>(std::move(bytes)),
                        [later] { return later; });
  }

  const std::string kBytes = std::string(3 << 20, 'a') + "end";
  std::string path_;
};

TEST_F(FileContentsTest, ComparesOncePerVersionAndSeesEveryChange) {
  FileContents contents = Settled(kBytes);
  EXPECT_TRUE(contents.HeldBy(path_));
  EXPECT_TRUE(contents.HeldBy(path_));
  EXPECT_EQ(contents.Comparisons(), 1u);

  struct Change {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  const std::string other = std::string(3 << 20, 'a') + "END";  // the same size
  const std::vector<Change> changes = {
      {"rewritten in place, the modification time kept (cp -p)",
       [&](const std::string& path) {
         const auto modified = std::filesystem::last_write_time(path);
         Write(path, other);
         std::filesystem::last_write_time(path, modified);
       }},
      {"replaced by rename, the modification time kept",
       [&](const std::string& path) {
         const auto modified = std::filesystem::last_write_time(path);
         Write(path + ".new", other);
         std::filesystem::last_write_time(path + ".new", modified);
         std::filesystem::rename(path + ".new", path);
       }},
      {"one byte longer", [&](const std::string& path) { Write(path, kBytes + "!"); }},
      {"removed", [](const std::string& path) { std::filesystem::remove(path); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    Write(path_, kBytes);
    FileContents fresh = Settled(kBytes);
    ASSERT_TRUE(fresh.HeldBy(path_));
    change.make(path_);
    EXPECT_FALSE(fresh.HeldBy(path_));
    // Put back: the same bytes again under another version.
    Write(path_, kBytes);
    EXPECT_TRUE(fresh.HeldBy(path_));
  }
  EXPECT_FALSE(contents.HeldBy(path_ + ".missing"));
  std::filesystem::create_directory(path_ + ".dir");
  EXPECT_FALSE(contents.HeldBy(path_ + ".dir"));
  std::filesystem::remove(path_ + ".dir");
}

TEST_F(FileContentsTest, AFileChangedJustBeforeTheComparisonIsComparedAgain) {
  // The clock as if the comparison ran within a tick of the file's last change: another write
  // in that tick could keep the version, so "holds" is not kept.
  const int64_t changed = ChangedNs(path_);
  int64_t now = changed + FileContents::kFineMargin / 2;
  FileContents contents(std::make_shared<const std::string>(kBytes), [&now] { return now; });
  EXPECT_TRUE(contents.HeldBy(path_));
  EXPECT_TRUE(contents.HeldBy(path_));
  EXPECT_EQ(contents.Comparisons(), 2u);
  // Once the version is older than the margin at the comparison, the verdict stands.
  now = changed + 2 * FileContents::kWholeSecondMargin;
  EXPECT_TRUE(contents.HeldBy(path_));
  EXPECT_TRUE(contents.HeldBy(path_));
  EXPECT_EQ(contents.Comparisons(), 3u);

  // "Differs" is kept at once: reading the file is right whatever it holds.
  FileContents other(std::make_shared<const std::string>(std::string(kBytes.size(), 'b')),
                     [changed] { return changed; });
  EXPECT_FALSE(other.HeldBy(path_));
  EXPECT_FALSE(other.HeldBy(path_));
  EXPECT_EQ(other.Comparisons(), 1u);
}

}  // namespace
}  // namespace platform::xlsx
