// ChunkPipe: the producer/consumer hand-over of inflated chunks, and the two-thread run over it.
#include "platform/xlsx/chunk_pipe.h"

#include <thread>
#include <utility>

namespace platform::xlsx {

// Every buffer starts as a spare empty string; the producer sizes it before filling.
ChunkPipe::ChunkPipe(size_t buffers) : spare_(buffers) {}

bool ChunkPipe::TakeEmpty(std::string* buffer) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Cancellation is checked before spare buffers, so a cancelled producer stops even when buffers
  // are free.
  changed_.wait(lock, [&] { return cancelled_ || !spare_.empty(); });
  if (cancelled_) return false;
  *buffer = std::move(spare_.back());
  spare_.pop_back();
  return true;
}

void ChunkPipe::PushFull(std::string buffer) {
  std::lock_guard<std::mutex> lock(mutex_);
  full_.push_back(std::move(buffer));
  changed_.notify_all();
}

void ChunkPipe::Finish(std::exception_ptr failure) {
  std::lock_guard<std::mutex> lock(mutex_);
  finished_ = true;
  failure_ = std::move(failure);
  changed_.notify_all();
}

bool ChunkPipe::PopFull(std::string* buffer) {
  std::unique_lock<std::mutex> lock(mutex_);
  // After Finish, chunks still queued are handed out before false is returned, which is how a
  // failure reaches the consumer only after the chunks pushed before it.
  changed_.wait(lock, [&] { return finished_ || !full_.empty(); });
  if (full_.empty()) return false;
  *buffer = std::move(full_.front());
  full_.pop_front();
  return true;
}

void ChunkPipe::GiveBack(std::string buffer) {
  std::lock_guard<std::mutex> lock(mutex_);
  spare_.push_back(std::move(buffer));
  changed_.notify_all();
}

void ChunkPipe::Cancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  cancelled_ = true;
  changed_.notify_all();
}

std::exception_ptr ChunkPipe::Failure() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failure_;
}

void OverlapChunks(size_t buffers, size_t chunk_bytes,
                   const std::function<bool(std::string&)>& fill,
                   const std::function<void(const char*, size_t)>& sink) {
  ChunkPipe pipe(buffers);
  std::thread producer([&] {
    std::exception_ptr failure;
    try {
      std::string buffer;
      // Each buffer is sized to chunk_bytes again, because fill may have shrunk it last time. A
      // buffer for which fill returns false is dropped, not pushed.
      while (pipe.TakeEmpty(&buffer)) {
        buffer.resize(chunk_bytes);
        if (!fill(buffer)) break;
        pipe.PushFull(std::move(buffer));
      }
    } catch (...) {
      failure = std::current_exception();
    }
    // Finish runs on every path, with the exception when fill threw, so the consumer's PopFull
    // cannot wait forever.
    pipe.Finish(failure);
  });
  try {
    std::string buffer;
    while (pipe.PopFull(&buffer)) {
      sink(buffer.data(), buffer.size());
      pipe.GiveBack(std::move(buffer));
    }
  } catch (...) {
    // Cancel wakes a producer waiting in TakeEmpty, and the join before rethrowing keeps that
    // thread from outliving the pipe and the captured references.
    pipe.Cancel();
    producer.join();
    throw;
  }
  producer.join();
  // A producer failure is rethrown only after every chunk pushed before it has reached sink.
  if (std::exception_ptr failure = pipe.Failure()) std::rethrow_exception(failure);
}

}  // namespace platform::xlsx
