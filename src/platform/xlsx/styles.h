// Styles: the package's styles part. Keeps the file's own formats untouched and, for cells
// the object model formatted (borders, bold, fills, font colours, number formats), derives
// new cell formats from the cell's original one, so that everything else about the cell's
// look stays as the file had it.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/excel/style.h"
#include "platform/xlsx/cell_look.h"
#include "platform/xlsx/xml_node.h"

namespace platform::xlsx {

class Styles {
 public:
  // A minimal style sheet for a workbook that was never loaded from a file.
  static Styles Default();
  // Throws PartError naming `part`.
  static Styles Parse(std::string_view document, const std::string& part);

  // Number of cell formats (cellXfs) the file defines.
  int XfCount() const { return static_cast<int>(is_date_.size()); }
  // True when cell format `xf` shows numbers as dates or times.
  bool IsDateXf(int xf) const { return xf >= 0 && xf < XfCount() && is_date_[xf]; }
  // The cell format for a model style: its base format, or one derived from it for the
  // overrides. `force_date` asks for a date format when the base has none (a date value
  // written into a general cell). Adds entries as needed; Changed() then turns true.
  int XfFor(const excel::CellStyle& style, bool force_date);
  bool Changed() const { return changed_; }
  // How cell format `xf` looks (font, fill, borders, alignment, number format code), for
  // drawing cells; an index outside the table gives the look of format 0. In cell_look.cc.
  XfLook Look(int xf) const;
  std::string Write() const;

 private:
  XmlNode& Collection(std::string_view local);
  int AddTo(std::string_view collection, XmlNode item);
  int NumberFormatId(const std::string& code);
  int DeriveFont(int base, const excel::CellStyle& style);
  int DeriveBorder(int base, const excel::CellStyle& style);
  int AddSolidFill(uint32_t rgb);

  XmlNode root_;
  std::string prefix_;
  std::vector<bool> is_date_;                  // by cellXfs index
  std::map<int, std::string> custom_formats_;  // numFmtId -> code
  std::map<std::string, int> derived_;         // key of a derived xf -> its index
  std::map<std::string, int> added_items_;     // collection + serialized item -> index
  bool changed_ = false;
};

// True when a number format code shows dates or times: built-in ids 14-22 and 45-47, and
// codes with d, m, y, h or s outside quoted text, brackets and escapes.
bool IsDateFormatId(int id);
// The code of a built-in number format ("0.00" for 2); "General" for an unknown id.
std::string_view BuiltinFormatCode(int id);
bool IsDateFormatCode(std::string_view code);

}  // namespace platform::xlsx
