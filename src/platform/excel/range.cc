// Range: addressing, values, text, merging, the current region, clearing, selection and
// row deletion. Copying lives in range_copy.cc, formatting in range_format.cc.
#include "platform/excel/range.h"

#include <algorithm>
#include <utility>

#include "platform/excel/application.h"
#include "platform/excel/conversions.h"
#include "platform/excel/host_error.h"
#include "platform/excel/range_write.h"
#include "platform/excel/workbook.h"
#include "platform/excel/worksheet.h"

namespace platform::excel {
namespace {

// Guards the operations that materialise every cell of a range.
constexpr long long kMaxMaterialisedCells = 64LL * 1024 * 1024;

void CheckMaterialisable(const Area& area) {
  // Multiplies in long long so a whole sheet, 1048576 × 16384 cells, is compared without int
  // overflow. That exceeds the 67108864-cell limit and is refused.
  if (static_cast<long long>(area.Rows()) * area.Columns() > kMaxMaterialisedCells) {
    throw HostError(
        HostErrorCode::ApplicationDefined,
        "The range " + AbsoluteAddress(area) + " has too many cells for this operation");
  }
}

}  // namespace

// Every handle is built here, so Cells, Offset, Resize and the others throw this error when their
// result leaves the sheet. For example, Offset(-1, 0) on A1 gives row 0.
Range::Range(Worksheet& sheet, const Area& area) : sheet_(&sheet), area_(area) {
  if (!IsValidArea(area)) {
    throw HostError(HostErrorCode::ApplicationDefined,
                    "The range R" + std::to_string(area.first_row) + "C" +
                        std::to_string(area.first_column) + ":R" + std::to_string(area.last_row) +
                        "C" + std::to_string(area.last_column) +
                        " lies outside the sheet (rows 1 to 1048576, columns A to XFD)");
  }
}

Range Range::Cells(int row, int column) const {
  // Counted from the range's own corner: Cells(2, 3) on B2:D4 is D3.
  int r = area_.first_row + row - 1, c = area_.first_column + column - 1;
  return Range(*sheet_, Area{r, c, r, c});
}

Range Range::Offset(int rows, int columns) const {
  return Range(*sheet_, Area{area_.first_row + rows, area_.first_column + columns,
                             area_.last_row + rows, area_.last_column + columns});
}

Range Range::Resize(int rows, int columns) const {
  return Range(*sheet_, Area{area_.first_row, area_.first_column, area_.first_row + rows - 1,
                             area_.first_column + columns - 1});
}

Range Range::EntireRow() const {
  return Range(*sheet_, Area{area_.first_row, 1, area_.last_row, kMaxColumns});
}

Range Range::EntireColumn() const {
  return Range(*sheet_, Area{1, area_.first_column, kMaxRows, area_.last_column});
}

Variant Range::Value() const {
  // Reads the top-left cell only. A cell with no stored entry reads as an empty Variant.
  const Cell* cell = std::as_const(sheet_->Store()).Find(area_.first_row, area_.first_column);
  return cell == nullptr ? Variant() : cell->Value();
}

std::vector<std::vector<Variant>> Range::Values() const {
  CheckMaterialisable(area_);
  // Positions the store does not report keep the default empty Variant. Rows and columns are
  // shifted so the range's first cell lands at out[0][0].
  std::vector<std::vector<Variant>> out(area_.Rows(), std::vector<Variant>(area_.Columns()));
  sheet_->Store().ForEachIn(area_, [&](int row, const Cell& cell) {
    out[row - area_.first_row][cell.Column() - area_.first_column] = cell.Value();
  });
  return out;
}

void Range::SetValue(const Variant& value) {
  CheckMaterialisable(area_);
  TypedInput input;
  if (value.IsText()) {
    // The text is read once (formula, number, date or text), and the same input goes into every
    // cell.
    input = ReadTypedInput(value.AsText());
  } else {
    input.value = value;
  }
  CellWriter writer(*sheet_);
  for (int r = area_.first_row; r <= area_.last_row; ++r) {
    for (int c = area_.first_column; c <= area_.last_column; ++c) writer.Write(r, c, input);
  }
  sheet_->App().RaiseSheetChange(*sheet_, *this);
}

void Range::SetValues(const std::vector<std::vector<Variant>>& values) {
  CellWriter writer(*sheet_);
  // Rows may differ in length, and the SheetChange area is as wide as the longest row. No
  // cell-count check applies here, and an empty block raises no event.
  int rows = static_cast<int>(values.size()), columns = 0;
  for (int i = 0; i < rows; ++i) {
    const auto& row = values[i];
    columns = std::max(columns, static_cast<int>(row.size()));
    for (size_t j = 0; j < row.size(); ++j) {
      writer.WriteRaw(area_.first_row + i, area_.first_column + static_cast<int>(j), row[j]);
    }
  }
  if (rows > 0 && columns > 0) {
    sheet_->App().RaiseSheetChange(*sheet_, Resize(rows, columns));
  }
}

std::string Range::Formula() const {
  const CellExtra* extra = sheet_->Store().Extra(area_.first_row, area_.first_column);
  // The store keeps formulas without "=", which is added back here.
  if (extra != nullptr && !extra->formula.empty()) return "=" + extra->formula;
  return ToText(Value());
}

std::string Range::Text() const { return ToText(Value()); }

bool Range::MergeCells() const {
  for (const Area& merged : sheet_->MergedAreas()) {
    if (IntersectAreas(merged, area_) == area_) return true;
  }
  // A range made of several whole merged blocks counts as merged too.
  long long covered = 0;
  // Otherwise, every merged area that touches the range must lie wholly inside it, and their cells
  // must add up to the range's. With A1:B1 and A2:B2 merged, A1:B2 counts as merged. With only
  // A1:B1 merged, A1:D1 covers 2 of its 4 cells and does not.
  for (const Area& merged : sheet_->MergedAreas()) {
    if (auto common = IntersectAreas(merged, area_)) {
      if (*common != merged) return false;
      covered += static_cast<long long>(merged.Rows()) * merged.Columns();
    }
  }
  return covered == static_cast<long long>(area_.Rows()) * area_.Columns();
}

void Range::Merge() {
  if (area_.Rows() == 1 && area_.Columns() == 1) return;
  // Merged areas inside the range are removed first, so the new area replaces them.
  sheet_->RemoveMergedAreasIn(area_);
  sheet_->AddMergedArea(area_);
  // The host keeps only the top-left value of a merged block.
  Area rest = area_;
  CellStore& store = sheet_->Store();
  for (int r = rest.first_row; r <= rest.last_row; ++r) {
    // The top row is cleared from its second column, other rows whole: A1:C2 clears B1:C1 and
    // A2:C2. The check skips the top row of a one-column range. The flags match ClearContents, so
    // formats stay. No SheetChange is raised.
    int first = r == rest.first_row ? rest.first_column + 1 : rest.first_column;
    if (first <= rest.last_column)
      store.ClearArea(Area{r, first, r, rest.last_column}, true, false);
  }
}

Range Range::MergeArea() const {
  // When the top-left cell lies in a merged block, the result is the whole block; otherwise it is
  // that cell alone.
  if (auto merged = sheet_->MergedAreaAt(area_.first_row, area_.first_column)) {
    return Range(*sheet_, *merged);
  }
  return Cells(1, 1);
}

Range Range::CurrentRegion() const {
  const CellStore& store = sheet_->Store();
  const Area start{area_.first_row, area_.first_column, area_.first_row, area_.first_column};
  Area a = start;
  auto column_has_value = [&](int column, int first_row, int last_row) {
    for (int r = first_row; r <= last_row; ++r) {
      if (store.RowHasValue(r, column, column)) return true;
    }
    return false;
  };
  // Grow one side at a time until no neighbouring row or column (diagonals included)
  // holds a value. Each side grows in a tight loop, so a tall block costs one pass.
  for (bool grown = true; grown;) {
    grown = false;
    // The bounds reach one column past each side, within A to XFD, so a diagonal neighbour counts.
    // From A1 with a value in B2, row 2 joins, then column B, giving A1:B2.
    int left = std::max(1, a.first_column - 1), right = std::min(kMaxColumns, a.last_column + 1);
    while (a.last_row < kMaxRows && store.RowHasValue(a.last_row + 1, left, right)) {
      ++a.last_row;
      grown = true;
    }
    while (a.first_row > 1 && store.RowHasValue(a.first_row - 1, left, right)) {
      --a.first_row;
      grown = true;
    }
    int top = std::max(1, a.first_row - 1), bottom = std::min(kMaxRows, a.last_row + 1);
    while (a.last_column < kMaxColumns && column_has_value(a.last_column + 1, top, bottom)) {
      ++a.last_column;
      grown = true;
    }
    while (a.first_column > 1 && column_has_value(a.first_column - 1, top, bottom)) {
      --a.first_column;
      grown = true;
    }
  }
  // A lone empty cell with nothing around is its own region.
  if (a == start && !store.RowHasValue(a.first_row, a.first_column, a.last_column)) {
    return Range(*sheet_, start);
  }
  return Range(*sheet_, a);
}

void Range::Clear() {
  // Clear also removes merges; ClearContents keeps merges and formats.
  sheet_->Store().ClearArea(area_, true, true);
  sheet_->RemoveMergedAreasIn(area_);
  sheet_->App().RaiseSheetChange(*sheet_, *this);
}

void Range::ClearContents() {
  sheet_->Store().ClearArea(area_, true, false);
  sheet_->App().RaiseSheetChange(*sheet_, *this);
}

void Range::ClearFormats() {
  // Clearing formats raises no SheetChange.
  sheet_->Store().ClearArea(area_, false, true);
  sheet_->RemoveMergedAreasIn(area_);
}

void Range::Select() {
  Workbook& book = sheet_->Parent();
  // The sheet must be its workbook's active sheet, and the workbook must be the application's
  // active one.
  if (book.ActiveSheet() != sheet_ || book.App().ActiveWorkbook() != &book) {
    throw HostError(
        HostErrorCode::ApplicationDefined,
        "Cannot select " + Address() + " on " + sheet_->Name() + ": it is not the active sheet");
  }
  // The active cell becomes the range's top-left cell.
  sheet_->SetSelection(area_, area_.first_row, area_.first_column);
  sheet_->App().RaiseSheetSelectionChange(*sheet_, *this);
}

void Range::Delete() {
  // Whole rows means columns A to XFD, as EntireRow produces.
  if (area_.first_column != 1 || area_.last_column != kMaxColumns) {
    throw HostError(HostErrorCode::ApplicationDefined,
                    "Only whole rows can be deleted; " + Address() + " is not a set of rows");
  }
  Worksheet& sheet = *sheet_;
  // The event is raised after DeleteRows and carries the area the deleted rows had.
  Range target = *this;
  sheet.DeleteRows(area_.first_row, area_.Rows());
  sheet.App().RaiseSheetChange(sheet, target);
}

}  // namespace platform::excel
