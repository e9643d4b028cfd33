// The seam between the workbook provider and what holds the cells: a TableSource lists the
// tables (sheets, names, ...) and hands out the cells of one of them as TableData.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/adodb/provider.h"
#include "platform/excel/cell_store.h"
#include "platform/excel/variant.h"

namespace platform::adodb {

// A rectangle of cell values, header row included when there is one. Cells are read once
// by the loader; a TableData must stay valid while it is read.
class TableData {
 public:
  virtual ~TableData() = default;
  virtual int Rows() const = 0;
  virtual int Columns() const = 0;
  // Calls `visit(column, value)` for every non-empty cell of row `row` (0-based), left to
  // right; empty cells are skipped.
  virtual void ReadRow(int row,
                       const std::function<void(int, const excel::Variant&)>& visit) const = 0;
  // Calls `visit(column, cell)` for every non-empty cell of row `row`, left to right, handing
  // out the stored cells themselves: they stay valid as long as this TableData, so the loader
  // binds their texts without copying them. Returns false, visiting nothing, when the data
  // holds no stored cells; ReadRow is then the way to read them.
  virtual bool ReadRowCells(int /*row*/,
                            const std::function<void(int, const excel::Cell&)>& /*visit*/) const {
    return false;
  }
  // Calls `visit(column, kind)` for every non-empty cell of row `row`: what the type
  // decision needs, without copying values. The default reads the values.
  virtual void ReadRowKinds(int row,
                            const std::function<void(int, excel::VariantKind)>& visit) const {
    ReadRow(row, [&](int column, const excel::Variant& value) { visit(column, value.Kind()); });
  }
};

class TableSource {
 public:
  virtual ~TableSource() = default;
  // The tables in the order the provider lists them.
  virtual std::vector<TableEntry> ListTables() const = 0;
  // The cells of the table called `name` ("Лист1$", "Итого", "Лист1$Итого", "Лист1$A1:C9"),
  // matched without regard to case; nullptr when there is none.
  virtual std::unique_ptr<TableData> OpenTable(std::string_view name) const = 0;
};

}  // namespace platform::adodb
