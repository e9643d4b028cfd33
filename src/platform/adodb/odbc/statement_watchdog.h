// StatementWatchdog: cancels an ODBC statement that runs past its timeout, for drivers that
// ignore the timeout attribute. One thread of the process watches every statement.
#pragma once

#include <sql.h>

#include <cstdint>

namespace platform::adodb {

// Cancels `statement` with SQLCancel when it has run `seconds` (0: never) and the watch has
// not been stopped. Stop (or destruction) ends the watch; once Stop returns, the statement
// is never touched again, so it must outlive the watch only until then. Arming and stopping
// a watch is cheap (no thread per statement): a lock and a map entry.
class StatementWatchdog {
 public:
  StatementWatchdog(SQLHSTMT statement, int seconds);
  ~StatementWatchdog();
  StatementWatchdog(const StatementWatchdog&) = delete;
  StatementWatchdog& operator=(const StatementWatchdog&) = delete;
  // Ends the watch; true when the time had run out and the statement was cancelled. Later
  // calls return the same answer.
  bool Stop();

 private:
  uint64_t ticket_ = 0;  // 0: no watch (no timeout, or stopped)
  bool fired_ = false;
};

}  // namespace platform::adodb
