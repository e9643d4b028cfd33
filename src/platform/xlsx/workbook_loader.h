// LoadWorkbook: opens an .xlsx file into the object model: cells, formulas with their cached
// values, sheets with their visibility, names, merged areas, list validations, autofilters,
// selection, column widths and cell styles; the rest of the file is kept for the next save.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/excel/application.h"
#include "platform/excel/workbook.h"
#include "platform/xlsx/package.h"

namespace platform::xlsx {

struct LoadOptions {
  PackageLimits package;
  // Cap on the text all cells hold together: a small file can make many cells refer to one
  // huge shared text. Real workbooks stay far below it.
  uint64_t max_cell_text_bytes = uint64_t{1} << 30;
  uint64_t max_file_bytes = uint64_t{2} << 30;
};

// Loads the file and hands the workbook to the application (Workbooks::Adopt), which makes it
// active. Throws XlsxError naming the file and, where one is at fault, the part: for a file
// that cannot be read, is no zip, no workbook, or is damaged, hostile or over a cap. Nothing
// is added to the application when loading fails.
excel::Workbook& LoadWorkbook(const std::string& path, excel::Application& app,
                              const LoadOptions& options = {});

// Reads the file into a workbook of `app` without adopting it: the caller hands it to
// app.GetWorkbooks().Adopt. Reading keeps a reference to `app` and touches nothing else of it,
// so it may run on another thread while the application is in use (a window reads its first
// file while it is being built). Same errors as LoadWorkbook.
std::unique_ptr<excel::Workbook> ReadWorkbookFile(const std::string& path, excel::Application& app,
                                                  const LoadOptions& options = {});

// Loads a workbook from the bytes of an .xlsx file without adopting it; `file_label` names it
// in errors and becomes its FullName. Same errors as LoadWorkbook.
std::unique_ptr<excel::Workbook> LoadWorkbookFromBytes(std::shared_ptr<const std::string> bytes,
                                                       const std::string& file_label,
                                                       excel::Application& app,
                                                       const LoadOptions& options = {});

// True when the sheet came from a file with its protection switched on (a sheetProtection
// element with sheet="1" or "true"); the model does not enforce it, the commands respect it.
bool SheetProtected(const excel::Worksheet& sheet);

}  // namespace platform::xlsx
