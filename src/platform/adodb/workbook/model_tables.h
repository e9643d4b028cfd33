// ModelTables: the tables of a saved workbook file, taken from the workbook of the object
// model that was loaded from that file or last saved to it wherever what a table reads is
// still as in the file, and read from the file otherwise: the same answers as the file,
// without parsing it again.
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
  // `file` reads the file at `path`, which `model` was loaded from or saved to. The model is
  // read only while it lives, only while that file holds what the model knows it to hold
  // (xlsx::HoldsWorkbookFile, asked at every call: a save or another program may change the
  // file while a connection is open), and only by the thread that owns it, the one calling.
  ModelTables(const excel::Workbook& model, std::string path,
              std::shared_ptr<const SavedWorkbook> file);

  // The model's listing while its sheets and names are all as in the file; else the file's.
  std::vector<TableEntry> ListTables() const override;
  // The model's cells while the sheets, the sheet read and the names the lookup consults are
  // as in the file; else the file's (parsed then, once). Throws as SavedWorkbook does.
  std::unique_ptr<TableData> OpenTable(std::string_view name) const override;

 private:
  // The model's tables when the model lives, the file holds its contents and its sheets are
  // as in the file; else null. One per workbook and file contents, shared by every connection:
  // the listing and the bounds of the sheets are found once, not at every connection the
  // editor opens.
  std::shared_ptr<const WorkbookTables> AsInFile() const;

  const excel::Workbook* model_;
  std::weak_ptr<const void> model_lifetime_;
  std::string path_;
  std::shared_ptr<const SavedWorkbook> file_;
};

// Where a workbook provider on the file at `path` takes its tables from: a ModelTables over
// the one of `open_workbooks` (may be null) whose file it is, when the file holds what that
// workbook was loaded from or last saved as, else `file` itself, parsed now. Throws AdoError
// when the file must be parsed and cannot be.
std::shared_ptr<const TableSource> WorkbookSource(const WorkbookFile& file, const std::string& path,
                                                  const excel::Workbooks* open_workbooks);

}  // namespace platform::adodb
