// RowPrescan: the plain rows of a large worksheet scanned on the thread that inflates it, for
// the parsing thread to take as its parse reaches them instead of scanning them itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/xlsx/package.h"
#include "platform/xlsx/sheet_data_scanner.h"

namespace platform::xlsx {

// Each chunk is searched for "<row" and every row of the plain shape found is scanned whole,
// as ScanRow reads it, with no knowledge of where the parse stands: a "<row" inside a comment
// or a text is scanned too. That is harmless, since a row is only ever taken at the very byte
// where the parse finds an element to read at the rows' depth, and a row accepted is read
// from its own bytes alone; a row cut by the chunk's end is left to the parsing thread.
//
// Memory: a chunk's rows and cells (about 40 bytes a cell) live until the next chunk is
// delivered; their vectors are reused, so after the first few chunks no more is allocated.
class RowPrescan : public ChunkPrepass {
 public:
  // Scans only while the parser is behind: else it would wait for this chunk while it is
  // scanned here, and scans faster itself.
  void Prepare(const char* data, size_t size, bool parser_behind) override;
  void Deliver(const char* data, size_t size) override;

  // Parsing thread: the row starting at `begin`, when the chunk being parsed holds one scanned
  // there that ends by `end`: its length, with its attributes and cells; 0 otherwise. Rows are
  // asked for in the order of the bytes.
  size_t Take(const char* begin, const char* end, ScannedRowHead* head,
              std::span<const ScannedCell>* cells);

 private:
  struct Row {
    const char* begin;
    uint32_t length;
    uint32_t first_cell;
    uint32_t cell_count;
    ScannedRowHead head;
  };
  struct Chunk {
    const char* begin = nullptr;
    const char* end = nullptr;
    std::vector<Row> rows;
    std::vector<ScannedCell> cells;
  };

  std::mutex mutex_;  // guards ready_ and spare_, shared by the two threads
  std::deque<std::unique_ptr<Chunk>> ready_;
  std::vector<std::unique_ptr<Chunk>> spare_;
  std::unique_ptr<Chunk> current_;  // the parsing thread's own: the chunk delivered last
  size_t next_row_ = 0;             // its first row the parse has not passed yet
};

}  // namespace platform::xlsx
