// RowPrescan: scanning on the inflating thread, taking on the parsing thread.
#include "platform/xlsx/row_prescan.h"

#include <cstring>
#include <functional>

namespace platform::xlsx {

void RowPrescan::Prepare(const char* data, size_t size, bool parser_behind) {
  std::unique_ptr<Chunk> chunk;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!spare_.empty()) {
      chunk = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (!chunk) chunk = std::make_unique<Chunk>();
  chunk->begin = data;
  chunk->end = data + size;
  chunk->rows.clear();
  chunk->cells.clear();
  const char* end = data + size;
  const char* p = data;
  while (parser_behind && end - p >= 4) {
    // Rows follow each other with at most some white space between: look there first.
    while (p < end && (*p == '\n' || *p == ' ' || *p == '\r' || *p == '\t')) ++p;
    if (end - p < 4 || std::memcmp(p, "<row", 4) != 0) {
      p = static_cast<const char*>(memmem(p, static_cast<size_t>(end - p), "<row", 4));
      if (p == nullptr) break;
    }
    ScannedRowHead head;
    size_t first_cell = chunk->cells.size();
    size_t length = ScanRow(p, end, &head, &chunk->cells);
    if (length == 0) {
      p += 4;
      continue;
    }
    chunk->rows.push_back({p, static_cast<uint32_t>(length), static_cast<uint32_t>(first_cell),
                           static_cast<uint32_t>(chunk->cells.size() - first_cell), head});
    p += length;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  ready_.push_back(std::move(chunk));
}

void RowPrescan::Deliver(const char* data, size_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (current_) spare_.push_back(std::move(current_));
  next_row_ = 0;
  if (ready_.empty()) return;  // every chunk is prepared before it is delivered, in order
  current_ = std::move(ready_.front());
  ready_.pop_front();
  if (current_->begin != data || current_->end != data + size) current_->rows.clear();
}

size_t RowPrescan::Take(const char* begin, const char* end, ScannedRowHead* head,
                        std::span<const ScannedCell>* cells) {
  // The parse also runs over copies of the bytes around a chunk's edges, which no scanned row
  // can start in.
  std::less<const char*> before;
  if (!current_ || before(begin, current_->begin) || !before(begin, current_->end)) return 0;
  const std::vector<Row>& rows = current_->rows;
  while (next_row_ < rows.size() && rows[next_row_].begin < begin) ++next_row_;
  if (next_row_ == rows.size()) return 0;
  const Row& row = rows[next_row_];
  if (row.begin != begin || row.length > static_cast<size_t>(end - begin)) return 0;
  ++next_row_;
  *head = row.head;
  *cells = std::span<const ScannedCell>(current_->cells.data() + row.first_cell, row.cell_count);
  return row.length;
}

}  // namespace platform::xlsx
