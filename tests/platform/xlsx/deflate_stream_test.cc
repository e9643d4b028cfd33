// The deflate stream: whatever the sizes and the pieces its input comes in, the part it makes
// reads back byte for byte from a zip entry (whose CRC the reader checks); a block failing
// anywhere in the stream fails the whole, without hanging its workers.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <string>

#include "platform/xlsx/package.h"
#include "platform/xlsx/package_writer.h"
#include "platform/xlsx/parallel_deflate.h"

namespace platform::xlsx {
namespace {

// Row-like markup whose repeats reach back across block boundaries, with a stretch of bytes
// that hardly compress, so that blocks differ in how much they shrink.
std::string Markup(size_t size) {
  std::string out;
  out.reserve(size + 64);
  uint32_t noise = 12345;
  for (int row = 1; out.size() < size; ++row) {
    out += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) +
           "\" t=\"s\"><v>" + std::to_string(row % 977) + "</v></c>";
    if (row % 5000 == 0) {
      for (int i = 0; i < 3000; ++i) {
        noise = noise * 1103515245 + 12345;
        out += static_cast<char>('!' + (noise >> 16) % 90);
      }
    }
    out += "</row>";
  }
  out.resize(size);
  return out;
}

std::string ReadBack(DeflatedPart part) {
  PackageWriter writer(1);
  writer.AddDeflated("part.xml", std::move(part));
  Package package(std::make_shared<const std::string>(writer.Finish()));
  return package.Read("part.xml");
}

TEST(DeflateStream, ReadsBackWhateverTheSizesAndPieces) {
  struct Case {
    size_t size;
    size_t piece;  // bytes appended between flushes
  };
  const Case cases[] = {
      {0, 100},
      {1000, 7},
      {kParallelDeflateBytes - 1, 4093},                              // stays whole
      {kParallelDeflateBytes, 4096},                                  // starts exactly there
      {kParallelDeflateBytes + 3 * kDeflateBlockBytes + 12345, 777},  // a tail after blocks
      {kParallelDeflateBytes + 5 * kDeflateBlockBytes, 3 * kDeflateBlockBytes},  // huge pieces
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " in pieces of " + std::to_string(c.piece));
    const std::string input = Markup(c.size);
    DeflateStream stream(1);
    for (size_t at = 0; at < input.size(); at += c.piece) {
      stream.Buffer().append(input, at, c.piece);
      stream.Flush();
    }
    EXPECT_EQ(stream.Deflating(), c.size >= kParallelDeflateBytes);
    DeflatedPart part = stream.Finish();
    EXPECT_EQ(part.size, input.size());
    if (c.size > kParallelDeflateBytes) {
      EXPECT_LT(part.data.size(), input.size() / 2);
    }
    EXPECT_TRUE(ReadBack(std::move(part)) == input);
  }
  const std::string whole = Markup(kParallelDeflateBytes + kDeflateBlockBytes / 2);
  EXPECT_TRUE(ReadBack(DeflateInParallel(whole, 6)) == whole);
}

TEST(DeflateStream, AFailingBlockFailsTheStream) {
  const std::string input = Markup(kParallelDeflateBytes + 6 * kDeflateBlockBytes + 100);
  std::atomic<size_t> blocks = 0;
  DeflateFaults faults;
  faults.fail_block = [&](size_t) {  // called once a block
    ++blocks;
    return false;
  };
  auto run = [&] {
    DeflateStream stream(1, &faults);
    for (size_t at = 0; at < input.size(); at += 1000) {
      stream.Buffer().append(input, at, 1000);
      stream.Flush();
    }
    stream.Finish();
  };
  run();  // counts the blocks: none fails
  ASSERT_GT(blocks, 8u);
  for (size_t failing : {size_t{0}, size_t{3}, blocks.load() - 1}) {  // first, middle, last
    SCOPED_TRACE(failing);
    faults.fail_block = [failing](size_t block) { return block == failing; };
    EXPECT_THROW(run(), std::bad_alloc);
  }
  // Dropped midway (the producer failed): the workers stop, nothing hangs.
  DeflateStream stream(1);
  stream.Buffer() = input;
  stream.Flush();
  EXPECT_TRUE(stream.Deflating());
}

}  // namespace
}  // namespace platform::xlsx
