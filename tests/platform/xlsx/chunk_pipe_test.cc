// The chunk pipe between the inflating thread and the parser: order, the end, a producer's
// failure after the chunks before it, and a consumer's failure stopping the producer.
#include "platform/xlsx/chunk_pipe.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace platform::xlsx {
namespace {

// A producer of `chunks` chunks "0", "1", ... that throws instead of producing chunk `fail_at`.
struct NumberedChunks {
  int chunks;
  int fail_at = -1;
  int made = 0;
  bool operator()(std::string& buffer) {
    if (made == fail_at) throw std::runtime_error("inflate failed");
    if (made == chunks) return false;
    buffer = std::to_string(made++);
    return true;
  }
};

TEST(ChunkPipeTest, DeliversEveryChunkInOrderThroughFewBuffers) {
  for (int chunks : {0, 1, 3, 100}) {
    SCOPED_TRACE(chunks);
    NumberedChunks producer{chunks};
    std::string seen, expected;
    for (int i = 0; i < chunks; ++i) expected += std::to_string(i) + ",";
    OverlapChunks(2, 16, std::ref(producer),
                  [&](const char* data, size_t n) { seen.append(data, n) += ","; });
    EXPECT_EQ(seen, expected);
  }
}

TEST(ChunkPipeTest, AProducerFailureArrivesAfterTheChunksBeforeIt) {
  NumberedChunks producer{10, 4};
  std::string seen;
  EXPECT_THROW(OverlapChunks(3, 16, std::ref(producer),
                             [&](const char* data, size_t n) { seen.append(data, n); }),
               std::runtime_error);
  EXPECT_EQ(seen, "0123");
}

TEST(ChunkPipeTest, AConsumerFailureStopsTheProducer) {
  NumberedChunks producer{1000000};
  int calls = 0;
  EXPECT_THROW(OverlapChunks(2, 16, std::ref(producer),
                             [&](const char*, size_t) {
                               if (++calls == 3) throw std::logic_error("parse failed");
                             }),
               std::logic_error);
  EXPECT_EQ(calls, 3);
  EXPECT_LT(producer.made, 10);  // at most the buffers in flight after the failure
}

}  // namespace
}  // namespace platform::xlsx
