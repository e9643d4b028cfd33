// The query engine databases of the workbook provider and the pool that keeps them between
// connections.
#include "platform/adodb/workbook/loaded_database.h"

#include <sqlite3.h>

#include <atomic>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/sql/functions/function_parts.h"
#include "platform/adodb/sql/functions/functions.h"

namespace platform::adodb {
namespace {

std::atomic<long long> idle_bytes{0};

}  // namespace

LoadedDatabase::LoadedDatabase() {
  // One thread at a time uses a database (the pool hands each to one provider), so the
  // connection goes without the lock SQLite would otherwise take in every call.
  if (sqlite3_open_v2(":memory:", &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw AdoError("The query engine cannot start: " + message + ".");
  }
  try {
    RegisterHostFunctions(db);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, static_cast<int>(kMaxTextBytes));
    // Sorting for GROUP BY, DISTINCT and ORDER BY stays in memory instead of spilling to
    // temporary files. Large pages make loading a big sheet and scanning it cheaper: fewer
    // pages to allocate, link and walk.
    sqlite3_exec(db,
                 "PRAGMA page_size = 65536; PRAGMA temp_store = MEMORY; "
                 "PRAGMA cache_size = -262144",
                 nullptr, nullptr, nullptr);
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
}

LoadedDatabase::~LoadedDatabase() { sqlite3_close(db); }

long long LoadedDatabase::MemoryUsed() const {
  int current = 0, highest = 0;
  // An in-memory database lives wholly in its page cache.
  sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_USED, &current, &highest, 0);
  return current;
}

DatabasePool::~DatabasePool() {
  for (auto& [header, kept] : kept_) Drop(kept);
}

void DatabasePool::Drop(Kept& kept) {
  if (!kept.database) return;
  idle_bytes -= kept.bytes;
  kept.database.reset();
  kept.bytes = 0;
}

std::shared_ptr<LoadedDatabase> DatabasePool::Take(bool header) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = kept_.find(header);
    if (found != kept_.end() && found->second.database) {
      idle_bytes -= found->second.bytes;
      found->second.bytes = 0;
      return std::move(found->second.database);
    }
  }
  return std::make_shared<LoadedDatabase>();
}

void DatabasePool::Give(bool header, std::shared_ptr<LoadedDatabase> database) {
  if (!database || database.use_count() != 1) return;
  const long long bytes = database->MemoryUsed();
  std::lock_guard<std::mutex> lock(mutex_);
  Kept& kept = kept_[header];
  Drop(kept);  // the newer database holds at least what its provider needed last
  if (idle_bytes + bytes > kIdleBytes) return;
  idle_bytes += bytes;
  kept.database = std::move(database);
  kept.bytes = bytes;
}

long long DatabasePool::IdleBytes() { return idle_bytes; }

}  // namespace platform::adodb
