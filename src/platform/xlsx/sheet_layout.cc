// Reading row heights and default sizes from the markup the loader kept for a sheet.
#include "platform/xlsx/sheet_layout.h"

#include <cstdlib>
#include <string_view>

#include "platform/xlsx/file_state.h"

namespace platform::xlsx {
namespace {

// The value of attribute `key` in attribute markup such as ` ht="30" customHeight="1"`.
bool AttributeIn(std::string_view markup, std::string_view key, std::string_view* value) {
  size_t at = 0;
  while ((at = markup.find(key, at)) != std::string_view::npos) {
    bool starts = at == 0 || markup[at - 1] == ' ';
    size_t quote = at + key.size();
    if (starts && markup.substr(quote, 2) == "=\"") {
      size_t end = markup.find('"', quote + 2);
      if (end == std::string_view::npos) return false;
      *value = markup.substr(quote + 2, end - quote - 2);
      return true;
    }
    at = quote;
  }
  return false;
}

}  // namespace

SheetLayout ReadSheetLayout(const excel::Worksheet& sheet) {
  SheetLayout layout;
  const auto* state = dynamic_cast<const SheetState*>(sheet.FileState());
  if (state == nullptr) return layout;
  for (const XmlNode& child : state->root.children) {
    if (child.IsText() || child.Local() != "sheetFormatPr") continue;
    if (const std::string* h = child.Attr("defaultRowHeight")) {
      double points = std::strtod(h->c_str(), nullptr);
      if (points > 0 && points <= 409) layout.default_row_height = points;
    }
    if (const std::string* w = child.Attr("defaultColWidth")) {
      double width = std::strtod(w->c_str(), nullptr);
      if (width > 0 && width <= 255) layout.default_column_width = width;
    } else if (const std::string* base = child.Attr("baseColWidth")) {
      // The host pads the base width (in characters) with a few pixels of margin.
      double width = std::strtod(base->c_str(), nullptr);
      if (width > 0 && width <= 255) layout.default_column_width = width + 0.71;
    }
  }
  for (const auto& [row, markup] : state->row_attributes) {
    std::string_view value;
    if (AttributeIn(markup, "hidden", &value) && (value == "1" || value == "true")) {
      layout.row_heights.emplace_back(row, 0.0);
    } else if (AttributeIn(markup, "ht", &value)) {
      double points = std::strtod(std::string(value).c_str(), nullptr);
      if (points >= 0 && points <= 409) layout.row_heights.emplace_back(row, points);
    }
  }
  return layout;
}

}  // namespace platform::xlsx
