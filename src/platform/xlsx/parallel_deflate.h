// ParallelDeflate: one raw deflate stream made on two threads, each compressing half of the
// input (the second half primed with the 32 KiB before it), joined as pigz joins its blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::xlsx {

struct DeflatedPart {
  std::string data;   // raw deflate (no zlib header), ready for a zip entry
  uint64_t size = 0;  // bytes before compression
  uint32_t crc = 0;   // CRC-32 of those bytes
};

// Below this size a second thread costs more than it saves.
constexpr size_t kParallelDeflateBytes = size_t{4} << 20;

// Compresses `input` at zlib `level` (1-9); inputs under kParallelDeflateBytes on one thread.
// Throws std::bad_alloc when zlib cannot allocate.
DeflatedPart DeflateInParallel(std::string_view input, int level);

}  // namespace platform::xlsx
