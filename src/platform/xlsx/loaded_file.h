// Whether the file on disk still holds, byte for byte, what a workbook of the object model was
// loaded from or last saved as, so that a reader of that file may take the model's sheets
// instead of parsing it again; compared once per version of the file, not at every question.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/excel/workbook.h"

namespace platform::xlsx {

// One version of a file as stat shows it. Every write sets the change time to the clock's
// time, and no program can set it back (a copy that keeps the size and the modification time,
// cp -p, still shows as another version), but the clock the file system stamps with ticks
// coarsely: two writes within one tick may leave the same version (see FileContents).
struct FileVersion {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modified_ns = 0;
  int64_t changed_ns = 0;
  bool operator==(const FileVersion&) const = default;
};

// The version stat or fstat showed.
FileVersion VersionOf(const struct stat& st);

// The wall clock in nanoseconds since the epoch (CLOCK_REALTIME, the clock file times come from).
int64_t WallClockNs();

// True when no write after `began_ns` can leave `version` as it is: its change time lies clearly
// before that moment (see FileContents for the margins). What was read of a file at or after
// `began_ns` may then be kept for as long as the file shows that version.
bool VersionSettledBefore(const FileVersion& version, int64_t began_ns);

// Known contents of a file, and whether the file at a path holds them now.
//
// Comparing costs a read of the whole file, so the verdict is kept with the version of the
// file it was reached on, and the same version later gets the same answer. A "differs"
// verdict is always kept: reading the file is right whatever it holds. A "holds" verdict is
// kept only when the version's change time lies clearly before the moment the comparison
// began (git's rule for racily clean index entries): a write after that moment stamps a later
// change time even on the coarsest clock, so it cannot hide behind the same version. Clearly
// before means by kFineMargin for change times with a fraction of a second (the kernel's
// coarse clock lags by at most one tick, 1 to 10 ms), by kWholeSecondMargin for change times
// in whole seconds (file systems that keep no fractions: FAT's two seconds are the coarsest).
// A file changed just before it was compared is compared again at the next question, until
// its version is old enough. Left aside: a file system whose clock runs behind this machine's
// by more than the margin (a network share on a skewed server), and writes through a shared
// memory map, which stamp the times lazily.
class FileContents {
 public:
  static constexpr int64_t kFineMargin = 100'000'000;           // ns
  static constexpr int64_t kWholeSecondMargin = 2'000'000'000;  // ns

  // `bytes` must not be null. `clock` gives the wall clock in nanoseconds since the epoch
  // (CLOCK_REALTIME, the clock file times come from); tests move it.
  explicit FileContents(std::shared_ptr<const std::string> bytes,
                        std::function<int64_t()> clock = {});

  // True when the file at `path` (links followed) is a regular file holding exactly these
  // bytes. False when it cannot be read. Safe to call from several threads.
  bool HeldBy(const std::string& path) const;

  // How many times the contents were compared with a file (tests).
  uint64_t Comparisons() const;

 private:
  struct Verdict {
    FileVersion version;
    bool holds;
  };
  // Reads the file and compares; the version read, and nothing when it cannot be read.
  std::optional<Verdict> Compare(const std::string& path) const;

  std::shared_ptr<const std::string> bytes_;
  std::function<int64_t()> clock_;
  mutable std::mutex mutex_;
  mutable std::optional<Verdict> kept_;
  mutable uint64_t comparisons_ = 0;
};

// What the file `workbook` was last loaded from or saved to holds: the loaded bytes until the
// first save, the saved bytes after. Null for a workbook the file layer did not load.
std::shared_ptr<const FileContents> KnownContents(const excel::Workbook& workbook);

// True when the file at `path` holds exactly KnownContents(workbook); false without them.
bool HoldsWorkbookFile(const excel::Workbook& workbook, const std::string& path);

// Records, once `workbook` was saved to a file, the bytes that file now holds, and marks the
// model as saved (excel::Workbook::MarkSaved): readers of the file take the model's cells again
// until they change. The bytes are kept (memory the size of the file) until the next save.
// Does nothing for a workbook the file layer did not load.
void RecordSavedFile(excel::Workbook& workbook, std::string bytes);

}  // namespace platform::xlsx
