// XfLook: how a cell format of the styles part looks once its font, fill, borders, alignment
// and number format are resolved (theme and indexed colours turned into RGB), for drawing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform::xlsx {

// One edge of a cell. `width` is 0 (none), 1 (hair or thin), 2 (medium) or 3 (thick).
struct BorderSide {
  enum class Pattern { Solid, Dashed, Dotted, Double };
  int width = 0;
  Pattern pattern = Pattern::Solid;
  uint32_t rgb = 0;  // 0xRRGGBB
};

enum class HorizontalAlign { General, Left, Center, Right, Fill, Justify };
enum class VerticalAlign { Bottom, Center, Top };

struct XfLook {
  std::string font_name = "Calibri";
  double font_size = 11;  // points
  bool bold = false, italic = false, underline = false, strike = false;
  uint32_t font_rgb = 0;
  std::optional<uint32_t> fill_rgb;  // a solid or patterned fill's foreground colour
  BorderSide left, right, top, bottom;
  HorizontalAlign horizontal = HorizontalAlign::General;
  VerticalAlign vertical = VerticalAlign::Bottom;
  bool wrap = false;
  int indent = 0;
  std::string number_format = "General";
};

// The RGB of an Office colour element's attributes: rgb="AARRGGBB", indexed="n" from the
// legacy palette, or theme="n" from the default Office theme, lightened or darkened by tint.
// `fallback` when none is given.
uint32_t ResolveColor(const std::string* rgb, const std::string* indexed, const std::string* theme,
                      const std::string* tint, uint32_t fallback);

}  // namespace platform::xlsx
