// Range: copying between ranges, the clipboard, writing recordsets and sorting.
#include <algorithm>
#include <numeric>

#include "platform/excel/application.h"
#include "platform/excel/host_error.h"
#include "platform/excel/range.h"
#include "platform/excel/range_write.h"
#include "platform/excel/unicode.h"
#include "platform/excel/workbook.h"

namespace platform::excel {
namespace {

// A snapshot of a block of cells, so that overlapping copies read the source as it was.
struct CellSnapshot {
  // Counted from the snapshot area's first row, while the column stays absolute inside cell.
  int row_offset;
  Cell cell;
  std::optional<CellExtra> extra;
};

std::vector<CellSnapshot> Snapshot(Worksheet& sheet, const Area& area) {
  std::vector<CellSnapshot> cells;
  const CellStore& store = sheet.Store();
  store.ForEachIn(area, [&](int row, const Cell& cell) {
    CellSnapshot s{row - area.first_row, cell, std::nullopt};
    if (cell.HasExtra()) {
      // Copied out of the store so that clearing an overlapping target cannot take the extra data
      // away from the snapshot.
      if (const CellExtra* extra = store.Extra(row, cell.Column())) s.extra = *extra;
    }
    cells.push_back(std::move(s));
  });
  return cells;
}

// Style indexes belong to one workbook; a copy into another one re-interns the style without
// the link to the source file's formatting.
uint32_t StyleFor(Worksheet& from, Worksheet& to, uint32_t style) {
  if (&from.Parent() == &to.Parent() || style == 0) return style;
  CellStyle copy = from.Parent().Styles().Get(style);
  // base_xf indexes the source workbook's loaded file, so it is reset to the file's default before
  // the style is interned in the target table.
  copy.base_xf = -1;
  return to.Parent().Styles().Intern(copy);
}

void CopyBlock(Worksheet& from, const Area& source, Worksheet& to, int row, int column,
               bool values_only) {
  // Taking the snapshot before the ClearArea below is what lets a target that overlaps the source
  // read the source as it was.
  std::vector<CellSnapshot> cells = Snapshot(from, source);
  // Example: the 3-row, 2-column source B2:C4 copied to row 10, column 5 gives rows 10-12 and
  // columns 5-6, and a cell from column C (3) lands in column 5 + (3 - 2) = 6.
  Area target{row, column, row + source.Rows() - 1, column + source.Columns() - 1};
  if (!IsValidArea(target)) {
    throw HostError(
        HostErrorCode::ApplicationDefined,
        "The copy does not fit on the sheet at " + AbsoluteAddress(Area{row, column, row, column}));
  }
  CellStore& store = to.Store();
  store.ClearArea(target, true, !values_only);
  CellWriter writer(to);
  for (CellSnapshot& s : cells) {
    int r = row + s.row_offset;
    int c = column + (s.cell.Column() - source.first_column);
    if (values_only) {
      // Only the bare value is written, so the source cell's style and formula are not carried.
      writer.WriteRaw(r, c, s.cell.Value());
      continue;
    }
    Cell& cell = store.Upsert(r, c);
    // The style is read here because s.cell is moved from on the next line.
    uint32_t style = StyleFor(from, to, s.cell.Style());
    cell = std::move(s.cell);
    cell.SetColumn(c);
    cell.SetStyle(style);
    // Of the source's extra data, only the formula is carried over.
    cell.SetHasExtra(false);
    if (s.extra && !s.extra->formula.empty()) {
      store.MutableExtra(r, c).formula = s.extra->formula;
    }
  }
}

// Kinds in ascending order: numbers and dates, then text, booleans, errors and everything else.
int SortCategory(const Variant& v) {
  switch (v.Kind()) {
    case VariantKind::Number:
    case VariantKind::Date:
      return 0;
    case VariantKind::Text:
      return 1;
    case VariantKind::Boolean:
      return 2;
    case VariantKind::Error:
      return 3;
    default:
      return 4;  // empty
  }
}

// Negative, zero or positive as a sorts before, with or after b in ascending order.
int CompareForSort(const Variant& a, const Variant& b) {
  int ca = SortCategory(a), cb = SortCategory(b);
  if (ca != cb) return ca < cb ? -1 : 1;
  switch (ca) {
    case 0: {
      // Dates compare by their serial, so dates and plain numbers in one key column interleave by
      // value.
      double x = a.IsDate() ? a.AsDate().serial : a.AsNumber();
      double y = b.IsDate() ? b.AsDate().serial : b.AsNumber();
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 1: {
      // Upper-casing both sides makes the order ignore case, so "apple" and "Apple" tie.
      std::string x = UpperCase(a.AsText()), y = UpperCase(b.AsText());
      return x.compare(y);
    }
    case 2:
      // false sorts before true.
      return static_cast<int>(a.AsBoolean()) - static_cast<int>(b.AsBoolean());
    case 3:
      return static_cast<int>(a.AsError()) - static_cast<int>(b.AsError());
    default:
      return 0;
  }
}

}  // namespace

void Range::Copy(const Range& destination) const {
  // Only the destination's top-left cell counts: a 2-row, 3-column source copied to C5 fills
  // C5:E6.
  CopyBlock(*sheet_, area_, destination.GetWorksheet(), destination.Row(), destination.Column(),
            false);
  Range written(destination.GetWorksheet(),
                Area{destination.Row(), destination.Column(), destination.Row() + area_.Rows() - 1,
                     destination.Column() + area_.Columns() - 1});
  destination.GetWorksheet().App().RaiseSheetChange(destination.GetWorksheet(), written);
}

// Only the sheet and area are stored and the cells are read at paste time, so edits made before
// PasteSpecial are pasted.
void Range::Copy() const { sheet_->App().SetClipboard(Application::Clipboard{sheet_, area_}); }

void Range::PasteSpecial(PasteType type) {
  const auto& clip = sheet_->App().GetClipboard();
  if (!clip) {
    throw HostError(HostErrorCode::ApplicationDefined, "Nothing to paste: copy a range first");
  }
  // Any paste type other than Values copies styles and formulas too.
  CopyBlock(*clip->sheet, clip->area, *sheet_, area_.first_row, area_.first_column,
            type == PasteType::Values);
  Range written(*sheet_,
                Area{area_.first_row, area_.first_column, area_.first_row + clip->area.Rows() - 1,
                     area_.first_column + clip->area.Columns() - 1});
  sheet_->App().RaiseSheetChange(*sheet_, written);
}

int Range::CopyFromRecordset(RowSource& source, int max_rows) {
  const int fields = source.FieldCount();
  const int first_row = area_.first_row, first_column = area_.first_column;
  // The full field width is checked before any row is written, so a recordset too wide for the
  // sheet writes nothing.
  if (fields > 0 && first_column + fields - 1 > kMaxColumns) {
    throw HostError(
        HostErrorCode::ApplicationDefined,
        "The recordset's " + std::to_string(fields) + " fields do not fit right of " + Address());
  }
  CellStore& store = sheet_->Store();
  CellWriter writer(*sheet_);
  int rows = 0;
  // A negative max_rows means no limit; when the limit is reached, the source is left on its first
  // unread row.
  while (!source.AtEnd() && (max_rows < 0 || rows < max_rows)) {
    int row = first_row + rows;
    // Rows already written stay on the sheet when this throws.
    if (row > kMaxRows) {
      throw HostError(HostErrorCode::ApplicationDefined,
                      "The recordset's rows run past the sheet's last row 1048576");
    }
    if (row > store.LastRow()) store.ReserveRow(row, fields);
    for (int i = 0; i < fields; ++i) writer.WriteRaw(row, first_column + i, source.FieldValue(i));
    source.MoveNext();
    ++rows;
  }
  if (rows > 0 && fields > 0) {
    // Raised once for the whole written block, and not at all when no row or no field was written.
    sheet_->App().RaiseSheetChange(*sheet_, Resize(rows, fields));
  }
  return rows;
}

void Range::Sort(int key_column, SortOrder order) {
  if (key_column < area_.first_column || key_column > area_.last_column) {
    throw HostError(HostErrorCode::ApplicationDefined,
                    "The sort key " +
                        ColumnLetters(std::max(1, std::min(key_column, kMaxColumns))) +
                        " lies outside " + Address());
  }
  Area bounded = area_;
  // Rows past the used bounds are dropped, so sorting whole columns moves only the used rows.
  if (auto used = sheet_->Store().Bounds()) {
    bounded.last_row = std::min(bounded.last_row, used->last_row);
  }
  // A single row has nothing to reorder.
  if (bounded.last_row <= bounded.first_row) return;
  int n = bounded.Rows();
  std::vector<Variant> keys(n);
  for (int i = 0; i < n; ++i) {
    if (const Cell* c = sheet_->Store().Find(bounded.first_row + i, key_column))
      keys[i] = c->Value();
  }
  std::vector<int> order_of(n);
  std::iota(order_of.begin(), order_of.end(), 0);
  // stable_sort keeps rows with equal keys in their original order.
  std::stable_sort(order_of.begin(), order_of.end(), [&](int a, int b) {
    bool ea = keys[a].IsEmpty(), eb = keys[b].IsEmpty();
    if (ea || eb) return !ea && eb;  // empty cells last in both orders
    int cmp = CompareForSort(keys[a], keys[b]);
    // Descending flips only the comparison, so empty keys still go last and ties keep their order.
    return order == SortOrder::Ascending ? cmp < 0 : cmp > 0;
  });
  // Read every row, then write them back in the new order.
  std::vector<std::vector<CellSnapshot>> rows(n);
  for (int i = 0; i < n; ++i) {
    int r = bounded.first_row + i;
    rows[i] = Snapshot(*sheet_, Area{r, bounded.first_column, r, bounded.last_column});
  }
  CellStore& store = sheet_->Store();
  store.ClearArea(bounded, true, true);
  for (int i = 0; i < n; ++i) {
    int r = bounded.first_row + i;
    // order_of[i] is the original index of the row written to row i: ascending keys 30, 10, 20
    // give 1, 2, 0.
    for (CellSnapshot& s : rows[order_of[i]]) {
      int c = s.cell.Column();
      Cell& cell = store.Upsert(r, c);
      cell = std::move(s.cell);
      cell.SetHasExtra(false);
      // Unlike CopyBlock, the whole extra data moves with the row, not only the formula.
      if (s.extra) store.MutableExtra(r, c) = std::move(*s.extra);
    }
  }
  sheet_->App().RaiseSheetChange(*sheet_, Range(*sheet_, bounded));
}

}  // namespace platform::excel
