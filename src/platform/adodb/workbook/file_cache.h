// Opening the workbook file a connection string names, as last saved, through a cache keyed
// by the file's version (device, inode, size, modification and change times): the queries of
// a table read the file once, and a file replaced behind our back is read again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/adodb/workbook/loaded_database.h"
#include "platform/adodb/workbook/table_source.h"
#include "platform/xlsx/loaded_file.h"

namespace platform::adodb {

// The tables of one saved workbook file, parsed at the first question asked of them (a
// provider that takes every table from the object model never parses the file at all).
class SavedWorkbook : public TableSource {
 public:
  // `version`: the version of the file the cache keeps this entry under.
  SavedWorkbook(std::string path, xlsx::FileVersion version)
      : path_(std::move(path)), version_(version) {}

  // Parses the file unless done before. Throws AdoError when it is missing, unreadable or not
  // a workbook; a later call tries again. The file is read as it is on disk at that moment.
  void Parse() const;
  // True once the file was parsed (tests and the bench: the object model answered alone).
  bool Parsed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return parsed_ != nullptr;
  }
  // Whether what was parsed may answer for the file as long as it shows `version`: not when the
  // parse read another version, nor when the file changed just before it was read (a second
  // write within the same tick of the file system's clock would leave the version as it is;
  // xlsx::VersionSettledBefore). True before the parse.
  bool Reusable() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reusable_;
  }
  // Both parse first, and throw as Parse does.
  std::vector<TableEntry> ListTables() const override;
  std::unique_ptr<TableData> OpenTable(std::string_view name) const override;

 private:
  std::string path_;
  xlsx::FileVersion version_;
  mutable std::mutex mutex_;
  mutable std::shared_ptr<const TableSource> parsed_;
  mutable bool reusable_ = true;
};

// A saved workbook file as the cache holds it: its tables, and the pool that keeps the query
// engine databases of closed connections on these contents.
struct WorkbookFile {
  std::shared_ptr<const SavedWorkbook> tables;
  std::shared_ptr<DatabasePool> databases;
};

// The cache's entry for the file at `path` as it is now, without parsing it. Throws AdoError
// when the file is missing or not a regular file.
WorkbookFile FindWorkbookFile(const std::string& path);

// The same, parsed: throws AdoError also when the file is unreadable or not a workbook.
WorkbookFile OpenWorkbookFile(const std::string& path);

// Forgets every cached workbook and the databases kept with them (tests; releasing memory).
void ClearWorkbookCache();

// Replaces the clock a parse notes its start by (nanoseconds since the epoch, as file times);
// an empty function restores the wall clock. Tests: a parse "within a tick" of the file's last
// change, or long after it.
void SetWorkbookCacheClock(std::function<int64_t()> clock);

}  // namespace platform::adodb
