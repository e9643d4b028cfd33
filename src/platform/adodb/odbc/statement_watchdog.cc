// The process's one watch thread: statements' deadlines, and the cancelling of those that
// pass them.
#include "platform/adodb/odbc/statement_watchdog.h"

#include <sqlext.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace platform::adodb {
namespace {

using Clock = std::chrono::steady_clock;

class WatchThread {
 public:
  // Lives until the process ends: a statement may be watched from any static's destructor.
  static WatchThread& Instance() {
    static WatchThread* instance = new WatchThread;
    return *instance;
  }

  uint64_t Arm(SQLHSTMT statement, Clock::time_point deadline) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_) {
      std::thread([this] { Run(); }).detach();  // waits on the condition until the process ends
      started_ = true;
    }
    uint64_t ticket = ++last_ticket_;
    watches_.emplace(ticket, Watch{statement, deadline, false});
    if (deadline < wakes_at_) changed_.notify_one();  // otherwise it wakes early enough
    return ticket;
  }

  // Forgets the watch; true when it had fired. Waits for a cancel in progress, so that the
  // statement may be freed once this returns.
  bool Disarm(uint64_t ticket) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = watches_.find(ticket);
    if (found == watches_.end()) return false;
    bool fired = found->second.fired;
    watches_.erase(found);
    return fired;
  }

 private:
  struct Watch {
    SQLHSTMT statement;
    Clock::time_point deadline;
    bool fired;
  };

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      Clock::time_point now = Clock::now();
      wakes_at_ = Clock::time_point::max();
      for (auto& [ticket, watch] : watches_) {
        if (watch.fired) continue;
        if (watch.deadline <= now) {
          watch.fired = true;
          // Under the lock: the owner cannot stop the watch and free the statement meanwhile.
          // The statement's own call then returns "cancelled".
          SQLCancel(watch.statement);
        } else if (watch.deadline < wakes_at_) {
          wakes_at_ = watch.deadline;
        }
      }
      if (wakes_at_ == Clock::time_point::max()) {
        changed_.wait(lock);
      } else {
        changed_.wait_until(lock, wakes_at_);
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<uint64_t, Watch> watches_;
  uint64_t last_ticket_ = 0;
  Clock::time_point wakes_at_ = Clock::time_point::max();
  bool started_ = false;
};

}  // namespace

StatementWatchdog::StatementWatchdog(SQLHSTMT statement, int seconds) {
  if (seconds <= 0) return;
  ticket_ = WatchThread::Instance().Arm(statement, Clock::now() + std::chrono::seconds(seconds));
}

StatementWatchdog::~StatementWatchdog() { Stop(); }

bool StatementWatchdog::Stop() {
  if (ticket_ != 0) {
    fired_ = WatchThread::Instance().Disarm(ticket_);
    ticket_ = 0;
  }
  return fired_;
}

}  // namespace platform::adodb
