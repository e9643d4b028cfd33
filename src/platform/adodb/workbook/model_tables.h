// ModelTables: the tables of a saved workbook file, taken from the workbook of the object
// model that was loaded from that file wherever what a table reads is still as loaded, and
// read from the file otherwise: the same answers as the file, without parsing it again.
#pragma once

#include <memory>
#include <string>

#include "platform/adodb/workbook/file_cache.h"
#include "platform/adodb/workbook/tables.h"

namespace platform::excel {
class Workbooks;
}

namespace platform::adodb {

class ModelTables : public TableSource {
 public:
  // `model` was loaded from the file `file` reads, and that file still holds the bytes it was
  // loaded from (see WorkbookSource). The model is read only while it lives and only by the
  // thread that owns it, the one calling here.
  ModelTables(const excel::Workbook& model, std::shared_ptr<const SavedWorkbook> file);

  // The model's listing while its sheets and names are all as loaded; else the file's.
  std::vector<TableEntry> ListTables() const override;
  // The model's cells while the sheets, the sheet read and the names the lookup consults are
  // as loaded; else the file's (parsed then, once). Throws as SavedWorkbook does.
  std::unique_ptr<TableData> OpenTable(std::string_view name) const override;

 private:
  bool SheetsAsLoaded() const;

  const excel::Workbook* model_;
  std::weak_ptr<const void> model_lifetime_;
  WorkbookTables model_tables_;
  std::shared_ptr<const SavedWorkbook> file_;
};

// Where a workbook provider on the file at `path` takes its tables from: a ModelTables over
// the one of `open_workbooks` (may be null) loaded from that file when the file still holds
// the very bytes it was loaded from, else `file` itself, parsed now. Throws AdoError when the
// file must be parsed and cannot be.
std::shared_ptr<const TableSource> WorkbookSource(const WorkbookFile& file, const std::string& path,
                                                  const excel::Workbooks* open_workbooks);

}  // namespace platform::adodb
