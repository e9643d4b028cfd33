// WorkbookTables: the tables the workbook provider finds in a workbook of the object model,
// named as the host names them: every sheet as "Name$" (in single quotes when the name needs
// them in a reference, "'Лист 1$'"), every workbook name as "Name", every sheet-scoped name
// as "Sheet$Name" (hidden system names such as "Лист1$_FilterDatabase" included), and
// explicit ranges "Sheet$A1:C9". Very hidden and hidden sheets are tables like any other.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/adodb/workbook/table_source.h"
#include "platform/excel/workbook.h"

namespace platform::adodb {

class WorkbookTables : public TableSource {
 public:
  // Reads `workbook`, which must stay unchanged while tables are read from it; `keep_alive`
  // owns whatever keeps it alive (may be null when the caller guarantees it).
  WorkbookTables(std::shared_ptr<const void> keep_alive, const excel::Workbook& workbook)
      : keep_alive_(std::move(keep_alive)), workbook_(&workbook) {}

  // Sorted by name without regard to case, as the host's schema lists tables; every entry
  // has the type "TABLE". Names that refer to no range (constants, formulas) are no tables.
  // Made at the first call and kept, since the workbook does not change.
  std::vector<TableEntry> ListTables() const override;
  // A sheet's table is the block from its first to its last cell holding a value; a name's
  // or a range's table is exactly its area.
  std::unique_ptr<TableData> OpenTable(std::string_view name) const override;

  // For a workbook of the object model that may change between calls (`keep_alive` null):
  // OpenTable's answer when everything the lookup consults is as the file layer loaded it
  // (the sheet read, its name and the names of every key looked at, see
  // Worksheet::CellsChangedSinceLoad and excel::Names::AsLoaded); nothing when one of them
  // changed, and the table must then come from the file. The caller checks first that the
  // workbook's sheets are as loaded (excel::Workbook::SheetsAsLoaded).
  std::optional<std::unique_ptr<TableData>> OpenAsLoaded(std::string_view name) const;

 private:
  // OpenTable; with `as_loaded`, sets `refused` instead when the lookup consults a change.
  std::unique_ptr<TableData> Open(std::string_view name, bool as_loaded, bool& refused) const;
  std::shared_ptr<const void> keep_alive_;
  const excel::Workbook* workbook_;
  // The block of a sheet's values, found once per sheet (a walk over every row).
  std::optional<excel::Area> SheetBounds(const excel::Worksheet& sheet) const;

  mutable std::once_flag listed_;
  mutable std::mutex bounds_mutex_;
  mutable std::map<const excel::Worksheet*, std::optional<excel::Area>> bounds_;
  mutable std::vector<TableEntry> listing_;  // made by the first ListTables
};

}  // namespace platform::adodb
