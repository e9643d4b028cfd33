// Range: borders, autoformat and autofilter.
#include <functional>
#include <unordered_map>
#include <utility>

#include "platform/excel/autoformat.h"
#include "platform/excel/host_error.h"
#include "platform/excel/range.h"
#include "platform/excel/workbook.h"
#include "platform/excel/worksheet.h"

namespace platform::excel {
namespace {

// Changes the style of every cell of an area (creating cells where needed), interning
// each distinct result once.
void ModifyStyles(Worksheet& sheet, const Area& area, const std::function<void(CellStyle&)>& fn) {
  StyleTable& styles = sheet.Parent().Styles();
  CellStore& store = sheet.Store();
  // Maps each original style index to its modified, interned index, so each distinct style in the
  // area is transformed and interned once, however many cells share it.
  std::unordered_map<uint32_t, uint32_t> done;
  for (int r = area.first_row; r <= area.last_row; ++r) {
    store.ReserveRow(r, 0);
    for (int c = area.first_column; c <= area.last_column; ++c) {
      // Upsert creates missing cells, so a border on an empty area leaves styled empty cells
      // behind.
      Cell& cell = store.Upsert(r, c);
      auto it = done.find(cell.Style());
      if (it == done.end()) {
        CellStyle style = styles.Get(cell.Style());
        fn(style);
        it = done.emplace(cell.Style(), styles.Intern(style)).first;
      }
      cell.SetStyle(it->second);
    }
  }
}

std::optional<BorderLine> LineOf(LineStyle style, BorderWeight weight) {
  if (style == LineStyle::None) return BorderLine{LineStyle::None, weight};
  return BorderLine{style, weight};
}

}  // namespace

void Range::SetBorderLineStyle(BorderIndex index, LineStyle style) {
  const Area& a = area_;
  // Borders set through this method are always thin; BorderAround is the one that takes a weight.
  auto line = LineOf(style, BorderWeight::Thin);
  switch (index) {
    case BorderIndex::EdgeLeft:
      ModifyStyles(*sheet_, Area{a.first_row, a.first_column, a.last_row, a.first_column},
                   [&](CellStyle& s) { s.left = line; });
      break;
    case BorderIndex::EdgeRight:
      ModifyStyles(*sheet_, Area{a.first_row, a.last_column, a.last_row, a.last_column},
                   [&](CellStyle& s) { s.right = line; });
      break;
    case BorderIndex::EdgeTop:
      ModifyStyles(*sheet_, Area{a.first_row, a.first_column, a.first_row, a.last_column},
                   [&](CellStyle& s) { s.top = line; });
      break;
    case BorderIndex::EdgeBottom:
      ModifyStyles(*sheet_, Area{a.last_row, a.first_column, a.last_row, a.last_column},
                   [&](CellStyle& s) { s.bottom = line; });
      break;
    // Inside lines are stored as the bottom edge of every row but the last and the right edge of
    // every column but the last; a single row or column has no inside line and nothing changes.
    case BorderIndex::InsideHorizontal:
      if (a.Rows() < 2) return;
      ModifyStyles(*sheet_, Area{a.first_row, a.first_column, a.last_row - 1, a.last_column},
                   [&](CellStyle& s) { s.bottom = line; });
      break;
    case BorderIndex::InsideVertical:
      if (a.Columns() < 2) return;
      ModifyStyles(*sheet_, Area{a.first_row, a.first_column, a.last_row, a.last_column - 1},
                   [&](CellStyle& s) { s.right = line; });
      break;
  }
}

LineStyle Range::BorderLineStyle(BorderIndex index) const {
  const Area& a = area_;
  // Only one cell is read: the top-left for left, top and inside lines, the top-right for the
  // right edge and the bottom-left for the bottom edge.
  int row = a.first_row, column = a.first_column;
  if (index == BorderIndex::EdgeRight) column = a.last_column;
  if (index == BorderIndex::EdgeBottom) row = a.last_row;
  const Cell* cell = std::as_const(sheet_->Store()).Find(row, column);
  if (cell == nullptr) return LineStyle::None;
  const CellStyle& style = sheet_->Parent().Styles().Get(cell->Style());
  const std::optional<BorderLine>* edge = nullptr;
  switch (index) {
    case BorderIndex::EdgeLeft:
      edge = &style.left;
      break;
    case BorderIndex::EdgeRight:
      edge = &style.right;
      break;
    case BorderIndex::EdgeTop:
      edge = &style.top;
      break;
    case BorderIndex::EdgeBottom:
      edge = &style.bottom;
      break;
    case BorderIndex::InsideHorizontal:
      if (a.Rows() < 2) return LineStyle::None;
      // The top-left cell's bottom edge is where SetBorderLineStyle stores inside horizontal
      // lines.
      edge = &style.bottom;
      break;
    case BorderIndex::InsideVertical:
      if (a.Columns() < 2) return LineStyle::None;
      edge = &style.right;
      break;
  }
  return edge->has_value() ? (*edge)->style : LineStyle::None;
}

void Range::BorderAround(LineStyle style, BorderWeight weight) {
  const Area& a = area_;
  auto line = LineOf(style, weight);
  // Corner cells pass through two of the four calls, and each call starts from the style the cell
  // has then, so a corner keeps both of its edges.
  ModifyStyles(*sheet_, Area{a.first_row, a.first_column, a.last_row, a.first_column},
               [&](CellStyle& s) { s.left = line; });
  ModifyStyles(*sheet_, Area{a.first_row, a.last_column, a.last_row, a.last_column},
               [&](CellStyle& s) { s.right = line; });
  ModifyStyles(*sheet_, Area{a.first_row, a.first_column, a.first_row, a.last_column},
               [&](CellStyle& s) { s.top = line; });
  ModifyStyles(*sheet_, Area{a.last_row, a.first_column, a.last_row, a.last_column},
               [&](CellStyle& s) { s.bottom = line; });
}

void Range::AutoFormat(int format) { ApplyAutoFormat(*sheet_, area_, format); }

void Range::AutoFilter() {
  Area area = area_;
  // A single cell stands for its current region; a larger range is filtered as given.
  if (area.Rows() == 1 && area.Columns() == 1) area = CurrentRegion().GetArea();
  sheet_->SetAutoFilterArea(area);
  // Example: on sheet Data with area A1:C10 this defines Data!_FilterDatabase as =Data!$A$1:$C$10;
  // a sheet named Q1 reads like a cell address, so it is written as 'Q1'.
  sheet_->Parent().GetNames().Add(
      QuoteSheetName(sheet_->Name()) + "!_FilterDatabase",
      "=" + QuoteSheetName(sheet_->Name()) + "!" + AbsoluteAddress(area), false);
}

}  // namespace platform::excel
