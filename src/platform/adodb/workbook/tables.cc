// Table names and cell blocks of a workbook for the workbook provider.
#include "platform/adodb/workbook/tables.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <span>

#include "platform/adodb/ado_error.h"
#include "platform/excel/host_error.h"
#include "platform/excel/range.h"
#include "platform/excel/reference.h"
#include "platform/excel/unicode.h"
#include "platform/excel/worksheet.h"

namespace platform::adodb {
namespace {

// The most fields a table can have: SQLite's default column limit.
constexpr int kMaxFields = 2000;

// The cells of one area of a sheet. An area wider than kMaxFields (a stray value far to the
// right) keeps only the columns that hold a value.
class AreaData : public TableData {
 public:
  AreaData(const excel::Worksheet& sheet, const excel::Area& area) : sheet_(&sheet), area_(area) {
    if (area_.Columns() <= kMaxFields) return;
    std::vector<bool> held(static_cast<size_t>(area_.Columns()), false);
    for (int row = 0; row < area_.Rows(); ++row) {
      for (const excel::Cell& cell : Line(row)) {
        if (cell.HasValue()) held[static_cast<size_t>(cell.Column() - area_.first_column)] = true;
      }
    }
    for (size_t c = 0; c < held.size(); ++c) {
      if (held[c]) kept_.push_back(static_cast<int>(c));
    }
    if (kept_.empty()) kept_.push_back(0);
    if (kept_.size() > static_cast<size_t>(kMaxFields)) {
      throw AdoError("The table has " + std::to_string(kept_.size()) +
                     " columns that hold values; a table can have at most " +
                     std::to_string(kMaxFields) + " fields.");
    }
  }
  int Rows() const override { return area_.Rows(); }
  int Columns() const override {
    return kept_.empty() ? area_.Columns() : static_cast<int>(kept_.size());
  }
  void ReadRow(int row,
               const std::function<void(int, const excel::Variant&)>& visit) const override {
    for (const excel::Cell& cell : Line(row)) {
      if (cell.HasValue()) visit(Field(cell), cell.Value());
    }
  }
  bool ReadRowCells(int row,
                    const std::function<void(int, const excel::Cell&)>& visit) const override {
    for (const excel::Cell& cell : Line(row)) {
      if (cell.HasValue()) visit(Field(cell), cell);
    }
    return true;
  }
  void ReadRowKinds(int row,
                    const std::function<void(int, excel::VariantKind)>& visit) const override {
    for (const excel::Cell& cell : Line(row)) {
      if (cell.HasValue()) visit(Field(cell), cell.Kind());
    }
  }

 private:
  // The field (0-based) of a cell that holds a value.
  int Field(const excel::Cell& cell) const {
    int column = cell.Column() - area_.first_column;
    if (kept_.empty()) return column;
    return static_cast<int>(std::lower_bound(kept_.begin(), kept_.end(), column) - kept_.begin());
  }

  // The stored cells of data row `row` (0-based) inside the area's columns.
  std::span<const excel::Cell> Line(int row) const {
    std::span<const excel::Cell> cells = sheet_->Store().RowCells(area_.first_row + row);
    auto first =
        std::lower_bound(cells.begin(), cells.end(), area_.first_column,
                         [](const excel::Cell& c, int column) { return c.Column() < column; });
    auto last =
        std::upper_bound(first, cells.end(), area_.last_column,
                         [](int column, const excel::Cell& c) { return column < c.Column(); });
    return {first, last};
  }

  const excel::Worksheet* sheet_;
  excel::Area area_;
  std::vector<int> kept_;  // the columns read, when not all of them
};

// The block from the first to the last cell that holds a value; nothing on an empty sheet.
std::optional<excel::Area> ValueBounds(const excel::Worksheet& sheet) {
  std::optional<excel::Area> bounds = sheet.Store().Bounds();
  if (!bounds) return std::nullopt;
  std::optional<excel::Area> found;
  // A row's cells are sorted by column: its first and last cells holding a value are all the
  // bounds need, so a row costs a step or two from each end, not a walk over every cell (the
  // column schema opens a large sheet only to read its header row).
  for (int row = bounds->first_row; row <= bounds->last_row; ++row) {
    std::span<const excel::Cell> cells = sheet.Store().RowCells(row);
    auto first = std::find_if(cells.begin(), cells.end(),
                              [](const excel::Cell& cell) { return cell.HasValue(); });
    if (first == cells.end()) continue;
    auto last = std::find_if(cells.rbegin(), cells.rend(),
                             [](const excel::Cell& cell) { return cell.HasValue(); });
    if (!found) found = excel::Area{row, first->Column(), row, last->Column()};
    found->last_row = row;
    found->first_column = std::min(found->first_column, first->Column());
    found->last_column = std::max(found->last_column, last->Column());
  }
  return found;
}

std::string_view LocalName(const excel::Name& name) {
  std::string_view local = name.LocalName();
  static constexpr std::string_view kBuiltIn = "_xlnm.";
  if (local.substr(0, kBuiltIn.size()) == kBuiltIn) local.remove_prefix(kBuiltIn.size());
  return local;
}

// The sheet and area a name refers to, or nothing for a constant, a formula or a deleted sheet.
std::optional<std::pair<const excel::Worksheet*, excel::Area>> NameArea(const excel::Name& name) {
  try {
    excel::Range range = name.RefersToRange();
    return std::make_pair(&range.GetWorksheet(), range.GetArea());
  } catch (const excel::HostError&) {
    return std::nullopt;
  }
}

std::string SheetTableName(const std::string& sheet) {
  std::string table = sheet + "$";
  return excel::SheetNameNeedsQuotes(sheet) ? "'" + table + "'" : table;
}

// The last column of rows `area` that holds a value, at least the area's first column.
int LastValueColumn(const excel::Worksheet& sheet, const excel::Area& area) {
  std::optional<excel::Area> bounds = sheet.Store().Bounds();
  int last = area.first_column;
  if (!bounds) return last;
  for (int row = std::max(area.first_row, bounds->first_row);
       row <= std::min(area.last_row, bounds->last_row); ++row) {
    std::span<const excel::Cell> cells = sheet.Store().RowCells(row);
    auto found = std::find_if(cells.rbegin(), cells.rend(),
                              [](const excel::Cell& cell) { return cell.HasValue(); });
    if (found != cells.rend()) last = std::max(last, found->Column());
  }
  return last;
}

// Whole columns stop at the sheet's last value row and whole rows (a name on $1:$7) at the
// last column holding a value in them, as the host reads them: a whole row would be 16,384
// fields, far past what a table can hold.
std::unique_ptr<TableData> MakeData(
    const excel::Worksheet& sheet, excel::Area area,
    const std::function<std::optional<excel::Area>(const excel::Worksheet&)>& value_bounds) {
  if (area.last_row == excel::kMaxRows) {
    std::optional<excel::Area> bounds = value_bounds(sheet);
    area.last_row = bounds ? std::max(bounds->last_row, area.first_row) : area.first_row;
  }
  if (area.last_column == excel::kMaxColumns) area.last_column = LastValueColumn(sheet, area);
  return std::make_unique<AreaData>(sheet, area);
}

}  // namespace

std::vector<TableEntry> WorkbookTables::ListTables() const {
  // The workbook does not change while tables are read from it, so the sorted listing is
  // made once: the editor lists the tables again at every table and query it shows.
  std::call_once(listed_, [this] {
    struct Keyed {
      std::string key;  // upper-cased once, not at every comparison
      TableEntry entry;
    };
    std::vector<Keyed> tables;
    const excel::Worksheets& sheets = workbook_->GetWorksheets();
    for (int i = 1; i <= sheets.Count(); ++i) {
      std::string name = SheetTableName(sheets.Item(i).Name());
      tables.push_back({excel::UpperCase(name), {std::move(name), "TABLE"}});
    }
    const excel::Names& names = workbook_->GetNames();
    for (int i = 1; i <= names.Count(); ++i) {
      const excel::Name& name = names.Item(i);
      if (!NameArea(name)) continue;
      std::string local(LocalName(name));
      std::string table = name.Scope() == nullptr ? local : name.Scope()->Name() + "$" + local;
      tables.push_back({excel::UpperCase(table), {std::move(table), "TABLE"}});
    }
    std::stable_sort(tables.begin(), tables.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    listing_.reserve(tables.size());
    for (Keyed& keyed : tables) listing_.push_back(std::move(keyed.entry));
  });
  return listing_;
}

std::optional<excel::Area> WorkbookTables::SheetBounds(const excel::Worksheet& sheet) const {
  std::lock_guard<std::mutex> lock(bounds_mutex_);
  auto found = bounds_.find(&sheet);
  if (found == bounds_.end()) found = bounds_.emplace(&sheet, ValueBounds(sheet)).first;
  return found->second;
}

std::unique_ptr<TableData> WorkbookTables::OpenTable(std::string_view name) const {
  bool refused = false;
  return Open(name, false, refused);
}

std::optional<std::unique_ptr<TableData>> WorkbookTables::OpenAsLoaded(
    std::string_view name) const {
  bool refused = false;
  std::unique_ptr<TableData> data = Open(name, true, refused);
  if (refused) return std::nullopt;
  return data;
}

std::unique_ptr<TableData> WorkbookTables::Open(std::string_view name, bool as_loaded,
                                                bool& refused) const {
  const auto bounds_of = [this](const excel::Worksheet& sheet) { return SheetBounds(sheet); };
  const excel::Names& names = workbook_->GetNames();
  // Every answer passes here: in the as-loaded mode a sheet whose cells changed, or names
  // of a key that changed, refuse it, since the file would answer otherwise.
  const auto names_as_loaded = [&](const excel::Worksheet* scope, std::string_view local) {
    // The lookup matches "X" and the built-in "_xlnm.X" alike.
    refused = refused || (as_loaded && !(names.AsLoaded(scope, local) &&
                                         names.AsLoaded(scope, "_xlnm." + std::string(local))));
    return !refused;
  };
  const auto data = [&](const excel::Worksheet& sheet,
                        const excel::Area& area) -> std::unique_ptr<TableData> {
    refused = refused || (as_loaded && sheet.CellsChangedSinceLoad());
    if (refused) return nullptr;
    return MakeData(sheet, area, bounds_of);
  };
  std::string_view text = name;
  // 'Лист 1$' as the schema lists it, or Лист 1$ as written in brackets.
  if (text.size() >= 2 && text.front() == '\'') {
    size_t close = text.find('\'', 1);
    if (close != std::string_view::npos) {
      std::string unquoted(text.substr(1, close - 1));
      unquoted += text.substr(close + 1);
      return Open(unquoted, as_loaded, refused);
    }
  }
  const excel::Worksheets& sheets = workbook_->GetWorksheets();
  // Sheet$, Sheet$Name or Sheet$A1:C9; a sheet name may itself hold "$", so every "$" is tried.
  for (size_t dollar = text.find('$'); dollar != std::string_view::npos;
       dollar = text.find('$', dollar + 1)) {
    const excel::Worksheet* sheet = sheets.Find(text.substr(0, dollar));
    if (sheet == nullptr) continue;
    std::string_view rest = text.substr(dollar + 1);
    if (rest.empty()) {
      // An empty sheet reads as its blank first cell: one field F1 and no records.
      if (as_loaded && sheet->CellsChangedSinceLoad()) {
        refused = true;
        return nullptr;
      }
      std::optional<excel::Area> bounds = bounds_of(*sheet);
      return data(*sheet, bounds.value_or(excel::Area{1, 1, 1, 1}));
    }
    if (!names_as_loaded(sheet, rest)) return nullptr;
    for (int i = 1; i <= names.Count(); ++i) {
      const excel::Name& n = names.Item(i);
      if (n.Scope() != sheet || !excel::EqualsIgnoreCase(LocalName(n), rest)) continue;
      if (auto area = NameArea(n)) return data(*area->first, area->second);
    }
    try {
      std::optional<excel::ParsedReference> reference = excel::ParseReference(rest);
      if (reference && !reference->sheet) return data(*sheet, reference->area);
    } catch (const excel::HostError&) {
      return nullptr;
    }
  }
  if (!names_as_loaded(nullptr, text)) return nullptr;
  for (int i = 1; i <= names.Count(); ++i) {
    const excel::Name& n = names.Item(i);
    if (n.Scope() != nullptr || !excel::EqualsIgnoreCase(LocalName(n), text)) continue;
    if (auto area = NameArea(n)) return data(*area->first, area->second);
  }
  return nullptr;
}

}  // namespace platform::adodb
