// WriteFileAtomically: replaces a file with new contents so that readers see the old file or
// the new one, never a part: a temporary file in the same folder, flushed, then renamed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform::xlsx {

// Points where a test makes the file system fail, as a full disk or a failing rename would.
struct FileFaults {
  std::function<bool(size_t bytes_written)> fail_write;  // true: the next write fails (ENOSPC)
  bool fail_sync = false;
  bool fail_rename = false;
};

// Writes `data` to `path` atomically, keeping the permissions of the file it replaces. On
// failure the temporary file is removed, `path` is left as it was, and std::runtime_error says
// which step failed and why.
void WriteFileAtomically(const std::string& path, std::string_view data,
                         const FileFaults* faults = nullptr);

}  // namespace platform::xlsx
