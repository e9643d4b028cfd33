// WriteFileAtomically: replaces a file with new contents so that readers see the old file or
// the new one, never a part: an unnamed temporary file in the same folder, flushed, linked in
// and renamed over the file. The file the user named keeps what makes it theirs: a symbolic
// link is followed to its target, hard links stay joined, owner, group and mode are kept.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::xlsx {

// Points where a test makes the file system fail, as a full disk or a failing rename would.
struct FileFaults {
  std::function<bool(size_t bytes_written)> fail_write;  // true: the next write fails (ENOSPC)
  bool fail_sync = false;
  bool fail_rename = false;
  bool no_unnamed_temporary = false;  // as on a file system without O_TMPFILE (NFS, old kernels)
};

// One version of a file on disk: a save by any program gives another.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modified_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at `path` (links followed), or nothing when there is none.
std::optional<FileStamp> StampOf(const std::string& path);
FileStamp StampFrom(const struct stat& st);

// The file a save to `path` writes: symbolic links followed to the end (the target need not
// exist yet). Throws std::runtime_error for a loop of links.
std::string SaveTarget(const std::string& path);

// SaveTarget made absolute and canonical: two paths name one file when these are equal.
std::string CanonicalTarget(const std::string& path);

// Throws std::runtime_error saying why a save to `path` is refused: the file is read-only (no
// write permission for anyone, as editors judge it, or none for this user), or its folder
// forbids creating files. A file that does not exist yet in a writable folder passes.
void CheckWritable(const std::string& path);

// Writes `data` to `path` atomically. A symbolic link is followed and its target replaced; a
// file with other hard links, or one whose owner this process cannot give to a new file, is
// overwritten in place instead (the only way to keep the links and the owner), after its space
// is reserved, and put back as it was if writing fails. When `expected` is given and the file
// is no longer that version, nothing is written: another program saved it since it was read.
// On failure `path` is left as it was, no temporary file is left behind, and
// std::runtime_error says which step failed and why. A save killed midway leaves no file: the
// temporary has no name until it is complete; where the file system cannot make unnamed files,
// the temporaries of saves that died are removed by the next save to the same file.
void WriteFileAtomically(const std::string& path, std::string_view data,
                         const FileFaults* faults = nullptr, const FileStamp* expected = nullptr);

}  // namespace platform::xlsx
