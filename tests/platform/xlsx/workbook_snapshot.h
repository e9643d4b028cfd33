// A comparable picture of a loaded workbook (sheets, cells, formulas, names, merged areas,
// validations, autofilters, selection, widths), for round-trip tests.
#pragma once

#include <sstream>
#include <string>

#include "platform/excel/conversions.h"
#include "platform/excel/names.h"
#include "platform/excel/workbook.h"
#include "platform/excel/worksheet.h"

namespace platform::xlsx::testing {

// Each value carries its kind as a prefix, so the number 1 and the text "1" give different lines.
// A date is printed through FormatNumber, so a date and a number with the same serial differ only
// in the prefix. Kinds not handled here all read "other".
inline std::string DescribeValue(const excel::Cell& cell) {
  switch (cell.Kind()) {
    case excel::VariantKind::Empty:
      return "empty";
    case excel::VariantKind::Text:
      return "text:" + std::string(cell.TextView());
    case excel::VariantKind::Number:
      return "number:" + excel::FormatNumber(cell.Number());
    case excel::VariantKind::Date:
      return "date:" + excel::FormatNumber(cell.Number());
    case excel::VariantKind::Boolean:
      return std::string("bool:") + (cell.Value().AsBoolean() ? "1" : "0");
    case excel::VariantKind::Error:
      return "error:" + std::string(excel::ErrorText(cell.Value().AsError()));
    default:
      return "other";
  }
}

// Prints the area as rows and columns in the form "first_row,first_column:last_row,last_column".
// For example, rows 2 to 4 and columns 1 to 3 give "2,1:4,3".
inline std::string AreaText(const excel::Area& a) {
  return std::to_string(a.first_row) + "," + std::to_string(a.first_column) + ":" +
         std::to_string(a.last_row) + "," + std::to_string(a.last_column);
}

// One line per fact, so that a difference shows where it is.
inline std::string Snapshot(const excel::Workbook& book, bool with_cells = true) {
  std::ostringstream out;
  const auto& sheets = book.GetWorksheets();
  // Prints "-" when the workbook has no active sheet, so that this first line is still there to
  // compare.
  out << "active " << (book.ActiveSheet() ? book.ActiveSheet()->Name() : "-") << "\n";
  // Worksheets are read by position, from 1 through Count.
  for (int i = 1; i <= sheets.Count(); ++i) {
    const excel::Worksheet& sheet = sheets.Item(i);
    out << "sheet " << sheet.Name() << " visible " << static_cast<int>(sheet.Visible()) << "\n";
    for (const auto& area : sheet.MergedAreas()) out << " merged " << AreaText(area) << "\n";
    for (const auto& v : sheet.Validations())
      out << " list " << AreaText(v.area) << " " << v.formula1 << "\n";
    // This line appears only when the sheet has an autofilter, so gaining or losing one shows as a
    // line added or missing.
    if (sheet.AutoFilterArea()) out << " autofilter " << AreaText(*sheet.AutoFilterArea()) << "\n";
    out << " selection " << AreaText(sheet.SelectionArea()) << " " << sheet.ActiveCellRow() << ","
        << sheet.ActiveCellColumn() << "\n";
    for (const auto& [c, w] : sheet.ColumnWidths()) out << " width " << c << " " << w << "\n";
    // With with_cells false, each sheet's settings are still listed, and so are the workbook's
    // names below.
    if (!with_cells) continue;
    auto bounds = sheet.Store().Bounds();
    // A sheet whose store reports no bounds prints no cell lines.
    if (!bounds) continue;
    sheet.Store().ForEachIn(*bounds, [&](int row, const excel::Cell& cell) {
      const excel::CellExtra* extra = sheet.Store().Extra(row, cell.Column());
      out << " " << row << "," << cell.Column() << " " << DescribeValue(cell);
      // The formula is added only when the cell has extra data and a formula that is not empty.
      if (extra != nullptr && !extra->formula.empty()) out << " =" << extra->formula;
      out << "\n";
    });
  }
  const excel::Names& names = book.GetNames();
  for (int i = 1; i <= names.Count(); ++i) {
    const excel::Name& n = names.Item(i);
    // Names follow all sheets, and a hidden name gets the suffix " hidden".
    out << "name " << n.GetName() << " " << n.RefersTo() << (n.Visible() ? "" : " hidden") << "\n";
  }
  return out.str();
}

// The first line where two snapshots differ, or "" when they are equal; keeps failure output
// short for large workbooks.
inline std::string FirstDifference(const std::string& a, const std::string& b) {
  std::istringstream left(a), right(b);
  std::string l, r;
  int line = 0;
  while (true) {
    bool has_l = static_cast<bool>(std::getline(left, l));
    bool has_r = static_cast<bool>(std::getline(right, r));
    ++line;
    if (!has_l && !has_r) return "";
    if (!has_l || !has_r || l != r) {
      return "line " + std::to_string(line) + ": \"" + (has_l ? l : "<end>") + "\" vs \"" +
             (has_r ? r : "<end>") + "\"";
    }
  }
}

}  // namespace platform::xlsx::testing
