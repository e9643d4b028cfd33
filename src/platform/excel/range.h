// Range: a rectangle of cells on one worksheet, with the host's operations on it. A Range is
// a small handle; it stays valid as long as its worksheet exists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/excel/reference.h"
#include "platform/excel/row_source.h"
#include "platform/excel/style.h"
#include "platform/excel/variant.h"

namespace platform::excel {

class Worksheet;
class Range;

// The host's PasteSpecial kinds used here.
enum class PasteType : int { All = -4104, Values = -4163 };
enum class SortOrder : int { Ascending = 1, Descending = 2 };

// Range.Validation: the list validation of the range's cells.
class Validation {
 public:
  explicit Validation(const Range& range);
  // Removes every validation from the range's cells.
  void Delete();
  // Adds a validation. Only type 3 (a list) is supported: Formula1 is "=" followed by a
  // workbook name or a reference, or entries joined by ";" (at most 255 characters). Throws
  // HostError for another type, an unknown name, a formula that is neither, or cells that
  // already have a validation.
  void Add(int type, std::string_view formula1);
  // The list formula on the range's top-left cell; empty when it has none.
  std::string Formula1() const;

 private:
  Worksheet* sheet_;
  Area area_;
};

class Range {
 public:
  Range(Worksheet& sheet, const Area& area);

  Worksheet& GetWorksheet() const { return *sheet_; }
  const Area& GetArea() const { return area_; }
  int Row() const { return area_.first_row; }
  int Column() const { return area_.first_column; }
  int RowsCount() const { return area_.Rows(); }
  int ColumnsCount() const { return area_.Columns(); }
  // Cell (row, column) counted from this range's top-left cell (1-based; may lie outside).
  Range Cells(int row, int column) const;
  Range Offset(int rows, int columns) const;
  Range Resize(int rows, int columns) const;
  Range EntireRow() const;
  Range EntireColumn() const;
  // "$A$1" or "$A$1:$C$3".
  std::string Address() const { return AbsoluteAddress(area_); }
  bool operator==(const Range& other) const {
    return sheet_ == other.sheet_ && area_ == other.area_;
  }

  // The top-left cell's value (a formula cell gives its last computed value).
  Variant Value() const;
  // Every cell's value, row by row.
  std::vector<std::vector<Variant>> Values() const;
  // Writes the value into every cell as the host does for Value: a text is read as if
  // typed (see ReadTypedInput) and a text starting with "=" becomes a formula. Raises
  // SheetChange once for the range.
  void SetValue(const Variant& value);
  // Writes a block from the top-left cell, values as they are (texts stay texts).
  void SetValues(const std::vector<std::vector<Variant>>& values);
  // The top-left cell's formula with its "=", or its value's text when it has none.
  std::string Formula() const;
  // The top-left cell's displayed text.
  std::string Text() const;
  // True when every cell lies in a merged area.
  bool MergeCells() const;
  void Merge();
  Range MergeArea() const;
  // The block around the top-left cell bounded by empty rows and columns.
  Range CurrentRegion() const;

  void Clear();          // values, formulas and formats
  void ClearContents();  // values and formulas; formats stay
  void ClearFormats();
  // Copies values, formulas and formats to the block starting at the destination's top-left.
  void Copy(const Range& destination) const;
  // Copies to the application's clipboard for a later PasteSpecial.
  void Copy() const;
  // Pastes the clipboard at this range's top-left cell: values only, or everything.
  void PasteSpecial(PasteType type = PasteType::All);
  // Writes the source's rows from the top-left cell on, one row per record and one column
  // per field, values as they are (Null becomes an empty cell). Stops after max_rows rows
  // when given (>= 0). Returns the number of rows written; the source is left at its end.
  int CopyFromRecordset(RowSource& source, int max_rows = -1);
  // Sorts the range's rows by one column (an absolute column number inside the range),
  // stably, without a header: numbers and dates, then texts (without regard to case), then
  // booleans, then errors; empty cells always last.
  void Sort(int key_column, SortOrder order = SortOrder::Ascending);
  // Deletes the range's rows; the range must be whole rows. Throws HostError otherwise.
  void Delete();

  // Borders(index).LineStyle.
  void SetBorderLineStyle(BorderIndex index, LineStyle style);
  LineStyle BorderLineStyle(BorderIndex index) const;
  void BorderAround(LineStyle style, BorderWeight weight);
  // Applies one of the host's 18 table autoformats. Throws HostError for another number.
  void AutoFormat(int format);
  // Turns the sheet's autofilter on over the current region of a single cell (or over the
  // range itself) and defines the hidden name "_FilterDatabase" on the sheet.
  void AutoFilter();
  // Makes this the selection of its sheet (which must be the active one) and raises
  // SheetSelectionChange.
  void Select();
  Validation GetValidation() const { return Validation(*this); }

 private:
  Worksheet* sheet_;
  Area area_;
};

// How the host reads a text assigned to a cell's Value or typed by the user: "=..." is a
// formula, a leading apostrophe keeps the rest as text, numbers, dates (dd.mm.yyyy) and
// TRUE/FALSE become values; anything else stays text.
struct TypedInput {
  Variant value;
  std::string formula;  // without "="; set for formulas
  bool quote_prefix = false;
};
TypedInput ReadTypedInput(std::string_view text);

}  // namespace platform::excel
