// StatementReleaser: frees the statement handles of large results on a thread of its own.
#pragma once

#include <memory>
#include <thread>

#include "platform/adodb/odbc/handle.h"

namespace platform::adodb {

// A driver that holds a whole result on the client frees it with its statement: psqlODBC frees
// every value it read, several milliseconds for a result of a few hundred thousand values, time
// the caller (about to write the records somewhere) need not wait for. One statement is freed
// at a time; handing over the next, or Drain, waits for the one before. The driver manager
// serializes the calls of one connection (and psqlODBC is safe across threads besides), so the
// connection may run other statements meanwhile; it must stay connected until Drain returns.
class StatementReleaser {
 public:
  StatementReleaser() = default;
  ~StatementReleaser() { Drain(); }
  StatementReleaser(const StatementReleaser&) = delete;
  StatementReleaser& operator=(const StatementReleaser&) = delete;

  // Frees `statement` on the releaser's thread. The statement must not be in use (its watch
  // stopped, its columns unbound).
  void Release(std::unique_ptr<OdbcHandle> statement);
  // Returns once every statement handed over is freed.
  void Drain();

 private:
  std::thread freeing_;
};

}  // namespace platform::adodb
