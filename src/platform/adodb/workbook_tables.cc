// Table names and cell blocks of a workbook for the workbook provider.
#include "platform/adodb/workbook_tables.h"

#include <algorithm>
#include <optional>
#include <span>

#include "platform/excel/host_error.h"
#include "platform/excel/range.h"
#include "platform/excel/reference.h"
#include "platform/excel/unicode.h"
#include "platform/excel/worksheet.h"

namespace platform::adodb {
namespace {

// The cells of one area of a sheet.
class AreaData : public TableData {
 public:
  // Keeps a pointer to the sheet without owning it, so the sheet must outlive this data.
  AreaData(const excel::Worksheet& sheet, const excel::Area& area) : sheet_(&sheet), area_(area) {}
  int Rows() const override { return area_.Rows(); }
  int Columns() const override { return area_.Columns(); }
  // Only cells that hold a value are visited, so a column a row never reports is empty in that
  // row. Columns are numbered from the area's first column: in an area starting at column 3, a
  // cell in column 5 is reported as 2.
  void ReadRow(int row, const std::function<void(int, const excel::Variant&)>& visit)
      const override {
    for (const excel::Cell& cell : Line(row)) {
      if (cell.HasValue()) visit(cell.Column() - area_.first_column, cell.Value());
    }
  }
  // This source always returns true, having visited every valued cell of the row.
  bool ReadRowCells(int row, const std::function<void(int, const excel::Cell&)>& visit)
      const override {
    for (const excel::Cell& cell : Line(row)) {
      if (cell.HasValue()) visit(cell.Column() - area_.first_column, cell);
    }
    return true;
  }
  void ReadRowKinds(int row, const std::function<void(int, excel::VariantKind)>& visit)
      const override {
    for (const excel::Cell& cell : Line(row)) {
      if (cell.HasValue()) visit(cell.Column() - area_.first_column, cell.Kind());
    }
  }

 private:
  // The stored cells of data row `row` (0-based) inside the area's columns.
  std::span<const excel::Cell> Line(int row) const {
    // Both binary searches assume RowCells lists a row's cells in column order. For an area
    // spanning columns 2 to 4 and stored cells in columns 1, 3 and 5, only the cell in column 3
    // remains.
    std::span<const excel::Cell> cells = sheet_->Store().RowCells(area_.first_row + row);
    auto first = std::lower_bound(cells.begin(), cells.end(), area_.first_column,
                                  [](const excel::Cell& c, int column) { return c.Column() < column; });
    auto last = std::upper_bound(first, cells.end(), area_.last_column,
                                 [](int column, const excel::Cell& c) { return column < c.Column(); });
    return {first, last};
  }

  const excel::Worksheet* sheet_;
  excel::Area area_;
};

// The block from the first to the last cell that holds a value; nothing on an empty sheet.
std::optional<excel::Area> ValueBounds(const excel::Worksheet& sheet) {
  // The store's bounds may take in cells without values; the scan narrows them to valued cells
  // only. A sheet whose values lie in C3:E9 gives C3:E9 even when formatted cells reach further.
  std::optional<excel::Area> bounds = sheet.Store().Bounds();
  if (!bounds) return std::nullopt;
  std::optional<excel::Area> found;
  for (int row = bounds->first_row; row <= bounds->last_row; ++row) {
    for (const excel::Cell& cell : sheet.Store().RowCells(row)) {
      if (!cell.HasValue()) continue;
      if (!found) {
        found = excel::Area{row, cell.Column(), row, cell.Column()};
        continue;
      }
      found->first_row = std::min(found->first_row, row);
      found->last_row = std::max(found->last_row, row);
      found->first_column = std::min(found->first_column, cell.Column());
      found->last_column = std::max(found->last_column, cell.Column());
    }
  }
  return found;
}

std::string_view LocalName(const excel::Name& name) {
  std::string_view local = name.LocalName();
  static constexpr std::string_view kBuiltIn = "_xlnm.";
  // Names stored with the "_xlnm." prefix are listed and matched without it, so "_xlnm.X" reads as
  // "X".
  if (local.substr(0, kBuiltIn.size()) == kBuiltIn) local.remove_prefix(kBuiltIn.size());
  return local;
}

// The sheet and area a name refers to, or nothing for a constant, a formula or a deleted sheet.
std::optional<std::pair<const excel::Worksheet*, excel::Area>> NameArea(const excel::Name& name) {
  // Only HostError is caught, and it means the name refers to no range. Any other exception passes
  // on to the caller.
  try {
    excel::Range range = name.RefersToRange();
    return std::make_pair(&range.GetWorksheet(), range.GetArea());
  } catch (const excel::HostError&) {
    return std::nullopt;
  }
}

std::string SheetTableName(const std::string& sheet) {
  std::string table = sheet + "$";
  // "Sheet1" gives "Sheet1$". When the sheet name needs quotes, the quotes enclose the dollar as
  // well.
  return excel::SheetNameNeedsQuotes(sheet) ? "'" + table + "'" : table;
}

std::unique_ptr<TableData> MakeData(const excel::Worksheet& sheet, const excel::Area& area) {
  return std::make_unique<AreaData>(sheet, area);
}

}  // namespace

std::vector<TableEntry> WorkbookTables::ListTables() const {
  std::vector<TableEntry> tables;
  const excel::Worksheets& sheets = workbook_->GetWorksheets();
  for (int i = 1; i <= sheets.Count(); ++i) {
    tables.push_back({SheetTableName(sheets.Item(i).Name()), "TABLE"});
  }
  const excel::Names& names = workbook_->GetNames();
  for (int i = 1; i <= names.Count(); ++i) {
    const excel::Name& name = names.Item(i);
    // Names that refer to no range are left out of the list. A sheet-scoped name is listed as
    // "Sheet$Name", with the sheet part unquoted.
    if (!NameArea(name)) continue;
    std::string local(LocalName(name));
    tables.push_back({name.Scope() == nullptr ? local : name.Scope()->Name() + "$" + local,
                      "TABLE"});
  }
  // The sort ignores case. Being stable, it keeps the original order of entries whose upper-cased
  // names are equal, so a sheet stays ahead of a name that spells the same.
  std::stable_sort(tables.begin(), tables.end(), [](const TableEntry& a, const TableEntry& b) {
    return excel::UpperCase(a.name) < excel::UpperCase(b.name);
  });
  return tables;
}

std::unique_ptr<TableData> WorkbookTables::OpenTable(std::string_view name) const {
  std::string_view text = name;
  // 'Лист 1$' as the schema lists it, or Лист 1$ as written in brackets.
  if (text.size() >= 2 && text.front() == '\'') {
    size_t close = text.find('\'', 1);
    if (close != std::string_view::npos) {
      std::string unquoted(text.substr(1, close - 1));
      unquoted += text.substr(close + 1);
      return OpenTable(unquoted);
    }
  }
  const excel::Worksheets& sheets = workbook_->GetWorksheets();
  const excel::Names& names = workbook_->GetNames();
  // Sheet$, Sheet$Name or Sheet$A1:C9; a sheet name may itself hold "$", so every "$" is tried.
  for (size_t dollar = text.find('$'); dollar != std::string_view::npos;
       dollar = text.find('$', dollar + 1)) {
    // A sheet named "A$B" is only found on the second "$" of "A$B$"; the first split looks for a
    // sheet named "A".
    const excel::Worksheet* sheet = sheets.Find(text.substr(0, dollar));
    if (sheet == nullptr) continue;
    std::string_view rest = text.substr(dollar + 1);
    if (rest.empty()) {
      // An empty sheet reads as its blank first cell: one field F1 and no records.
      std::optional<excel::Area> bounds = ValueBounds(*sheet);
      // The bounds skip leading blank rows and columns, so a sheet whose values start at C3 reads
      // from C3 rather than A1.
      return MakeData(*sheet, bounds.value_or(excel::Area{1, 1, 1, 1}));
    }
    for (int i = 1; i <= names.Count(); ++i) {
      const excel::Name& n = names.Item(i);
      if (n.Scope() != sheet || !excel::EqualsIgnoreCase(LocalName(n), rest)) continue;
      // A sheet-scoped name takes precedence over reading the rest as a cell reference, so a local
      // name that looks like an address still names the range it refers to.
      if (auto area = NameArea(n)) return MakeData(*area->first, area->second);
    }
    try {
      std::optional<excel::ParsedReference> reference = excel::ParseReference(rest);
      // A reference that carries its own sheet part is not taken here, and the loop goes on to the
      // next "$".
      if (reference && !reference->sheet) {
        excel::Area area = reference->area;
        // Whole columns or rows stop at the sheet's last value, as the host reads them.
        std::optional<excel::Area> bounds = ValueBounds(*sheet);
        if (area.last_row == excel::kMaxRows) {
          // For example, "A:B" on a sheet whose values end at row 10 gives rows up to 10. On an
          // empty sheet the area keeps only its first row, because the end never goes below the
          // start.
          area.last_row = bounds ? std::max(bounds->last_row, area.first_row) : area.first_row;
        }
        if (area.last_column == excel::kMaxColumns) {
          area.last_column =
              bounds ? std::max(bounds->last_column, area.first_column) : area.first_column;
        }
        return MakeData(*sheet, area);
      }
    } catch (const excel::HostError&) {
      // A reference the parser rejects with HostError ends the lookup at once: later "$" splits
      // and workbook-level names are not tried.
      return nullptr;
    }
  }
  // Workbook-level names are tried last, matched against the whole text, and only after every "$"
  // split has failed.
  for (int i = 1; i <= names.Count(); ++i) {
    const excel::Name& n = names.Item(i);
    if (n.Scope() != nullptr || !excel::EqualsIgnoreCase(LocalName(n), text)) continue;
    if (auto area = NameArea(n)) return MakeData(*area->first, area->second);
  }
  // Resolve turns nullptr into its "Unknown table" error.
  return nullptr;
}

}  // namespace platform::adodb
