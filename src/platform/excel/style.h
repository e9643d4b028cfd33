// Cell formatting the object model sets (borders, autoformat looks) on top of the style a
// loaded file gave the cell, kept in a per-workbook table of distinct styles.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::excel {

// The host's border line styles and weights (xlContinuous, xlThin...).
enum class LineStyle : int {
  None = -4142,
  Continuous = 1,
  Dash = -4115,
  Dot = -4118,
  Double = -4119
};
enum class BorderWeight : int { Hairline = 1, Thin = 2, Medium = -4138, Thick = 4 };
// The host's Borders() indexes.
enum class BorderIndex : int {
  EdgeLeft = 7,
  EdgeTop = 8,
  EdgeBottom = 9,
  EdgeRight = 10,
  InsideVertical = 11,
  InsideHorizontal = 12,
};

struct BorderLine {
  LineStyle style = LineStyle::None;
  BorderWeight weight = BorderWeight::Thin;
  auto operator<=>(const BorderLine&) const = default;
};

// One cell style. A field left unset keeps what the base style has.
struct CellStyle {
  int32_t base_xf = -1;  // style index in the loaded file (-1: the file's default)
  std::optional<BorderLine> left, right, top, bottom;
  std::optional<bool> bold, italic;
  std::optional<uint32_t> fill_rgb;  // 0xRRGGBB solid fill
  std::optional<uint32_t> font_rgb;  // 0xRRGGBB font colour
  std::optional<std::string> number_format;
  bool quote_prefix = false;  // the text was typed with a leading apostrophe
  auto operator<=>(const CellStyle&) const = default;
};

// The distinct styles of a workbook; index 0 is the default style. Indexes stay valid.
class StyleTable {
 public:
  StyleTable();
  // The index of an equal style, adding it when new.
  uint32_t Intern(const CellStyle& style);
  const CellStyle& Get(uint32_t index) const { return styles_[index]; }
  size_t Count() const { return styles_.size(); }

 private:
  std::vector<CellStyle> styles_;
  std::map<CellStyle, uint32_t> index_;
};

}  // namespace platform::excel
