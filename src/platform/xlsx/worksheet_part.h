// The worksheet part: a sheet's cells streamed into the object model's cell store, and the
// sheet written back from the model plus the markup the model does not hold.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/excel/style.h"
#include "platform/excel/worksheet.h"
#include "platform/xlsx/file_state.h"
#include "platform/xlsx/parallel_deflate.h"
#include "platform/xlsx/shared_strings.h"
#include "platform/xlsx/styles.h"

namespace platform::xlsx {

class Package;

// What reading every sheet of one workbook shares.
struct SheetLoadContext {
  Package* package = nullptr;
  const Styles* styles = nullptr;
  const SharedStringTable* shared_strings = nullptr;
  excel::StyleTable* style_table = nullptr;
  bool date1904 = false;
  uint64_t text_bytes = 0;      // cell text materialised so far
  uint64_t max_text_bytes = 0;  // cap on it (a few huge shared texts referenced by many cells)
  // Model style index of each cell format, filled as cells use them.
  std::unordered_map<int, uint32_t> style_of_xf;
};

// Reads `part` into `sheet`, recording what the model does not hold in `state`. Throws
// PartError for malformed markup, references outside the sheet, unknown cell types, values
// that do not read as their type, and caps passed.
void ReadWorksheet(SheetLoadContext& context, const std::string& part, excel::Worksheet& sheet,
                   SheetState& state);

// What writing every sheet of one workbook shares.
struct SheetSaveContext {
  Styles* styles = nullptr;
  SharedStringsWriter* shared_strings = nullptr;
  const excel::StyleTable* style_table = nullptr;
  bool date1904 = false;
  // Namespaces of a sheet the program added: those of the workbook's own flavour.
  std::string main_namespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  std::string relationships_namespace =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  bool active = false;               // this sheet is the workbook's active sheet
  bool wrote_model_formula = false;  // set when a formula the program wrote was saved
  size_t raw_formula_cells = 0;      // formula cells written back as loaded
  // File cell format of each model style; -1 until computed (second slot: forced date).
  std::vector<int> xf_of_style[2];
};

// Writes the sheet's markup into `out` as it goes (flushing it row by row, so that a large
// sheet is compressed while it is written rather than held whole). `state` is nullptr for a
// sheet the program added. Throws std::bad_alloc when compressing fails.
void WriteWorksheet(SheetSaveContext& context, const excel::Worksheet& sheet,
                    const SheetState* state, DeflateStream& out);

}  // namespace platform::xlsx
