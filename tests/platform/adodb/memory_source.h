// An in-memory TableSource for tests: named tables given as rows of values.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/adodb/workbook/table_source.h"
#include "platform/excel/conversions.h"
#include "platform/excel/unicode.h"

namespace platform::adodb::testing {

using Row = std::vector<excel::Variant>;
using Grid = std::vector<Row>;

// grid_ refers into the MemorySource that opened it, which must outlive this object. A later Add
// of the same name replaces what it reads.
class GridData : public TableData {
 public:
  explicit GridData(const Grid& grid) : grid_(grid) {
    // Rows may differ in length; Columns is the longest, and a short row has no cells past its
    // end.
    for (const Row& row : grid_) columns_ = std::max(columns_, static_cast<int>(row.size()));
  }
  int Rows() const override { return static_cast<int>(grid_.size()); }
  int Columns() const override { return columns_; }
  void ReadRow(int row,
               const std::function<void(int, const excel::Variant&)>& visit) const override {
    const Row& cells = grid_[static_cast<size_t>(row)];
    for (size_t c = 0; c < cells.size(); ++c) {
      // Empty cells are not visited, so a reader sees them only as a missing column index.
      if (!cells[c].IsEmpty()) visit(static_cast<int>(c), cells[c]);
    }
  }

 private:
  const Grid& grid_;
  int columns_ = 0;
};

class MemorySource : public TableSource {
 public:
  // The name is listed as written, in order of adding, but stored upper-cased, so lookups ignore
  // letter case as far as UpperCase folds it. Adding a name twice lists it twice and keeps the
  // later grid.
  MemorySource& Add(std::string name, Grid grid) {
    names_.push_back(name);
    tables_[excel::UpperCase(name)] = std::move(grid);
    return *this;
  }
  std::vector<TableEntry> ListTables() const override {
    std::vector<TableEntry> out;
    for (const std::string& name : names_) out.push_back({name, "TABLE"});
    return out;
  }
  std::unique_ptr<TableData> OpenTable(std::string_view name) const override {
    // The count is taken before the lookup, so unknown names, which give nullptr, count too;
    // Opened reports the total.
    ++opened_;
    auto found = tables_.find(excel::UpperCase(name));
    if (found == tables_.end()) return nullptr;
    return std::make_unique<GridData>(found->second);
  }
  int Opened() const { return opened_; }

 private:
  std::vector<std::string> names_;
  std::map<std::string, Grid> tables_;
  mutable int opened_ = 0;
};

inline excel::Variant Date(int year, int month, int day) {
  return excel::Variant(excel::DateSerial{excel::SerialFromYmd(year, month, day)});
}

// A value as tests write it: 'text', 5, #25.12.2013#, True, Null.
inline std::string Show(const excel::Variant& v) {
  switch (v.Kind()) {
    case excel::VariantKind::Null:
      return "Null";
    // Empty is shown apart from Null, so expectations can tell a missing cell from a Null value.
    case excel::VariantKind::Empty:
      return "Empty";
    case excel::VariantKind::Text:
      return "'" + v.AsText() + "'";
    case excel::VariantKind::Date:
      return "#" + excel::FormatDate(v.AsDate()) + "#";
    default:
      return excel::ToText(v);
  }
}

}  // namespace platform::adodb::testing
