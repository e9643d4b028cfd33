// SqliteStatement: owns a prepared SQLite statement and finalizes it when it goes, on every
// path out of a scope, errors included.
#pragma once

#include <sqlite3.h>

#include <utility>

namespace platform::adodb {

class SqliteStatement {
 public:
  SqliteStatement() = default;
  SqliteStatement(SqliteStatement&& other) noexcept
      : handle_(std::exchange(other.handle_, nullptr)) {}
  SqliteStatement& operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
      Finalize();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  ~SqliteStatement() { Finalize(); }

  // The statement, or null when none has been prepared (SQLite's functions accept null).
  sqlite3_stmt* get() const { return handle_; }
  // Where sqlite3_prepare_v2 puts the statement it prepares; finalizes the one held first.
  sqlite3_stmt** Out() {
    Finalize();
    return &handle_;
  }
  // Finalizes the statement now (before a COMMIT or ROLLBACK that should not see it open).
  void Finalize() {
    sqlite3_finalize(handle_);
    handle_ = nullptr;
  }

 private:
  sqlite3_stmt* handle_ = nullptr;
};

}  // namespace platform::adodb
