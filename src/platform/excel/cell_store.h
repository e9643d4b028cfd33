// CellStore: a sheet's cells, stored row by row as sorted arrays of compact 16-byte cells,
// so that large blocks cost no node per cell and rows are scanned in order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/excel/reference.h"
#include "platform/excel/variant.h"

namespace platform::excel {

// One stored cell: its column, value and style index. Text is held in a private heap
// block owned by the cell, or borrowed from a block its store keeps alive (texts shared by
// many cells of a loaded file, which then cost no allocation per cell).
class Cell {
 public:
  enum Flags : uint8_t { kHasExtra = 1, kBorrowedText = 2 };

  explicit Cell(int column = 1) : column_(static_cast<uint16_t>(column)) {}
  Cell(const Cell& other);
  Cell(Cell&& other) noexcept;
  Cell& operator=(const Cell& other);
  Cell& operator=(Cell&& other) noexcept;
  ~Cell() { ReleaseText(); }

  int Column() const { return column_; }
  void SetColumn(int column) { column_ = static_cast<uint16_t>(column); }
  VariantKind Kind() const { return static_cast<VariantKind>(kind_); }
  bool HasValue() const { return Kind() != VariantKind::Empty; }
  Variant Value() const;
  // The cell's text without copying, for text cells; empty otherwise.
  std::string_view TextView() const;
  double Number() const { return payload_.number; }
  void SetValue(const Variant& value);
  void SetText(std::string_view text);
  // Makes `record` ([uint32 length][bytes], the layout of the cell's own text block) the
  // cell's text without copying it: the caller keeps the record alive as long as the cell's
  // store (CellStore::KeepAlive). A copy of the cell owns its text.
  void SetBorrowedText(const char* record);
  void SetNumber(double number);
  void SetDate(double serial);
  void SetBoolean(bool value);
  void ClearValue();

  uint32_t Style() const { return style_; }
  void SetStyle(uint32_t style) { style_ = style; }
  bool HasExtra() const { return flags_ & kHasExtra; }
  void SetHasExtra(bool on) { flags_ = on ? (flags_ | kHasExtra) : (flags_ & ~kHasExtra); }

 private:
  void ReleaseText() {
    if (Kind() == VariantKind::Text && !(flags_ & kBorrowedText)) FreeText();
    flags_ &= ~kBorrowedText;
    kind_ = static_cast<uint8_t>(VariantKind::Empty);
  }
  void FreeText();
  union Payload {
    double number;
    bool boolean;
    uint16_t error;
    char* text;  // [uint32 length][bytes], allocated with malloc unless borrowed
  } payload_{0.0};
  uint32_t style_ = 0;
  uint16_t column_;
  uint8_t kind_ = 0;
  uint8_t flags_ = 0;
};
static_assert(sizeof(Cell) == 16, "cells must stay compact");

// What a cell carries beside its value, kept out of line since few cells have it.
struct CellExtra {
  std::string formula;    // without the leading "="; empty when the cell has none
  std::string file_data;  // opaque data the file layer attached to a cell it loaded; dropped
                          // as soon as the program writes the cell
};

class CellStore {
 public:
  // The cell at (row, column), or nullptr when none is stored.
  const Cell* Find(int row, int column) const;
  Cell* Find(int row, int column);
  // The cell at (row, column), created empty when missing. Appending at the right end of a
  // row is amortised O(1).
  Cell& Upsert(int row, int column);
  // Reserves room for `columns` cells in a row about to be filled left to right.
  void ReserveRow(int row, int columns);
  // Reserves room for rows 1 to `rows`, for a sheet about to be filled top to bottom.
  void ReserveRows(int rows);

  // Keeps `block` alive as long as the store, for cells borrowing their text from it
  // (Cell::SetBorrowedText). Holding a block the store already keeps costs nothing.
  void KeepAlive(std::shared_ptr<const void> block);

  // The out-of-line data of a cell, or nullptr.
  const CellExtra* Extra(int row, int column) const;
  CellExtra& MutableExtra(int row, int column);  // marks the cell as having extra data
  void DropExtra(int row, int column);

  // Calls fn(row, cell) for every stored cell inside the area, row by row, left to right.
  void ForEachIn(const Area& area, const std::function<void(int, Cell&)>& fn);
  void ForEachIn(const Area& area, const std::function<void(int, const Cell&)>& fn) const;
  // The stored cells of row `row`, sorted by column (none past the last row): a plain walk
  // for readers of many cells, whom a call per cell would slow down.
  std::span<const Cell> RowCells(int row) const {
    if (row < 1 || row > static_cast<int>(rows_.size())) return {};
    return rows_[static_cast<size_t>(row - 1)];
  }
  // Removes the values (and extras) and/or the styles of every cell inside the area;
  // cells left with neither are dropped.
  void ClearArea(const Area& area, bool contents, bool formats);
  // Deletes rows first..first+count-1, moving the rows below up.
  void DeleteRows(int first, int count);

  // True when a cell in row `row` between the two columns holds a value or a formula.
  bool RowHasValue(int row, int first_column, int last_column) const;
  // The smallest area holding every stored cell (values or styles); nothing when empty.
  std::optional<Area> Bounds() const;
  int LastRow() const { return static_cast<int>(rows_.size()); }
  size_t CellCount() const;

  // True once any non-const member ran since the last MarkUnchanged: every way of writing a
  // cell passes through one, so a store that says false holds what was last loaded (a
  // non-const Find that only read counts too: wrongly "changed" costs a save some time,
  // wrongly "unchanged" would lose data).
  bool Changed() const { return changed_ || changed_before_save_; }
  // The same since the last MarkUnchanged or MarkSaved: false when the store holds what the
  // file was last loaded from or saved as.
  bool ChangedSinceSaved() const { return changed_; }
  void MarkUnchanged() { changed_ = changed_before_save_ = false; }
  // The file layer saved the store: Changed still answers as of the load.
  void MarkSaved() {
    changed_before_save_ = changed_before_save_ || changed_;
    changed_ = false;
  }

 private:
  using Row = std::vector<Cell>;
  static uint64_t Key(int row, int column) {
    return (static_cast<uint64_t>(row) << 16) | static_cast<uint64_t>(column);
  }
  Row* RowAt(int row);
  const Row* RowAt(int row) const;

  std::vector<Row> rows_;  // rows_[r - 1] holds row r, cells sorted by column
  std::unordered_map<uint64_t, CellExtra> extras_;
  std::vector<std::shared_ptr<const void>> kept_;  // blocks cells borrow text from
  bool changed_ = false;                           // since the last load or save
  bool changed_before_save_ = false;               // since the load, up to the last save
};

}  // namespace platform::excel
