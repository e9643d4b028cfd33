// SaveWorkbook: writes the object model to an .xlsx file. Cells the program wrote come from
// the model; cells it left alone keep their markup (formula, cached value, rich text, style);
// parts the model does not hold (charts, drawings, images, comments, themes, pivot tables,
// macros, custom XML, printer settings...) are copied byte for byte from the loaded file.
//
// Lumora does not evaluate formulas: when the program wrote any formula, the workbook is
// marked for full recalculation on opening (calcPr fullCalcOnLoad), and a formula cell the
// program wrote carries no cached value until a spreadsheet application computes it.
#pragma once

#include <string>

#include "platform/excel/workbook.h"
#include "platform/xlsx/atomic_file.h"
#include "platform/xlsx/parallel_deflate.h"

namespace platform::xlsx {

struct SaveOptions {
  // zlib level for the parts written anew; 1 trades a slightly larger file for speed.
  int compression_level = 1;
  const FileFaults* faults = nullptr;             // tests only
  const DeflateFaults* deflate_faults = nullptr;  // tests only
};

// Saves atomically: the file at `path` is replaced only when the new one is completely on disk;
// on failure it is left as it was and XlsxError says why. On success the workbook's FullName
// becomes `path`, and the workbook counts as saved to it (RecordSavedFile): readers of that
// file may take the model's cells until they change.
void SaveWorkbook(excel::Workbook& workbook, const std::string& path,
                  const SaveOptions& options = {});

// The bytes of the .xlsx file SaveWorkbook would write. `file_label` names the file in errors.
std::string SaveWorkbookToBytes(const excel::Workbook& workbook, const std::string& file_label,
                                const SaveOptions& options = {});

}  // namespace platform::xlsx
