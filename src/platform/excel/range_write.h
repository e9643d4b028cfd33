// CellWriter: writes values into a sheet's cells the way every model operation must: the
// program's write drops what the file layer kept about the cell, a formula is stored as
// such, and the apostrophe mark follows the value.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "platform/excel/range.h"
#include "platform/excel/worksheet.h"

namespace platform::excel {

class CellWriter {
 public:
  explicit CellWriter(Worksheet& sheet);
  // Writes a typed input (formula, apostrophe text or value).
  void Write(int row, int column, const TypedInput& input);
  // Writes a value as it is; Empty and Null clear the cell's value.
  void WriteRaw(int row, int column, const Variant& value);

 private:
  void SetQuotePrefix(Cell& cell, bool on);
  Worksheet& sheet_;
  CellStore& store_;
  // Style index -> the same style with the apostrophe mark switched, per direction.
  std::unordered_map<uint32_t, uint32_t> with_prefix_, without_prefix_;
};

}  // namespace platform::excel
