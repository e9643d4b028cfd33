// The file layer's memory of a loaded workbook and its sheets: the original package and the
// markup the object model does not hold, so that a save writes it back.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/excel/reference.h"
#include "platform/excel/workbook.h"
#include "platform/excel/worksheet.h"
#include "platform/xlsx/atomic_file.h"
#include "platform/xlsx/content_types.h"
#include "platform/xlsx/relationships.h"
#include "platform/xlsx/styles.h"
#include "platform/xlsx/xml_node.h"

namespace platform::xlsx {

// A list validation as loaded: the model's copy (to tell whether the program changed it) and
// the element it came from (prompts, error texts and flags are written back from it).
struct LoadedValidation {
  excel::Area area;
  std::string formula1;
  size_t element;  // index into SheetState::validation_elements
};

class SheetState : public excel::SheetFileState {
 public:
  uint64_t serial = 0;    // identifies the sheet across renames and moves
  std::string part;       // "xl/worksheets/sheet1.xml"
  XmlNode sheet_element;  // its <sheet> entry of the workbook part
  XmlNode root;           // the worksheet element; children: the elements beside the cells,
                          // with an empty "sheetData" element where the cells go
  std::vector<std::pair<int, std::string>> row_attributes;  // row -> markup of its attributes
                                                            // other than r and spans
  // Validations: every element as loaded; list ones also reach the model.
  std::vector<XmlNode> validation_elements;
  std::vector<LoadedValidation> list_validations;
  std::optional<excel::Area> loaded_autofilter;
  excel::Area loaded_selection;
  int loaded_active_row = 1;
  int loaded_active_column = 1;
  std::map<int, double> loaded_widths;
  size_t formula_cells = 0;  // cells that carried a formula when loaded
  // The shared texts the loaded cells refer to (by item; empty when none) and how many cells
  // do: a save that copies the part as it was keeps these items where they were.
  std::vector<bool> shared_texts;
  uint64_t shared_text_cells = 0;
  // Shared formula groups: group index -> master cell (row, column).
  std::map<int, std::pair<int, int>> shared_masters;
};

// A sheet the object model does not hold (a chart sheet, dialog sheet or macro sheet): its
// <sheet> entry is written back in place and its parts are kept.
struct OpaqueSheet {
  XmlNode sheet_element;
  uint64_t after_serial = 0;  // the worksheet it followed (0: the first position)
  uint64_t serial = 0;
};

// A defined name the object model refused (an unusual name or reference): written back as it
// was, scoped to the same sheet while that sheet exists.
struct RawName {
  XmlNode element;
  uint64_t scope_serial = 0;  // 0: workbook-wide
};

class FileContents;

class WorkbookState : public excel::WorkbookFileState {
 public:
  std::shared_ptr<const std::string> package_bytes;  // the file as loaded
  // What the file holds as far as this workbook knows: made from package_bytes at the first
  // question, replaced by each save (loaded_file.h).
  std::shared_ptr<const FileContents> known_contents;
  // The file on disk this workbook was last loaded from or saved to (links followed, made
  // canonical) and the version it read or wrote there: a save to that file refuses to
  // replace another version.
  std::string disk_file;
  std::optional<FileStamp> disk_stamp;
  std::string workbook_part = "xl/workbook.xml";
  XmlNode workbook_root;
  Relationships workbook_rels;
  Relationships root_rels;
  ContentTypes content_types;
  std::string styles_part;
  Styles styles;
  std::string shared_strings_part;
  std::string main_namespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  bool strict = false;  // the strict flavour of the format (other namespace and type names)
  bool date1904 = false;
  std::vector<OpaqueSheet> opaque_sheets;
  std::vector<RawName> raw_names;
  // Attributes of defined names the object model does not hold (LibreOffice's
  // function="false" vbProcedure="false", a comment...), written back with the name:
  // (scope serial or 0, upper-cased name) -> attributes in file order.
  std::map<std::pair<uint64_t, std::string>, std::vector<std::pair<std::string, std::string>>>
      name_attributes;
  std::vector<std::string> loaded_sheet_parts;  // every worksheet part as loaded
  uint64_t next_serial = 1;
};

}  // namespace platform::xlsx
