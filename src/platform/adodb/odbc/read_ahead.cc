// The fetching thread of a read-ahead and the hand-over of its blocks.
#include "platform/adodb/odbc/read_ahead.h"

namespace platform::adodb {

OdbcReadAhead::OdbcReadAhead(OdbcFetchBlock& block)
    : block_(block), buffers_{block.NewBuffer(), block.NewBuffer()}, thread_([this] { Run(); }) {}

OdbcReadAhead::~OdbcReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void OdbcReadAhead::Run() {
  for (;;) {
    size_t block = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Block n reuses the buffer of block n - 2: it waits until that one has been read.
      changed_.wait(lock, [this] { return stopping_ || fetched_ < released_ + 2; });
      if (stopping_) return;
      block = fetched_;
    }
    size_t rows = 0;
    std::exception_ptr error;
    try {
      rows = block_.Fetch(buffers_[block % 2]);
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (error) {
        error_ = error;
      } else if (rows == 0) {
        ended_ = true;
      } else {
        ++fetched_;
      }
    }
    changed_.notify_all();
    if (error || rows == 0) return;
  }
}

const OdbcBlockBuffer* OdbcReadAhead::Next() {
  std::unique_lock<std::mutex> lock(mutex_);
  released_ = handed_;
  changed_.notify_all();
  changed_.wait(lock, [this] { return fetched_ > handed_ || ended_ || error_; });
  if (fetched_ > handed_) return &buffers_[handed_++ % 2];
  if (error_) std::rethrow_exception(error_);
  return nullptr;
}

}  // namespace platform::adodb
