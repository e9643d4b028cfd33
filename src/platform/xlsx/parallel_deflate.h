// DeflateStream: one raw deflate stream made while its input is still being produced: blocks
// of about 1 MiB are compressed on worker threads, each primed with the 32 KiB before it and
// ended byte-aligned, and joined in order as pigz joins its blocks.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace platform::xlsx {

struct DeflatedPart {
  std::string data;   // raw deflate (no zlib header), ready for a zip entry
  uint64_t size = 0;  // bytes before compression
  uint32_t crc = 0;   // CRC-32 of those bytes
};

// Below this size a part is not worth the threads: it is handed to the zip writer as it is.
constexpr size_t kParallelDeflateBytes = size_t{4} << 20;
// The size of the blocks compressed apart: large enough that priming and flushing cost little,
// small enough that the blocks in flight hold little memory.
constexpr size_t kDeflateBlockBytes = size_t{1} << 20;

// Points where a test makes compression fail, as zlib does when it cannot allocate.
struct DeflateFaults {
  std::function<bool(size_t block)> fail_block;  // true: compressing block `block` fails
};

class DeflateStream {
 public:
  // `level` is zlib's 1 (fastest) to 9 (smallest). `faults` (tests only) must outlive the stream.
  explicit DeflateStream(int level, const DeflateFaults* faults = nullptr);
  // Stops the workers; what was not finished is dropped.
  ~DeflateStream();
  DeflateStream(const DeflateStream&) = delete;
  DeflateStream& operator=(const DeflateStream&) = delete;

  // Where the producer appends bytes; the string stays the same object for the stream's life.
  std::string& Buffer() { return buffer_; }
  // Hands the buffer over once it holds a block (cheap otherwise, so call it often: after each
  // row). Until kParallelDeflateBytes have come nothing is compressed; from then on blocks go to
  // the workers, and the producer waits while too many are in flight. Throws std::bad_alloc
  // when a block could not be compressed.
  void Flush();
  // True when the bytes appended so far passed kParallelDeflateBytes and are being compressed.
  bool Deflating() const { return next_block_ > 0; }
  // Ends the stream and returns the compressed part (one that is not Deflating is compressed
  // here, on this thread). Throws std::bad_alloc.
  DeflatedPart Finish();
  // Ends a stream that is not Deflating: the bytes as they were appended.
  std::string TakeBytes() { return std::move(buffer_); }

 private:
  struct Block {
    size_t index = 0;
    std::string input;
    std::string dictionary;  // the 32 KiB before `input`
    bool last = false;
  };
  struct Done {
    std::string output;
    uint32_t crc = 0;
    size_t size = 0;
  };

  class Compressor;  // one zlib stream, reused from block to block

  void Submit(std::string input, bool last);
  void Work();
  // Compresses `block` and files the result (or the failure) for Collect.
  void Compress(Compressor& compressor, Block& block);
  // Joins the finished blocks in order, waiting until `until` of them are joined; rethrows a
  // worker's failure.
  void Collect(size_t until);

  int level_;
  const DeflateFaults* faults_;
  std::string buffer_;
  std::string window_;  // the last 32 KiB handed over
  size_t next_block_ = 0;
  size_t joined_ = 0;
  DeflatedPart part_;

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable block_done_;
  std::vector<Block> queue_;
  std::map<size_t, Done> done_;
  std::vector<std::string> spare_;  // compressed blocks' inputs, kept for reuse as buffers
  std::exception_ptr failure_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
  std::unique_ptr<Compressor> own_;  // compresses here when there are no workers
};

// Compresses `input` at zlib `level` (1-9) through a DeflateStream (on one thread when it is
// under kParallelDeflateBytes). Throws std::bad_alloc when zlib cannot allocate.
DeflatedPart DeflateInParallel(std::string_view input, int level);

}  // namespace platform::xlsx
