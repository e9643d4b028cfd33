// Styles: reading cell formats, recognising date formats and deriving formats for the
// formatting the object model applies.
#include "platform/xlsx/styles.h"

#include <charconv>
#include <cstdio>

#include "platform/xlsx/xlsx_error.h"

namespace platform::xlsx {
namespace {

// The order the style sheet's top-level collections must keep. Collection ranks a missing
// collection by this list so that it lands in its place rather than at the end.
constexpr std::string_view kStyleSheetOrder[] = {"numFmts",      "fonts",   "fills",      "borders",
                                                 "cellStyleXfs", "cellXfs", "cellStyles", "dxfs",
                                                 "tableStyles",  "colors",  "extLst"};
// The order of a font's child elements. DeriveFont inserts b, i and color by their rank here.
constexpr std::string_view kFontOrder[] = {"b",       "i",      "strike", "condense",  "extend",
                                           "outline", "shadow", "u",      "vertAlign", "sz",
                                           "color",   "name",   "family", "charset",   "scheme"};
// The order of a border's edge elements. DeriveBorder inserts a missing edge by its rank here.
constexpr std::string_view kBorderOrder[] = {"start",  "left",     "end",      "right",     "top",
                                             "bottom", "diagonal", "vertical", "horizontal"};

// Gives the position of `local` in `order`, or `count` for a name the list lacks, so unknown
// elements rank after every listed one. For example, Rank("fills", kStyleSheetOrder, 11) is 2 and
// Rank("other", kStyleSheetOrder, 11) is 11.
int Rank(std::string_view local, const std::string_view* order, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (order[i] == local) return static_cast<int>(i);
  }
  return static_cast<int>(count);
}

// Inserts `child` into `parent` before the first element child of a higher rank.
template <size_t N>
XmlNode& InsertOrdered(XmlNode& parent, XmlNode child, const std::string_view (&order)[N]) {
  // Text children are passed over. A child of equal rank stays ahead of the new one. A child whose
  // name is unlisted has rank N, so no existing element outranks it and it is appended.
  int rank = Rank(child.Local(), order, N);
  size_t at = parent.children.size();
  for (size_t i = 0; i < parent.children.size(); ++i) {
    const XmlNode& c = parent.children[i];
    if (!c.IsText() && Rank(c.Local(), order, N) > rank) {
      at = i;
      break;
    }
  }
  // The returned reference points into parent.children, so it is good only until that vector next
  // grows or has a child inserted.
  parent.children.insert(parent.children.begin() + static_cast<long>(at), std::move(child));
  return parent.children[at];
}

// Parses leading decimal digits and ignores what follows them, so "12x" gives 12. Null text, a
// leading sign or space, no digits, or a value beyond int's range all give `fallback`.
int ToInt(const std::string* text, int fallback) {
  if (text == nullptr) return fallback;
  int value = fallback;
  auto result = std::from_chars(text->data(), text->data() + text->size(), value);
  return result.ec == std::errc() ? value : fallback;
}

// The pointers point into parent.children and go stale as soon as that vector gains a child.
std::vector<XmlNode*> Elements(XmlNode& parent) {
  std::vector<XmlNode*> out;
  for (auto& child : parent.children) {
    if (!child.IsText()) out.push_back(&child);
  }
  return out;
}

// The full markup of an item. AddTo uses it as the identity of an item when it looks for
// duplicates.
std::string Serialize(const XmlNode& node) {
  std::string out;
  XmlWriter writer(&out);
  node.Write(writer);
  return out;
}

// Writes alpha FF and then the low 24 bits as six upper-case hex digits, so 0x1F4E79 gives
// "FF1F4E79". Any higher bits of `rgb` are dropped.
std::string Argb(uint32_t rgb) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "FF%06X", rgb & 0xFFFFFFu);
  return buffer;
}

// Maps a model line to a border style name. Null for LineStyle::None tells DeriveBorder to leave
// the edge empty, which draws no line. A double line ignores its weight.
const char* BorderStyleName(const excel::BorderLine& line) {
  using excel::BorderWeight;
  using excel::LineStyle;
  switch (line.style) {
    case LineStyle::None:
      return nullptr;
    case LineStyle::Double:
      return "double";
    case LineStyle::Dot:
      return line.weight == BorderWeight::Hairline ? "hair" : "dotted";
    case LineStyle::Dash:
      return line.weight == BorderWeight::Medium || line.weight == BorderWeight::Thick
                 ? "mediumDashed"
                 : "dashed";
    case LineStyle::Continuous:
      switch (line.weight) {
        case BorderWeight::Hairline:
          return "hair";
        case BorderWeight::Thin:
          return "thin";
        case BorderWeight::Medium:
          return "medium";
        case BorderWeight::Thick:
          return "thick";
      }
  }
  // Reached for a style or a continuous weight that the cases above do not list.
  return "thin";
}

struct BuiltinFormat {
  int id;
  const char* code;
};
// Built-in number formats by id. BuiltinFormatCode looks codes up here by id, and NumberFormatId
// looks ids up by exact code, so a built-in code never becomes a custom format.
constexpr BuiltinFormat kBuiltinFormats[] = {{0, "General"},
                                             {1, "0"},
                                             {2, "0.00"},
                                             {3, "#,##0"},
                                             {4, "#,##0.00"},
                                             {9, "0%"},
                                             {10, "0.00%"},
                                             {11, "0.00E+00"},
                                             {12, "# ?/?"},
                                             {13, "# ?\?/??"},
                                             {14, "mm-dd-yy"},
                                             {15, "d-mmm-yy"},
                                             {16, "d-mmm"},
                                             {17, "mmm-yy"},
                                             {18, "h:mm AM/PM"},
                                             {19, "h:mm:ss AM/PM"},
                                             {20, "h:mm"},
                                             {21, "h:mm:ss"},
                                             {22, "m/d/yy h:mm"},
                                             {37, "#,##0 ;(#,##0)"},
                                             {38, "#,##0 ;[Red](#,##0)"},
                                             {39, "#,##0.00;(#,##0.00)"},
                                             {40, "#,##0.00;[Red](#,##0.00)"},
                                             {45, "mm:ss"},
                                             {46, "[h]:mm:ss"},
                                             {47, "mmss.0"},
                                             {48, "##0.0E+0"},
                                             {49, "@"}};

// The sheet Default parses. It has one font, one border, one style format, two fills and a single
// cell format at index 0, whose ids are all 0.
constexpr char kDefaultStyleSheet[] =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><color theme=\"1\"/><name val=\"Calibri\"/>"
    "<family val=\"2\"/><scheme val=\"minor\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
    "</cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "</cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "<dxfs count=\"0\"/><tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium2\" "
    "defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>";

}  // namespace

// Linear search of the built-in table. An id that is absent, such as 5 or 164, reads as "General".
std::string_view BuiltinFormatCode(int id) {
  for (const BuiltinFormat& f : kBuiltinFormats) {
    if (f.id == id) return f.code;
  }
  return "General";
}

// Ids 14 to 22 and 45 to 47 are the built-in date and time formats. Ids 37 to 40, for example, are
// numeric.
bool IsDateFormatId(int id) { return (id >= 14 && id <= 22) || (id >= 45 && id <= 47); }

// Scans the code once, skipping quoted text, bracketed sections and escaped characters, and
// reports true at the first date or time letter it meets outside them. For example, "0.00E+00" is
// false, "[Red]0.00" is false, "\"days\"0" is false and "dd.mm.yyyy" is true.
bool IsDateFormatCode(std::string_view code) {
  for (size_t i = 0; i < code.size(); ++i) {
    char c = code[i];
    switch (c) {
      case '"': {
        size_t end = code.find('"', i + 1);
        // An unterminated quote or bracket ends the scan as no date.
        if (end == std::string_view::npos) return false;
        i = end;
        break;
      }
      case '[': {
        size_t end = code.find(']', i + 1);
        if (end == std::string_view::npos) return false;
        // Elapsed time ([h], [mm], [ss]) is a time format; colours and locales are not.
        std::string_view inside = code.substr(i + 1, end - i - 1);
        // The bracket counts only when every character in it is h, m or s. "[mm]" and "[h]" are
        // true, while "[Magenta]" and "[$-409]" are skipped.
        if (!inside.empty() &&
            (inside[0] == 'h' || inside[0] == 'H' || inside[0] == 'm' || inside[0] == 'M' ||
             inside[0] == 's' || inside[0] == 'S') &&
            inside.find_first_not_of("hHmMsS") == std::string_view::npos) {
          return true;
        }
        i = end;
        break;
      }
      case '\\':
      case '_':
      case '*':
        // "\d" shows a literal d, so "0\d" is no date.
        ++i;  // the next character is literal or a fill/space width
        break;
      // Any of these letters outside quotes, brackets and escapes makes the code a date or time,
      // because m, h and s mark minutes, hours and seconds.
      case 'd':
      case 'D':
      case 'm':
      case 'M':
      case 'y':
      case 'Y':
      case 'h':
      case 'H':
      case 's':
      case 'S':
        return true;
      default:
        break;
    }
  }
  return false;
}

// The part name appears only in errors the parse might raise.
Styles Styles::Default() { return Parse(kDefaultStyleSheet, "xl/styles.xml"); }

// Custom formats are read first because deciding whether a cell format is a date needs them. A
// custom numFmt with the same id as a built-in one replaces it, so a numFmt 14 with code "0.00"
// makes cell formats using id 14 non-dates.
Styles Styles::Parse(std::string_view document, const std::string& part) {
  Styles styles;
  styles.root_ = ParseXmlTree(document, part);
  // New elements take the root's prefix so they land in the document's own namespace.
  styles.prefix_ = styles.root_.Prefix();
  if (XmlNode* formats = styles.root_.Child("numFmts")) {
    for (XmlNode* f : Elements(*formats)) {
      if (f->Local() != "numFmt") continue;
      int id = ToInt(f->Attr("numFmtId"), -1);
      // A numFmt whose id is missing or not a number is skipped. A later numFmt with the same id
      // overwrites an earlier one.
      if (id >= 0) styles.custom_formats_[id] = f->AttrOr("formatCode", "");
    }
  }
  if (XmlNode* xfs = styles.root_.Child("cellXfs")) {
    for (XmlNode* xf : Elements(*xfs)) {
      if (xf->Local() != "xf") continue;
      // An xf without a numFmtId counts as format 0, General, which is no date.
      int id = ToInt(xf->Attr("numFmtId"), 0);
      auto custom = styles.custom_formats_.find(id);
      bool date = custom != styles.custom_formats_.end() ? IsDateFormatCode(custom->second)
                                                         : IsDateFormatId(id);
      // One flag per xf element, in order, so is_date_[i] describes the i-th cell format and
      // XfCount equals their number.
      styles.is_date_.push_back(date);
    }
  }
  return styles;
}

// Returns the existing collection or inserts an empty one with count 0 at its ordered place.
// Inserting into root_.children can move every other collection, so references taken earlier must
// not be used after this call.
XmlNode& Styles::Collection(std::string_view local) {
  if (XmlNode* existing = root_.Child(local)) return *existing;
  XmlNode node;
  node.name = prefix_ + std::string(local);
  node.SetAttr("count", "0");
  return InsertOrdered(root_, std::move(node), kStyleSheetOrder);
}

// Returns the index of an identical item already added through AddTo in this session instead of
// adding it again. Items that came from the file are not in added_items_, so an identical one
// still gets a new index. The index is the number of element children before the push, which is
// the item's position among them.
int Styles::AddTo(std::string_view collection, XmlNode item) {
  std::string key = std::string(collection) + "|" + Serialize(item);
  auto found = added_items_.find(key);
  if (found != added_items_.end()) return found->second;
  XmlNode& parent = Collection(collection);
  int index = static_cast<int>(Elements(parent).size());
  parent.children.push_back(std::move(item));
  parent.SetAttr("count", std::to_string(index + 1));
  added_items_.emplace(std::move(key), index);
  changed_ = true;
  return index;
}

// Reuse comes first: the built-in id for an exactly equal code, then the lowest custom id with
// that code. Only then is a new id made.
int Styles::NumberFormatId(const std::string& code) {
  for (const auto& builtin : kBuiltinFormats) {
    if (code == builtin.code) return builtin.id;
  }
  for (const auto& [id, existing] : custom_formats_) {
    if (existing == code) return id;
  }
  int id = 164;
  // The new id is never below 164 and is one above the highest custom id. Custom ids {164, 170}
  // give 171. A file whose only custom id is 5 gives 164. An empty map also gives 164.
  if (!custom_formats_.empty()) id = std::max(id, custom_formats_.rbegin()->first + 1);
  custom_formats_[id] = code;
  XmlNode node;
  node.name = prefix_ + "numFmt";
  node.SetAttr("numFmtId", std::to_string(id));
  node.SetAttr("formatCode", code);
  XmlNode& formats = Collection("numFmts");
  formats.children.push_back(std::move(node));
  formats.SetAttr("count", std::to_string(Elements(formats).size()));
  changed_ = true;
  return id;
}

// Copies font `base` by value, or starts an empty font when `base` is out of range, then applies
// bold, italic and colour. AddTo then reuses an identical derived font, so the same overrides on
// the same base share one font index.
int Styles::DeriveFont(int base, const excel::CellStyle& style) {
  XmlNode font;
  XmlNode& fonts = Collection("fonts");
  auto items = Elements(fonts);
  if (base >= 0 && base < static_cast<int>(items.size())) {
    // The copy is made before anything else can add to fonts, while the pointers from Elements are
    // still valid.
    font = *items[static_cast<size_t>(base)];
  } else {
    font.name = prefix_ + "font";
  }
  // An unset flag keeps the base font's element. A set flag first removes the existing element,
  // with any attributes it had. True adds back a bare element in font order, so bold=false on a
  // bold base drops its <b>.
  auto set_flag = [&](std::string_view local, const std::optional<bool>& flag) {
    if (!flag) return;
    for (auto it = font.children.begin(); it != font.children.end(); ++it) {
      if (!it->IsText() && it->Local() == local) {
        font.children.erase(it);
        break;
      }
    }
    if (*flag) {
      XmlNode node;
      node.name = prefix_ + std::string(local);
      InsertOrdered(font, std::move(node), kFontOrder);
    }
  };
  set_flag("b", style.bold);
  set_flag("i", style.italic);
  if (style.font_rgb) {
    XmlNode* color = font.Child("color");
    if (color == nullptr) {
      XmlNode node;
      node.name = prefix_ + "color";
      color = &InsertOrdered(font, std::move(node), kFontOrder);
    }
    // Replaces every colour attribute of the base, such as theme or tint, with the single rgb
    // value.
    color->attributes.clear();
    color->SetAttr("rgb", Argb(*style.font_rgb));
  }
  return AddTo("fonts", std::move(font));
}

// A fill is never derived from the cell's old fill. Equal colours share one fill index through
// AddTo.
int Styles::AddSolidFill(uint32_t rgb) {
  XmlNode fill;
  fill.name = prefix_ + "fill";
  XmlNode pattern;
  pattern.name = prefix_ + "patternFill";
  pattern.SetAttr("patternType", "solid");
  XmlNode fg;
  fg.name = prefix_ + "fgColor";
  fg.SetAttr("rgb", Argb(rgb));
  XmlNode bg;
  bg.name = prefix_ + "bgColor";
  bg.SetAttr("indexed", "64");
  pattern.children.push_back(std::move(fg));
  pattern.children.push_back(std::move(bg));
  fill.children.push_back(std::move(pattern));
  return AddTo("fills", std::move(fill));
}

// Works like DeriveFont. Only the edges the style sets are rewritten, and the others, including
// the diagonal, stay as the base border had them.
int Styles::DeriveBorder(int base, const excel::CellStyle& style) {
  XmlNode border;
  XmlNode& borders = Collection("borders");
  auto items = Elements(borders);
  if (base >= 0 && base < static_cast<int>(items.size())) {
    border = *items[static_cast<size_t>(base)];
  } else {
    border.name = prefix_ + "border";
  }
  auto set_edge = [&](std::string_view local, const std::optional<excel::BorderLine>& line) {
    if (!line) return;
    XmlNode* edge = border.Child(local);
    if (edge == nullptr) {
      XmlNode node;
      node.name = prefix_ + std::string(local);
      edge = &InsertOrdered(border, std::move(node), kBorderOrder);
    }
    // Clearing first means an edge set to no line ends up as an empty element without style.
    edge->attributes.clear();
    edge->children.clear();
    if (const char* name = BorderStyleName(*line)) {
      edge->SetAttr("style", name);
      XmlNode color;
      color.name = prefix_ + "color";
      color.SetAttr("indexed", "64");
      edge->children.push_back(std::move(color));
    }
  };
  set_edge("left", style.left);
  set_edge("right", style.right);
  set_edge("top", style.top);
  set_edge("bottom", style.bottom);
  return AddTo("borders", std::move(border));
}

int Styles::XfFor(const excel::CellStyle& style, bool force_date) {
  // A negative base_xf means format 0.
  int base = style.base_xf < 0 ? 0 : style.base_xf;
  bool overrides = style.left || style.right || style.top || style.bottom || style.bold ||
                   style.italic || style.fill_rgb || style.font_rgb || style.number_format ||
                   style.quote_prefix;
  // A date is needed only when the caller asks for one and the base format does not already show
  // dates.
  bool need_date = force_date && !IsDateXf(base);
  // With nothing to change, the base index is returned and no entry is added, so Changed() stays
  // as it was.
  if (!overrides && !need_date) return base;

  // The key is one character group per override. For example, base 3 with only bold=true and no
  // date needed gives "3|-,-,-,-,B--,-,--". A later call with the same base and overrides returns
  // the cached index.
  std::string key;
  {
    // The override fields and the base make the key of a derived format.
    key = std::to_string(base) + (need_date ? "D" : "") + "|";
    auto line = [&](const std::optional<excel::BorderLine>& l) {
      key += l ? std::to_string(static_cast<int>(l->style)) + "/" +
                     std::to_string(static_cast<int>(l->weight))
               : "-";
      key += ',';
    };
    line(style.left);
    line(style.right);
    line(style.top);
    line(style.bottom);
    key += style.bold ? (*style.bold ? "B" : "b") : "-";
    key += style.italic ? (*style.italic ? "I" : "i") : "-";
    key += style.fill_rgb ? std::to_string(*style.fill_rgb) : "-";
    key += ',';
    key += style.font_rgb ? std::to_string(*style.font_rgb) : "-";
    key += ',';
    key += style.number_format ? "N" + *style.number_format : "-";
    key += style.quote_prefix ? "Q" : "-";
  }
  auto found = derived_.find(key);
  if (found != derived_.end()) return found->second;

  // Adding a number format, font, fill or border may insert a collection into the style
  // sheet, which moves its elements: the cell formats are looked up again at the end.
  XmlNode xf;
  // A base beyond the file's cell formats starts from a format whose ids are all 0.
  if (auto items = Elements(Collection("cellXfs")); base < static_cast<int>(items.size())) {
    xf = *items[static_cast<size_t>(base)];
  } else {
    xf.name = prefix_ + "xf";
    xf.SetAttr("numFmtId", "0");
    xf.SetAttr("fontId", "0");
    xf.SetAttr("fillId", "0");
    xf.SetAttr("borderId", "0");
    xf.SetAttr("xfId", "0");
  }
  // The date flag starts from the base. A number format override then recomputes it from the new
  // id's code, using the same rules Parse applies.
  bool date = IsDateXf(base);
  if (style.number_format) {
    int id = NumberFormatId(*style.number_format);
    xf.SetAttr("numFmtId", std::to_string(id));
    xf.SetAttr("applyNumberFormat", "1");
    auto custom = custom_formats_.find(id);
    date = custom != custom_formats_.end() ? IsDateFormatCode(custom->second) : IsDateFormatId(id);
  }
  if (force_date && !date) {
    // The fallback date format is a custom code, so the first forced date adds it as a numFmt, and
    // later calls reuse that id.
    xf.SetAttr("numFmtId", std::to_string(NumberFormatId("dd.mm.yyyy")));
    xf.SetAttr("applyNumberFormat", "1");
    date = true;
  }
  if (style.bold || style.italic || style.font_rgb) {
    // The font is derived from the font the copied xf names, so the base's size, family and colour
    // survive unless overridden. The same holds for the border.
    xf.SetAttr("fontId", std::to_string(DeriveFont(ToInt(xf.Attr("fontId"), 0), style)));
    xf.SetAttr("applyFont", "1");
  }
  if (style.fill_rgb) {
    xf.SetAttr("fillId", std::to_string(AddSolidFill(*style.fill_rgb)));
    xf.SetAttr("applyFill", "1");
  }
  if (style.left || style.right || style.top || style.bottom) {
    xf.SetAttr("borderId", std::to_string(DeriveBorder(ToInt(xf.Attr("borderId"), 0), style)));
    xf.SetAttr("applyBorder", "1");
  }
  if (style.quote_prefix) xf.SetAttr("quotePrefix", "1");
  // The collection is looked up again here because the additions above may have inserted
  // collections into root_.
  XmlNode& xfs = Collection("cellXfs");
  int index = static_cast<int>(Elements(xfs).size());
  xfs.children.push_back(std::move(xf));
  xfs.SetAttr("count", std::to_string(index + 1));
  // The resize keeps is_date_ aligned with the cellXfs positions, including when the base was out
  // of range.
  is_date_.resize(static_cast<size_t>(index) + 1, false);
  is_date_[static_cast<size_t>(index)] = date;
  derived_.emplace(std::move(key), index);
  changed_ = true;
  return index;
}

// Serialises the whole tree. Parts that were never touched are written as they were parsed.
std::string Styles::Write() const { return WriteXmlDocument(root_); }

}  // namespace platform::xlsx
