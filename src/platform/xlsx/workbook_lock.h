// WorkbookLock: the lock a program holds on a workbook file from loading it to saving it, kept
// as LibreOffice keeps its own (".~lock.NAME#" beside the file), so that two refreshes of one
// file cannot both save and lose one's work, and a file open in LibreOffice is left alone.
#pragma once

#include <string>

namespace platform::xlsx {

class WorkbookLock {
 public:
  // Locks the workbook at `path` (symbolic links followed; the file need not exist yet): the
  // lock file is created, or taken over from a Lumora process that died, and held with an
  // exclusive flock. Throws XlsxError ("<path>: <reason>") naming who holds it when LibreOffice has
  // the file open (its lock file, also one left by a LibreOffice that crashed) or another Lumora
  // process is working on it, and when the lock file cannot be created.
  explicit WorkbookLock(const std::string& path);
  // Removes the lock file.
  ~WorkbookLock();
  WorkbookLock(const WorkbookLock&) = delete;
  WorkbookLock& operator=(const WorkbookLock&) = delete;

 private:
  std::string lock_path_;
  int fd_ = -1;
};

// The lock file LibreOffice keeps for the file at `path`: "<folder>/.~lock.<name>#".
std::string LockFilePath(const std::string& path);

}  // namespace platform::xlsx
