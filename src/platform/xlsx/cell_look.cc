// Resolving a cell format of the styles part into its look: the xf's font, fill, border,
// alignment and number format, with colours from the legacy palette and the default theme.
#include "platform/xlsx/cell_look.h"

#include <algorithm>
#include <cstdlib>

#include "platform/xlsx/styles.h"

namespace platform::xlsx {
namespace {

// The legacy palette (indexed colours 0-63); 64 and 65 are the system's text and background.
constexpr uint32_t kIndexed[] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x000000,
    0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC,
    0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF,
    0x800080, 0x800000, 0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF,
    0xFF99CC, 0xCC99FF, 0xFFCC99, 0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600,
    0x666699, 0x969696, 0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399,
    0x333333, 0x000000, 0xFFFFFF};
// The default Office theme in the order cells refer to it: light 1, dark 1, light 2, dark 2,
// accents 1 to 6, hyperlink, followed hyperlink. Files rarely change it; we do not read the
// theme part.
constexpr uint32_t kTheme[] = {0xFFFFFF, 0x000000, 0xE7E6E6, 0x44546A, 0x4472C4, 0xED7D31,
                               0xA5A5A5, 0xFFC000, 0x5B9BD5, 0x70AD47, 0x0563C1, 0x954F72};

// A negative tint scales each channel toward black, and a positive one moves it toward white by
// that fraction of the remaining distance, rounded and clamped per channel; e.g. a channel of 128
// with tint 0.5 becomes 128 + 127 * 0.5 = 191.5, rounded to 192, and with tint -0.5 it becomes 64.
uint32_t ApplyTint(uint32_t rgb, double tint) {
  auto channel = [&](int shift) {
    double c = (rgb >> shift) & 0xFF;
    c = tint < 0 ? c * (1 + tint) : c + (255 - c) * tint;
    return static_cast<uint32_t>(std::clamp(c + 0.5, 0.0, 255.0)) << shift;
  };
  return channel(16) | channel(8) | channel(0);
}

// An absent attribute gives the fallback, but text that atoi cannot read gives 0, not the
// fallback.
int IntOr(const std::string* text, int fallback) {
  return text == nullptr ? fallback : std::atoi(text->c_str());
}

// A present element without val counts as true, as does any val other than "0" or "false"; only an
// absent element is false.
bool BoolOf(const XmlNode* element) {
  if (element == nullptr) return false;
  const std::string* val = element->Attr("val");
  return val == nullptr || (*val != "0" && *val != "false");
}

// The colour element's attributes go to ResolveColor unchanged, so one element can never mix two
// colour sources.
uint32_t ColorOf(const XmlNode* element, uint32_t fallback) {
  if (element == nullptr) return fallback;
  return ResolveColor(element->Attr("rgb"), element->Attr("indexed"), element->Attr("theme"),
                      element->Attr("tint"), fallback);
}

// The n-th element child of a collection, or nullptr.
const XmlNode* NthElement(const XmlNode* parent, int n) {
  // Text nodes are skipped so that whitespace between elements does not shift the index. A
  // negative n, or an index past the last element, gives nullptr.
  if (parent == nullptr || n < 0) return nullptr;
  for (const XmlNode& child : parent->children) {
    if (child.IsText()) continue;
    if (n-- == 0) return &child;
  }
  return nullptr;
}

// The width is chosen from the style name first, and the pattern separately afterwards. For
// example, "mediumDashDot" gets width 2 and, through "DashDot", the Dashed pattern. "double" keeps
// Double because no later branch matches it. An edge without a colour is black.
BorderSide SideOf(const XmlNode* edge) {
  BorderSide side;
  if (edge == nullptr) return side;
  std::string style = edge->AttrOr("style", "none");
  // An explicit empty style counts as none, so that edge keeps width 0 and draws nothing.
  if (style == "none" || style.empty()) return side;
  side.width = 1;
  if (style == "medium" || style == "mediumDashed" || style == "mediumDashDot" ||
      style == "mediumDashDotDot" || style == "slantDashDot") {
    side.width = 2;
  } else if (style == "thick") {
    side.width = 3;
  } else if (style == "double") {
    side.width = 3;
    side.pattern = BorderSide::Pattern::Double;
  }
  if (style.find("ashed") != std::string::npos || style.find("DashDot") != std::string::npos ||
      style == "dashDot" || style == "dashDotDot") {
    side.pattern = BorderSide::Pattern::Dashed;
  } else if (style == "dotted" || style == "hair") {
    side.pattern = BorderSide::Pattern::Dotted;
  }
  side.rgb = ColorOf(edge->Child("color"), 0x000000);
  return side;
}

}  // namespace

// Only the first given of rgb, indexed and theme is used, in that order, and the alpha byte of rgb
// is masked off; e.g. "FF4472C4" gives 0x4472C4. An index outside its table keeps the fallback but
// still applies the tint. With none of the three, the fallback is returned untinted.
uint32_t ResolveColor(const std::string* rgb, const std::string* indexed, const std::string* theme,
                      const std::string* tint, uint32_t fallback) {
  uint32_t color = fallback;
  if (rgb != nullptr && !rgb->empty()) {
    color = static_cast<uint32_t>(std::strtoul(rgb->c_str(), nullptr, 16)) & 0xFFFFFFu;
  } else if (indexed != nullptr) {
    int i = std::atoi(indexed->c_str());
    if (i >= 0 && i < static_cast<int>(std::size(kIndexed))) color = kIndexed[i];
  } else if (theme != nullptr) {
    int i = std::atoi(theme->c_str());
    if (i >= 0 && i < static_cast<int>(std::size(kTheme))) color = kTheme[i];
  } else {
    return fallback;
  }
  if (tint != nullptr) color = ApplyTint(color, std::strtod(tint->c_str(), nullptr));
  return color;
}

// An xf index that does not exist falls back to the first xf, and with no cellXfs at all the
// default XfLook is returned. Font, fill and border ids are 0 when absent, and an id that names no
// element leaves that part at its default.
XfLook Styles::Look(int xf_index) const {
  XfLook look;
  const XmlNode* xf = NthElement(root_.Child("cellXfs"), xf_index);
  if (xf == nullptr) xf = NthElement(root_.Child("cellXfs"), 0);
  if (xf == nullptr) return look;

  // A custom format of the styles part wins over a built-in format with the same id.
  int format_id = IntOr(xf->Attr("numFmtId"), 0);
  auto custom = custom_formats_.find(format_id);
  look.number_format =
      custom != custom_formats_.end() ? custom->second : std::string(BuiltinFormatCode(format_id));

  if (const XmlNode* font = NthElement(root_.Child("fonts"), IntOr(xf->Attr("fontId"), 0))) {
    // A name element without val gives Calibri.
    if (const XmlNode* name = font->Child("name")) look.font_name = name->AttrOr("val", "Calibri");
    if (const XmlNode* size = font->Child("sz")) {
      double points = std::strtod(size->AttrOr("val", "11").c_str(), nullptr);
      // Sizes outside 1 to 409 points are ignored, so the default of 11 stays.
      if (points >= 1 && points <= 409) look.font_size = points;
    }
    look.bold = BoolOf(font->Child("b"));
    look.italic = BoolOf(font->Child("i"));
    look.strike = BoolOf(font->Child("strike"));
    // A u element without val means a single underline; only val "none" clears it.
    if (const XmlNode* u = font->Child("u")) look.underline = u->AttrOr("val", "single") != "none";
    look.font_rgb = ColorOf(font->Child("color"), 0x000000);
  }
  if (const XmlNode* fill = NthElement(root_.Child("fills"), IntOr(xf->Attr("fillId"), 0))) {
    if (const XmlNode* pattern = fill->Child("patternFill")) {
      std::string type = pattern->AttrOr("patternType", "none");
      // "none" and the gray hatching patterns give no fill colour, so fill_rgb stays empty.
      if (type != "none" && type != "gray125" && type != "gray0625") {
        uint32_t color = ColorOf(pattern->Child("fgColor"), 0xFFFFFF);
        // Solid fills draw fgColor. Other patterns draw their bgColor, and fall back to the
        // fgColor (or white) when bgColor is missing.
        if (type != "solid") color = ColorOf(pattern->Child("bgColor"), color);
        look.fill_rgb = color;
      }
    } else if (const XmlNode* gradient = fill->Child("gradientFill")) {
      // Drawn with its first stop's colour.
      if (const XmlNode* stop = gradient->Child("stop"))
        look.fill_rgb = ColorOf(stop->Child("color"), 0xFFFFFF);
    }
  }
  if (const XmlNode* border = NthElement(root_.Child("borders"), IntOr(xf->Attr("borderId"), 0))) {
    // When both are present, left and right win over start and end.
    look.left = SideOf(border->Child("left") ? border->Child("left") : border->Child("start"));
    look.right = SideOf(border->Child("right") ? border->Child("right") : border->Child("end"));
    look.top = SideOf(border->Child("top"));
    look.bottom = SideOf(border->Child("bottom"));
  }
  if (const XmlNode* align = xf->Child("alignment")) {
    // Unrecognised values, including "general", keep General.
    std::string h = align->AttrOr("horizontal", "general");
    if (h == "left")
      look.horizontal = HorizontalAlign::Left;
    else if (h == "center" || h == "centerContinuous" || h == "distributed")
      look.horizontal = HorizontalAlign::Center;
    else if (h == "right")
      look.horizontal = HorizontalAlign::Right;
    else if (h == "fill")
      look.horizontal = HorizontalAlign::Fill;
    else if (h == "justify")
      look.horizontal = HorizontalAlign::Justify;
    std::string v = align->AttrOr("vertical", "bottom");
    // "bottom" and any unrecognised value keep Bottom.
    if (v == "center" || v == "distributed" || v == "justify")
      look.vertical = VerticalAlign::Center;
    else if (v == "top")
      look.vertical = VerticalAlign::Top;
    std::string wrap = align->AttrOr("wrapText", "0");
    look.wrap = wrap == "1" || wrap == "true";
    // The indent is clamped to 0 to 250, and unreadable text gives 0.
    look.indent = std::clamp(IntOr(align->Attr("indent"), 0), 0, 250);
  }
  return look;
}

}  // namespace platform::xlsx
