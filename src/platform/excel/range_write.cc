// CellWriter: the one place where the model writes a value into a cell.
#include "platform/excel/range_write.h"

#include "platform/excel/workbook.h"

namespace platform::excel {

CellWriter::CellWriter(Worksheet& sheet) : sheet_(sheet), store_(sheet.Store()) {}

void CellWriter::SetQuotePrefix(Cell& cell, bool on) {
  StyleTable& styles = sheet_.Parent().Styles();
  // When the mark already matches, the style stays and nothing is interned.
  if (styles.Get(cell.Style()).quote_prefix == on) return;
  // There is one cache per direction because the same style index maps to different styles when
  // the mark is switched on and when it is switched off.
  auto& cache = on ? with_prefix_ : without_prefix_;
  auto it = cache.find(cell.Style());
  if (it == cache.end()) {
    CellStyle style = styles.Get(cell.Style());
    style.quote_prefix = on;
    it = cache.emplace(cell.Style(), styles.Intern(style)).first;
  }
  cell.SetStyle(it->second);
}

void CellWriter::Write(int row, int column, const TypedInput& input) {
  if (input.formula.empty()) {
    WriteRaw(row, column, input.value);
    if (input.quote_prefix) SetQuotePrefix(store_.Upsert(row, column), true);
    return;
  }
  Cell& cell = store_.Upsert(row, column);
  cell.ClearValue();  // not evaluated: the value stays empty until a host computes it
  SetQuotePrefix(cell, false);
  CellExtra& extra = store_.MutableExtra(row, column);
  extra.formula = input.formula;
  // file_data is cleared so that nothing kept from the loaded file outlives the new formula.
  extra.file_data.clear();
}

void CellWriter::WriteRaw(int row, int column, const Variant& value) {
  Cell* cell = store_.Find(row, column);
  if (value.IsEmpty() || value.IsNull()) {
    if (cell != nullptr) {
      // Style 0 is the default style, whose mark is off, so there is nothing to switch off.
      if (cell->Style() != 0) SetQuotePrefix(*cell, false);
      store_.ClearArea(Area{row, column, row, column}, true, false);
    }
    return;
  }
  if (cell == nullptr) {
    cell = &store_.Upsert(row, column);
  } else if (cell->HasExtra()) {
    // Writing a value over a cell drops its extra data, formula included.
    store_.DropExtra(row, column);
  }
  cell->SetValue(value);
  if (cell->Style() != 0) SetQuotePrefix(*cell, false);
}

}  // namespace platform::excel
