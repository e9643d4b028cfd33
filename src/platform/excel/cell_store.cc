// Row-wise cell storage; see cell_store.h for the layout.
#include "platform/excel/cell_store.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace platform::excel {
namespace {

char* AllocateText(std::string_view text) {
  // The block is a 4-byte length followed by the bytes, with no terminator: "abc" takes 7 bytes,
  // and empty text still takes 4.
  auto* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + text.size()));
  if (block == nullptr) throw std::bad_alloc();
  uint32_t size = static_cast<uint32_t>(text.size());
  std::memcpy(block, &size, sizeof size);
  if (!text.empty()) std::memcpy(block + sizeof size, text.data(), text.size());
  return block;
}

// The length is read with memcpy so the block needs no particular alignment.
std::string_view TextOf(const char* block) {
  uint32_t size;
  std::memcpy(&size, block, sizeof size);
  return {block + sizeof size, size};
}

}  // namespace

// Copies the payload bit for bit, then gives text cells their own block; the copy clears the
// borrowed flag because it owns what it just allocated.
Cell::Cell(const Cell& other)
    : payload_(other.payload_),
      style_(other.style_),
      column_(other.column_),
      kind_(other.kind_),
      flags_(other.flags_) {
  if (Kind() == VariantKind::Text) {
    payload_.text = AllocateText(TextOf(other.payload_.text));
    flags_ &= ~kBorrowedText;
  }
}

// Takes the payload as is and marks the source empty, so the source's destructor frees nothing and
// the text block has a single owner.
Cell::Cell(Cell&& other) noexcept
    : payload_(other.payload_),
      style_(other.style_),
      column_(other.column_),
      kind_(other.kind_),
      flags_(other.flags_) {
  other.kind_ = static_cast<uint8_t>(VariantKind::Empty);
}

// Copying first and then moving means a failed allocation throws before *this is touched.
Cell& Cell::operator=(const Cell& other) {
  if (this != &other) {
    Cell copy(other);
    *this = std::move(copy);
  }
  return *this;
}

// Frees this cell's own text before taking the other's payload; the union would otherwise lose the
// only pointer to it.
Cell& Cell::operator=(Cell&& other) noexcept {
  if (this != &other) {
    ReleaseText();
    payload_ = other.payload_;
    style_ = other.style_;
    column_ = other.column_;
    kind_ = other.kind_;
    flags_ = other.flags_;
    other.kind_ = static_cast<uint8_t>(VariantKind::Empty);
  }
  return *this;
}

void Cell::FreeText() { std::free(payload_.text); }

// Dates share the number slot and errors are kept as a 16-bit code; the final return covers kind
// bytes outside the enumeration.
Variant Cell::Value() const {
  switch (Kind()) {
    case VariantKind::Empty:
    case VariantKind::Null:
      return Variant();
    case VariantKind::Text:
      return Variant(TextOf(payload_.text));
    case VariantKind::Number:
      return Variant(payload_.number);
    case VariantKind::Boolean:
      return Variant(payload_.boolean);
    case VariantKind::Date:
      return Variant(DateSerial{payload_.number});
    case VariantKind::Error:
      return Variant(static_cast<CellError>(payload_.error));
  }
  return Variant();
}

std::string_view Cell::TextView() const {
  return Kind() == VariantKind::Text ? TextOf(payload_.text) : std::string_view();
}

void Cell::SetValue(const Variant& value) {
  switch (value.Kind()) {
    case VariantKind::Empty:
    case VariantKind::Null:
      ClearValue();
      break;
    case VariantKind::Text:
      SetText(value.AsText());
      break;
    case VariantKind::Number:
      SetNumber(value.AsNumber());
      break;
    case VariantKind::Boolean:
      SetBoolean(value.AsBoolean());
      break;
    case VariantKind::Date:
      SetDate(value.AsDate().serial);
      break;
    case VariantKind::Error:
      // Released before writing the error code, because the code shares the union with the text
      // pointer.
      ReleaseText();
      payload_.error = static_cast<uint16_t>(value.AsError());
      kind_ = static_cast<uint8_t>(VariantKind::Error);
      break;
  }
}

void Cell::SetText(std::string_view text) {
  // Allocating before releasing keeps the old value if allocation throws, and lets `text` point
  // into this cell's own block, as with SetText(TextView()), since it is copied before the block
  // is freed.
  char* block = AllocateText(text);
  ReleaseText();
  payload_.text = block;
  kind_ = static_cast<uint8_t>(VariantKind::Text);
}

void Cell::SetBorrowedText(const char* record) {
  // ReleaseText clears the borrowed flag, so it is set again below for the new record.
  ReleaseText();
  payload_.text = const_cast<char*>(record);  // never written through: the flag marks it
  kind_ = static_cast<uint8_t>(VariantKind::Text);
  flags_ |= kBorrowedText;
}

void Cell::SetNumber(double number) {
  ReleaseText();
  payload_.number = number;
  kind_ = static_cast<uint8_t>(VariantKind::Number);
}

void Cell::SetDate(double serial) {
  ReleaseText();
  payload_.number = serial;
  kind_ = static_cast<uint8_t>(VariantKind::Date);
}

void Cell::SetBoolean(bool value) {
  ReleaseText();
  payload_.boolean = value;
  kind_ = static_cast<uint8_t>(VariantKind::Boolean);
}

// Only the value goes: the style and the extra flag stay.
void Cell::ClearValue() { ReleaseText(); }

// Rows are 1-based; row 0, negative rows and rows past the last stored one give nullptr.
CellStore::Row* CellStore::RowAt(int row) {
  return row >= 1 && row <= static_cast<int>(rows_.size()) ? &rows_[row - 1] : nullptr;
}

const CellStore::Row* CellStore::RowAt(int row) const {
  return row >= 1 && row <= static_cast<int>(rows_.size()) ? &rows_[row - 1] : nullptr;
}

const Cell* CellStore::Find(int row, int column) const {
  const Row* r = RowAt(row);
  if (r == nullptr || r->empty()) return nullptr;
  // Checks the rightmost cell first, so reading a row left to right while it is being filled costs
  // no search.
  if (r->back().Column() == column) return &r->back();
  // Cells in a row are sorted by column, so lower_bound finds the first cell at or after `column`
  // in logarithmic time.
  auto it = std::lower_bound(r->begin(), r->end(), column,
                             [](const Cell& c, int col) { return c.Column() < col; });
  return it != r->end() && it->Column() == column ? &*it : nullptr;
}

Cell* CellStore::Find(int row, int column) {
  changed_ = true;
  // Shares the search with the const version; the store's cells are not const, so casting the
  // result back is allowed.
  return const_cast<Cell*>(static_cast<const CellStore*>(this)->Find(row, column));
}

Cell& CellStore::Upsert(int row, int column) {
  changed_ = true;
  // Expects row of at least 1; rows below it are created empty.
  if (row > static_cast<int>(rows_.size())) rows_.resize(row);
  Row& r = rows_[row - 1];
  // Appending on the right keeps the order without a search; this is the case of rows filled left
  // to right.
  if (r.empty() || r.back().Column() < column) return r.emplace_back(column);
  auto it = std::lower_bound(r.begin(), r.end(), column,
                             [](const Cell& c, int col) { return c.Column() < col; });
  if (it != r.end() && it->Column() == column) return *it;
  // Inserting at the lower_bound position keeps the row sorted. An insert may move the other cells
  // of the row, so references to them taken earlier must not be used afterwards.
  return *r.emplace(it, column);
}

void CellStore::ReserveRow(int row, int columns) {
  changed_ = true;
  if (row > static_cast<int>(rows_.size())) rows_.resize(row);
  Row& r = rows_[row - 1];
  // Adds room for `columns` more cells on top of those the row already holds.
  r.reserve(r.size() + columns);
}

void CellStore::ReserveRows(int rows) {
  changed_ = true;
  // Capped at kMaxRows; zero or negative counts reserve nothing.
  if (rows > 0) rows_.reserve(static_cast<size_t>(std::min(rows, kMaxRows)));
}

void CellStore::KeepAlive(std::shared_ptr<const void> block) {
  // A linear scan by pointer equality, since shared_ptr compares the blocks it points to; a second
  // call with the same block keeps a single reference.
  for (const auto& kept : kept_) {
    if (kept == block) return;
  }
  kept_.push_back(std::move(block));
}

const CellExtra* CellStore::Extra(int row, int column) const {
  const Cell* cell = Find(row, column);
  // The cell's flag is checked first, so the many cells without extras cost no hash lookup.
  if (cell == nullptr || !cell->HasExtra()) return nullptr;
  auto it = extras_.find(Key(row, column));
  return it == extras_.end() ? nullptr : &it->second;
}

CellExtra& CellStore::MutableExtra(int row, int column) {
  changed_ = true;
  // Creates the cell if needed and flags it; operator[] creates an empty CellExtra when there was
  // none.
  Upsert(row, column).SetHasExtra(true);
  return extras_[Key(row, column)];
}

void CellStore::DropExtra(int row, int column) {
  changed_ = true;
  Cell* cell = Find(row, column);
  if (cell == nullptr || !cell->HasExtra()) return;
  cell->SetHasExtra(false);
  extras_.erase(Key(row, column));
}

void CellStore::ForEachIn(const Area& area, const std::function<void(int, Cell&)>& fn) {
  changed_ = true;
  // The same walk as the const one; the cells it hands out belong to this mutable store.
  static_cast<const CellStore*>(this)->ForEachIn(
      area, [&fn](int row, const Cell& cell) { fn(row, const_cast<Cell&>(cell)); });
}

void CellStore::ForEachIn(const Area& area, const std::function<void(int, const Cell&)>& fn) const {
  int last = std::min(area.last_row, static_cast<int>(rows_.size()));
  for (int row = area.first_row; row <= last; ++row) {
    // Expects area.first_row of at least 1; the last row is clipped to the rows stored, so areas
    // reaching past the sheet's end are fine.
    const Row& r = rows_[row - 1];
    auto it = std::lower_bound(r.begin(), r.end(), area.first_column,
                               [](const Cell& c, int col) { return c.Column() < col; });
    // Stops at the first cell past the area's last column, since cells are sorted.
    for (; it != r.end() && it->Column() <= area.last_column; ++it) fn(row, *it);
  }
}

void CellStore::ClearArea(const Area& area, bool contents, bool formats) {
  changed_ = true;
  int last = std::min(area.last_row, static_cast<int>(rows_.size()));
  for (int row = area.first_row; row <= last; ++row) {
    Row& r = rows_[row - 1];
    // first..end is the run of cells inside the area's columns; only those are cleared and
    // compacted.
    auto first = std::lower_bound(r.begin(), r.end(), area.first_column,
                                  [](const Cell& c, int col) { return c.Column() < col; });
    auto end = first;
    for (; end != r.end() && end->Column() <= area.last_column; ++end) {
      if (contents) {
        if (end->HasExtra()) {
          extras_.erase(Key(row, end->Column()));
          end->SetHasExtra(false);
        }
        end->ClearValue();
      }
      // Style 0 is the default style, the same value a new cell has.
      if (formats) end->SetStyle(0);
    }
    // Drop cells left with neither value nor style.
    auto keep_end = std::remove_if(
        first, end, [](const Cell& c) { return !c.HasValue() && c.Style() == 0 && !c.HasExtra(); });
    // remove_if moves the cells to keep to the front of the run, and erase drops the rest; a
    // styled cell whose value alone was cleared stays.
    r.erase(keep_end, end);
  }
  while (!rows_.empty() && rows_.back().empty()) rows_.pop_back();
}

void CellStore::DeleteRows(int first, int count) {
  changed_ = true;
  // A start past the last stored row, or a non-positive count, changes nothing.
  if (first > static_cast<int>(rows_.size()) || count <= 0) return;
  // The deleted range is clipped to the stored rows; beyond them there are no cells and so no
  // extras.
  int last = std::min(first + count - 1, static_cast<int>(rows_.size()));
  // Extras are keyed by position: rebuild the keys of the rows that move.
  std::unordered_map<uint64_t, CellExtra> moved;
  for (auto it = extras_.begin(); it != extras_.end();) {
    // Undoes Key: row in the bits above 16, column in the low 16 bits, which hold any column a
    // Cell can store.
    int row = static_cast<int>(it->first >> 16);
    int column = static_cast<int>(it->first & 0xFFFF);
    if (row < first) {
      ++it;
      continue;
    }
    // Rows below the deleted ones move up by count: with first 3 and count 2, an extra at row 6
    // moves to row 4. Extras inside the deleted rows are dropped.
    if (row > last) moved.emplace(Key(row - count, column), std::move(it->second));
    it = extras_.erase(it);
  }
  // Moved rows now start at `first` or below it, past every row kept in place, so no key in
  // `moved` is already in extras_.
  extras_.merge(moved);
  // Removes rows first to last, which are rows_ indices first - 1 to last - 1.
  rows_.erase(rows_.begin() + (first - 1), rows_.begin() + last);
  while (!rows_.empty() && rows_.back().empty()) rows_.pop_back();
}

bool CellStore::RowHasValue(int row, int first_column, int last_column) const {
  const Row* r = RowAt(row);
  if (r == nullptr) return false;
  auto it = std::lower_bound(r->begin(), r->end(), first_column,
                             [](const Cell& c, int col) { return c.Column() < col; });
  for (; it != r->end() && it->Column() <= last_column; ++it) {
    // A formula cell without a cached value still counts, through its non-empty formula in the
    // extras.
    if (it->HasValue()) return true;
    if (it->HasExtra()) {
      auto extra = extras_.find(Key(row, it->Column()));
      if (extra != extras_.end() && !extra->second.formula.empty()) return true;
    }
  }
  return false;
}

std::optional<Area> CellStore::Bounds() const {
  std::optional<Area> bounds;
  for (int row = 1; row <= static_cast<int>(rows_.size()); ++row) {
    const Row& r = rows_[row - 1];
    if (r.empty()) continue;
    if (!bounds) {
      // Rows are scanned top down, so the first non-empty row fixes first_row and each later one
      // only extends last_row and the columns; front and back are a row's smallest and largest
      // columns because rows are sorted.
      bounds = Area{row, r.front().Column(), row, r.back().Column()};
    } else {
      bounds->last_row = row;
      bounds->first_column = std::min(bounds->first_column, r.front().Column());
      bounds->last_column = std::max(bounds->last_column, r.back().Column());
    }
  }
  return bounds;
}

size_t CellStore::CellCount() const {
  size_t n = 0;
  // Counts every stored cell, styled empty cells included.
  for (const Row& r : rows_) n += r.size();
  return n;
}

}  // namespace platform::excel
