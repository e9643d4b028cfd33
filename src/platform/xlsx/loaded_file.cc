// Comparing the file on disk with the bytes a workbook was loaded from or saved as, once per
// version of the file.
#include "platform/xlsx/loaded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/xlsx/file_state.h"

namespace platform::xlsx {
namespace {

int64_t Nanoseconds(const timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Guards WorkbookState::known_contents, which the first question sets and a save replaces.
std::mutex& KnownContentsMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

FileVersion VersionOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
          static_cast<int64_t>(st.st_size), Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

int64_t WallClockNs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

bool VersionSettledBefore(const FileVersion& version, int64_t began_ns) {
  const int64_t changed = version.changed_ns;
  const int64_t margin =
      changed % 1'000'000'000 == 0 ? FileContents::kWholeSecondMargin : FileContents::kFineMargin;
  return changed < began_ns - margin;
}

FileContents::FileContents(std::shared_ptr<const std::string> bytes, std::function<int64_t()> clock)
    : bytes_(std::move(bytes)), clock_(clock ? std::move(clock) : WallClockNs) {}

bool FileContents::HeldBy(const std::string& path) const {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_size) != bytes_->size()) {
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (kept_ && kept_->version == VersionOf(st)) return kept_->holds;
  const int64_t began = clock_();
  std::optional<Verdict> verdict = Compare(path);
  if (!verdict) return false;
  if (!verdict->holds || VersionSettledBefore(verdict->version, began)) kept_ = verdict;
  return verdict->holds;
}

uint64_t FileContents::Comparisons() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return comparisons_;
}

std::optional<FileContents::Verdict> FileContents::Compare(const std::string& path) const {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  ++comparisons_;
  const std::string& known = *bytes_;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  // The version is the one of the file opened, taken before reading it: a write during the
  // reading stamps a later change time.
  Verdict verdict{VersionOf(st), static_cast<uint64_t>(st.st_size) == known.size()};
  // Compared a block at a time: the file is usually in the page cache, so this costs about a
  // copy of it, far below parsing it.
  std::vector<char> block(verdict.holds ? size_t{1} << 20 : 0);
  size_t done = 0;
  while (verdict.holds) {
    ssize_t n = read(fd, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      verdict.holds = n == 0 && done == known.size();
      break;
    }
    const size_t got = static_cast<size_t>(n);
    verdict.holds =
        got <= known.size() - done && std::memcmp(block.data(), known.data() + done, got) == 0;
    done += got;
  }
  close(fd);
  return verdict;
}

std::shared_ptr<const FileContents> KnownContents(const excel::Workbook& workbook) {
  auto* state = dynamic_cast<WorkbookState*>(workbook.FileState());
  if (state == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(KnownContentsMutex());
  if (!state->known_contents && state->package_bytes) {
    state->known_contents = std::make_shared<const FileContents>(state->package_bytes);
  }
  return state->known_contents;
}

bool HoldsWorkbookFile(const excel::Workbook& workbook, const std::string& path) {
  std::shared_ptr<const FileContents> contents = KnownContents(workbook);
  return contents != nullptr && contents->HeldBy(path);
}

void RecordSavedFile(excel::Workbook& workbook, std::string bytes) {
  auto* state = dynamic_cast<WorkbookState*>(workbook.FileState());
  if (state == nullptr) return;
  auto contents =
      std::make_shared<const FileContents>(std::make_shared<const std::string>(std::move(bytes)));
  {
    std::lock_guard<std::mutex> lock(KnownContentsMutex());
    state->known_contents = std::move(contents);
  }
  workbook.MarkSaved();
}

}  // namespace platform::xlsx
