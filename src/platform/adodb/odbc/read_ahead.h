// OdbcReadAhead: fetches the blocks of a statement on a thread of its own, one block ahead of
// their reader, so that the driver's conversion of a block and the reader's of the one before
// run on two cores.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/adodb/odbc/fetch_block.h"

namespace platform::adodb {

// Nothing else may use the statement while the thread runs: from construction until Next has
// returned nullptr or thrown, or until destruction.
class OdbcReadAhead {
 public:
  // Starts fetching into the first of two buffers. Throws std::system_error when no thread
  // can be started.
  explicit OdbcReadAhead(OdbcFetchBlock& block);
  // Stops after the fetch under way (if any) and waits for the thread.
  ~OdbcReadAhead();
  OdbcReadAhead(const OdbcReadAhead&) = delete;
  OdbcReadAhead& operator=(const OdbcReadAhead&) = delete;

  // The next block, nullptr after the last; the block handed out before goes back to be
  // fetched into, so it must no longer be read. Rethrows what a fetch threw (AdoError), in
  // its turn after the blocks fetched before it.
  const OdbcBlockBuffer* Next();

 private:
  void Run();

  OdbcFetchBlock& block_;
  OdbcBlockBuffer buffers_[2];  // block n goes to buffers_[n % 2]
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t fetched_ = 0;   // blocks fetched
  size_t handed_ = 0;    // blocks handed out by Next
  size_t released_ = 0;  // blocks read and given back
  bool ended_ = false;   // the last fetch found no more rows
  std::exception_ptr error_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the rest is set up
};

}  // namespace platform::adodb
