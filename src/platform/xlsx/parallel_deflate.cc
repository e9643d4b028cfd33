// DeflateStream: zlib's deflate on blocks, each but the last ended with a sync flush (byte
// aligned, no final block) so that the next block's stream continues it.
#include "platform/xlsx/parallel_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <new>
#include <system_error>

namespace platform::xlsx {
namespace {

constexpr size_t kWindow = 32768;
// Blocks handed over and not yet joined: two being compressed, two waiting.
constexpr size_t kMaxInFlight = 4;

uint32_t Crc(uint32_t crc, std::string_view bytes) {
  return static_cast<uint32_t>(
      crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

}  // namespace

// A raw deflate stream reused from block to block.
class DeflateStream::Compressor {
 public:
  explicit Compressor(int level) {
    if (deflateInit2(&z_, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::bad_alloc();
  }
  ~Compressor() { deflateEnd(&z_); }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;

  // Deflates `input`; `dictionary` is what came before it; `last` ends the stream.
  std::string Deflate(std::string_view input, std::string_view dictionary, bool last) {
    if (deflateReset(&z_) != Z_OK) throw std::bad_alloc();
    if (!dictionary.empty() &&
        deflateSetDictionary(&z_, reinterpret_cast<const Bytef*>(dictionary.data()),
                             static_cast<uInt>(dictionary.size())) != Z_OK) {
      throw std::bad_alloc();
    }
    // Markup shrinks several times: start small and grow, rather than hold the bound.
    std::string out(input.size() / 4 + 1024, '\0');
    // avail_in and avail_out are 32 bits wide: at most 1 GiB goes in or out per call.
    constexpr size_t kStep = size_t{1} << 30;
    size_t done = 0;
    int rc = Z_OK;
    for (;;) {
      if (z_.avail_in == 0 && done < input.size()) {
        size_t step = std::min(kStep, input.size() - done);
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data() + done));
        z_.avail_in = static_cast<uInt>(step);
        done += step;
      }
      bool all_in = done == input.size();
      int flush = !all_in ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
      size_t used = z_.total_out;
      if (out.size() - used < 64) out.resize(out.size() * 2);
      z_.next_out = reinterpret_cast<Bytef*>(out.data() + used);
      z_.avail_out = static_cast<uInt>(std::min(out.size() - used, kStep));
      rc = deflate(&z_, flush);
      if (rc == Z_STREAM_END) break;
      if (rc != Z_OK) break;
      // A sync flush is complete once deflate returns with room left in the output.
      if (flush == Z_SYNC_FLUSH && z_.avail_in == 0 && z_.avail_out > 0) break;
    }
    out.resize(z_.total_out);
    if (rc != (last ? Z_STREAM_END : Z_OK)) throw std::bad_alloc();
    return out;
  }

 private:
  z_stream z_{};
};

DeflateStream::DeflateStream(int level, const DeflateFaults* faults)
    : level_(level), faults_(faults) {}

DeflateStream::~DeflateStream() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void DeflateStream::Flush() {
  if (!Deflating()) {
    if (buffer_.size() < kParallelDeflateBytes) return;
    // The part is large: the workers start, and what came so far goes to them in blocks.
    size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 2);
    try {
      for (size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // No thread to spare (a process limit): the blocks are compressed here instead.
    }
    size_t at = 0;
    for (; buffer_.size() - at >= kDeflateBlockBytes; at += kDeflateBlockBytes) {
      Submit(buffer_.substr(at, kDeflateBlockBytes), false);
    }
    buffer_.erase(0, at);
    return;
  }
  if (buffer_.size() < kDeflateBlockBytes) return;
  std::string block;
  {
    std::lock_guard lock(mutex_);
    if (!spare_.empty()) {
      block = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  block.swap(buffer_);
  buffer_.clear();
  Submit(std::move(block), false);
}

DeflatedPart DeflateStream::Finish() {
  Submit(std::move(buffer_), true);
  buffer_.clear();
  Collect(next_block_);
  return std::move(part_);
}

void DeflateStream::Submit(std::string input, bool last) {
  Block block;
  block.index = next_block_++;
  block.last = last;
  block.dictionary = window_;
  if (input.size() >= kWindow) {
    window_.assign(input, input.size() - kWindow, kWindow);
  } else {
    window_ += input;
    if (window_.size() > kWindow) window_.erase(0, window_.size() - kWindow);
  }
  block.input = std::move(input);
  if (workers_.empty()) {  // a small part, or no thread could start
    if (!own_) own_ = std::make_unique<Compressor>(level_);
    Compress(*own_, block);
    Collect(next_block_);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(block));
  }
  work_ready_.notify_one();
  // The producer runs ahead of the workers by a few blocks at most.
  if (next_block_ > kMaxInFlight) Collect(next_block_ - kMaxInFlight);
}

void DeflateStream::Collect(size_t until) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (failure_) std::rethrow_exception(failure_);
    for (auto found = done_.find(joined_); found != done_.end(); found = done_.find(joined_)) {
      Done& done = found->second;
      part_.data += done.output;
      part_.crc = static_cast<uint32_t>(
          crc32_combine(part_.crc, done.crc, static_cast<z_off_t>(done.size)));
      part_.size += done.size;
      done_.erase(found);
      ++joined_;
    }
    if (joined_ >= until) return;
    block_done_.wait(lock);
  }
}

void DeflateStream::Work() {
  std::unique_ptr<Compressor> compressor;
  for (;;) {
    Block block;
    {
      std::unique_lock lock(mutex_);
      work_ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      block = std::move(queue_.front());
      queue_.erase(queue_.begin());
    }
    try {
      if (!compressor) compressor = std::make_unique<Compressor>(level_);
    } catch (const std::bad_alloc&) {
      std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      block_done_.notify_all();
      continue;
    }
    Compress(*compressor, block);
  }
}

void DeflateStream::Compress(Compressor& compressor, Block& block) {
  Done done;
  std::exception_ptr failure;
  try {
    if (faults_ != nullptr && faults_->fail_block && faults_->fail_block(block.index)) {
      throw std::bad_alloc();
    }
    done.output = compressor.Deflate(block.input, block.dictionary, block.last);
    done.crc = Crc(0, block.input);
    done.size = block.input.size();
  } catch (const std::bad_alloc&) {
    failure = std::current_exception();
  }
  {
    std::lock_guard lock(mutex_);
    if (failure) {
      if (!failure_) failure_ = failure;
    } else {
      done_.emplace(block.index, std::move(done));
    }
    if (!block.last) {
      block.input.clear();
      spare_.push_back(std::move(block.input));
    }
  }
  block_done_.notify_all();
}

DeflatedPart DeflateInParallel(std::string_view input, int level) {
  DeflateStream stream(level);
  for (size_t at = 0; at < input.size(); at += kDeflateBlockBytes) {
    stream.Buffer().append(input.substr(at, kDeflateBlockBytes));
    stream.Flush();
  }
  return stream.Finish();
}

}  // namespace platform::xlsx
