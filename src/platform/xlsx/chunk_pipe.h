// ChunkPipe: hands chunks of bytes from a producer thread to the consuming thread in order,
// through a few reused buffers, so that inflating a large part overlaps parsing it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform::xlsx {

// A bounded queue of chunks between exactly one producer and one consumer. The producer takes
// an empty buffer, fills it and pushes it; the consumer pops full chunks in the order pushed
// and gives their buffers back. At most `buffers` chunks exist at once, so memory stays at
// buffers * chunk size whatever the part's size.
class ChunkPipe {
 public:
  explicit ChunkPipe(size_t buffers);

  // Producer: a free buffer into *buffer; blocks while every buffer is in use. False once the
  // consumer cancelled: the producer stops.
  bool TakeEmpty(std::string* buffer);
  // Producer: a filled chunk, delivered after every chunk pushed before it.
  void PushFull(std::string buffer);
  // Producer: no more chunks. A failure is delivered to the consumer after the chunks pushed
  // before it, as reading on one thread would have met it.
  void Finish(std::exception_ptr failure = nullptr);

  // Consumer: the next chunk into *buffer; blocks until one is pushed. False at the end, after
  // Finish; Failure() then tells whether the producer failed.
  bool PopFull(std::string* buffer);
  // Consumer: a chunk's buffer, for the producer to fill again.
  void GiveBack(std::string buffer);
  // Consumer: stops the producer (its TakeEmpty returns false from now on).
  void Cancel();
  std::exception_ptr Failure() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> full_;
  std::vector<std::string> spare_;
  bool finished_ = false;
  bool cancelled_ = false;
  std::exception_ptr failure_;
};

// Runs `fill` on a second thread and `sink` on this one, through a ChunkPipe of `buffers`
// chunks of `chunk_bytes`. `fill` gets a buffer sized chunk_bytes, resizes it to the bytes it
// wrote and returns false at the end (that last buffer is not delivered). Every chunk reaches
// `sink` in order. An exception from `fill` is rethrown here after the chunks before it; one
// from `sink` stops the producer and is rethrown once its thread has ended.
void OverlapChunks(size_t buffers, size_t chunk_bytes,
                   const std::function<bool(std::string&)>& fill,
                   const std::function<void(const char*, size_t)>& sink);

}  // namespace platform::xlsx
