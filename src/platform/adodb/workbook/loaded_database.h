// LoadedDatabase: the workbook provider's query engine database with the tables loaded into
// it so far, and DatabasePool, which keeps the database of a closed provider for the next
// provider opened on the same saved file: loading a large sheet is paid once per file, not
// once per connection (the form reconnects for each value lookup and preview).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/adodb/sql/translator.h"

struct sqlite3;

namespace platform::adodb {

// An in-memory SQLite database with the host functions installed, and the tables loaded
// into it by upper-cased table name. Closes the database when destroyed.
struct LoadedDatabase {
  // Opens an empty database. Throws AdoError when SQLite cannot open one.
  LoadedDatabase();
  ~LoadedDatabase();
  LoadedDatabase(const LoadedDatabase&) = delete;
  LoadedDatabase& operator=(const LoadedDatabase&) = delete;

  // The bytes the database holds (its pages and SQLite's bookkeeping for it).
  long long MemoryUsed() const;

  sqlite3* db = nullptr;
  std::map<std::string, SourceTable> tables;
};

// Idle databases of one saved workbook file, one per header flag (the field names and the
// first data row differ between HDR=Yes and HDR=No). The pool lives with the parsed file in
// the workbook cache and goes when the file changes or the cache drops it, so a database
// never outlives the file contents it was loaded from.
//
// Memory: a kept database is exactly what its provider held, not a copy; at most one is
// kept per file and header flag, and all pools together keep at most kIdleBytes (a database
// larger than what is left of that is closed instead of kept), so at most that much memory
// stays in use once every connection is closed.
class DatabasePool {
 public:
  static constexpr long long kIdleBytes = 256LL << 20;

  DatabasePool() = default;
  ~DatabasePool();
  DatabasePool(const DatabasePool&) = delete;
  DatabasePool& operator=(const DatabasePool&) = delete;

  // The kept database for `header`, which leaves the pool; a new empty one when none is kept.
  std::shared_ptr<LoadedDatabase> Take(bool header);
  // Keeps `database` for the next Take(header), replacing one kept before (an empty one
  // too: opening SQLite and installing the host functions is a cost of its own); lets it go
  // instead when it would pass the memory bound or something else still holds it (a cursor
  // still open on it).
  void Give(bool header, std::shared_ptr<LoadedDatabase> database);

  // Bytes kept by every pool of the process (for tests and the bench).
  static long long IdleBytes();

 private:
  struct Kept {
    std::shared_ptr<LoadedDatabase> database;
    long long bytes = 0;
  };
  void Drop(Kept& kept);

  std::mutex mutex_;
  std::map<bool, Kept> kept_;
};

}  // namespace platform::adodb
