// ParallelDeflate: zlib's deflate on two halves, the first ended with a sync flush (byte
// aligned, no final block) so that the second half's stream continues it.
#include "platform/xlsx/parallel_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <exception>
#include <new>
#include <thread>

namespace platform::xlsx {
namespace {

constexpr size_t kWindow = 32768;

// Deflates `input`; `dictionary` is what came before it; `last` ends the stream.
std::string DeflatePiece(std::string_view input, std::string_view dictionary, bool last,
                         int level) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::bad_alloc();
  if (!dictionary.empty() &&
      deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()),
                           static_cast<uInt>(dictionary.size())) != Z_OK) {
    deflateEnd(&z);
    throw std::bad_alloc();
  }
  // Markup shrinks several times: start small and grow, rather than hold the bound.
  std::string out(input.size() / 4 + 1024, '\0');
  // avail_in and avail_out are 32 bits wide: at most 1 GiB goes in or out per call.
  constexpr size_t kStep = size_t{1} << 30;
  size_t done = 0;
  int rc = Z_OK;
  for (;;) {
    if (z.avail_in == 0 && done < input.size()) {
      size_t step = std::min(kStep, input.size() - done);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data() + done));
      z.avail_in = static_cast<uInt>(step);
      done += step;
    }
    bool all_in = done == input.size();
    int flush = !all_in ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
    size_t used = z.total_out;
    if (out.size() - used < 64) out.resize(out.size() * 2);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    z.avail_out = static_cast<uInt>(std::min(out.size() - used, kStep));
    rc = deflate(&z, flush);
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK) break;
    // A sync flush is complete once deflate returns with room left in the output.
    if (flush == Z_SYNC_FLUSH && z.avail_in == 0 && z.avail_out > 0) break;
  }
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != (last ? Z_STREAM_END : Z_OK)) throw std::bad_alloc();
  return out;
}

}  // namespace

DeflatedPart DeflateInParallel(std::string_view input, int level) {
  DeflatedPart part;
  part.size = input.size();
  part.crc =
      static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(input.data()), input.size()));
  if (input.size() < kParallelDeflateBytes || std::thread::hardware_concurrency() < 2) {
    part.data = DeflatePiece(input, {}, true, level);
    return part;
  }
  size_t half = input.size() / 2;
  std::string second;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      second = DeflatePiece(input.substr(half), input.substr(half - kWindow, kWindow), true, level);
    } catch (...) {
      failure = std::current_exception();
    }
  });
  try {
    part.data = DeflatePiece(input.substr(0, half), {}, false, level);
  } catch (...) {
    worker.join();
    throw;
  }
  worker.join();
  if (failure) std::rethrow_exception(failure);
  part.data += second;
  return part;
}

}  // namespace platform::xlsx
