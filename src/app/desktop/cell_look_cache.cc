// Resolving and caching cell looks: the file's cell format under the model's overrides.
#include "app/desktop/cell_look_cache.h"

#include <cmath>
#include <utility>

#include "platform/xlsx/file_state.h"

namespace app::desktop {
namespace excel = platform::excel;
namespace xlsx = platform::xlsx;
namespace {

// Only the low 24 bits are kept, and QColor::fromRgb ignores alpha, so the colour is always opaque
// whatever the top byte holds.
QColor Rgb(uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb & 0xFFFFFFu)); }

// Turns a model border line into a file border side. None returns a default side; Hairline and
// Thin give width 1, Medium 2 and Thick 3, and Double is set to 3 whatever its weight.
xlsx::BorderSide SideOf(const excel::BorderLine& line) {
  xlsx::BorderSide side;
  switch (line.style) {
    case excel::LineStyle::None:
      return side;
    case excel::LineStyle::Continuous:
      break;
    case excel::LineStyle::Dash:
      side.pattern = xlsx::BorderSide::Pattern::Dashed;
      break;
    case excel::LineStyle::Dot:
      side.pattern = xlsx::BorderSide::Pattern::Dotted;
      break;
    case excel::LineStyle::Double:
      side.pattern = xlsx::BorderSide::Pattern::Double;
      break;
  }
  switch (line.weight) {
    case excel::BorderWeight::Hairline:
    case excel::BorderWeight::Thin:
      side.width = 1;
      break;
    case excel::BorderWeight::Medium:
      side.width = 2;
      break;
    case excel::BorderWeight::Thick:
      side.width = 3;
      break;
  }
  if (side.pattern == xlsx::BorderSide::Pattern::Double) side.width = 3;
  return side;
}

}  // namespace

// The default 8.43 characters give floor(8.43 * 7 + 5 + 0.5) = 64 pixels. Zero or negative widths
// give 0.
int ColumnWidthPixels(double characters) {
  if (characters <= 0) return 0;
  // The host's rule: whole characters of 7 pixels plus 5 pixels of padding.
  return static_cast<int>(std::floor(characters * 7 + 5 + 0.5));
}

// At 96 pixels per inch, 15 points give 20 pixels.
int RowHeightPixels(double points) { return static_cast<int>(std::lround(points * 96 / 72)); }

// The cached paints and widths all depend on the book, so a new book drops them. Width keys hold
// CellPaint addresses, which clearing paints_ makes stale, so the widths go too.
void CellLookCache::Reset(const excel::Workbook* book) {
  book_ = book;
  paints_.clear();
  widths_.clear();
  older_widths_.clear();
}

// A two-generation cache: a width is taken from widths_, else from older_widths_ and carried
// forward, and only a miss is measured. When widths_ reaches 2048 entries it becomes the older
// generation and the previous one is dropped, so at most 4096 widths are kept.
int CellLookCache::TextWidth(const QString& text, const CellPaint& paint) {
  constexpr qsizetype kWidthsKept = 2048;  // per generation: the text cells of a few screens
  WidthKey key(text, &paint);
  if (auto found = widths_.constFind(key); found != widths_.constEnd()) return *found;
  int width = 0;
  if (auto older = older_widths_.constFind(key); older != older_widths_.constEnd()) {
    width = *older;
  } else {
    width = paint.metrics.horizontalAdvance(text);
  }
  if (widths_.size() >= kWidthsKept) older_widths_ = std::exchange(widths_, {});
  widths_.insert(std::move(key), width);
  return width;
}

// With no workbook, or when its file state is not an xlsx WorkbookState, default styles are built
// once and reused.
const xlsx::Styles& CellLookCache::FileStyles() {
  if (book_ != nullptr) {
    if (const auto* state = dynamic_cast<const xlsx::WorkbookState*>(book_->FileState())) {
      return state->styles;
    }
  }
  if (!default_styles_) default_styles_ = xlsx::Styles::Default();
  return *default_styles_;
}

// Each paint sits behind a unique_ptr, so growing the vector never moves it. Callers' references
// and the addresses in width keys stay valid until Reset.
const CellPaint& CellLookCache::For(uint32_t style) {
  if (style >= paints_.size()) paints_.resize(style + 1);
  auto& slot = paints_[style];
  if (!slot) slot = std::make_unique<CellPaint>(Resolve(style));
  return *slot;
}

// The model's style is a set of optional overrides on top of the file's format base_xf, and a
// negative base_xf means format 0. A style index past the book's count, or no book, uses a default
// CellStyle.
CellPaint CellLookCache::Resolve(uint32_t style) {
  excel::CellStyle model;
  if (book_ != nullptr && style < book_->Styles().Count()) model = book_->Styles().Get(style);
  xlsx::XfLook look = FileStyles().Look(model.base_xf < 0 ? 0 : model.base_xf);
  if (model.bold) look.bold = *model.bold;
  if (model.italic) look.italic = *model.italic;
  if (model.font_rgb) look.font_rgb = *model.font_rgb;
  if (model.fill_rgb) look.fill_rgb = *model.fill_rgb;
  if (model.number_format) look.number_format = *model.number_format;
  if (model.left) look.left = SideOf(*model.left);
  if (model.right) look.right = SideOf(*model.right);
  if (model.top) look.top = SideOf(*model.top);
  if (model.bottom) look.bottom = SideOf(*model.bottom);

  // Font name and size, underline, strike, alignment, wrap and indent come only from the file's
  // look, not from model overrides. metrics is computed once here and used for painting and
  // TextWidth.
  CellPaint paint;
  paint.font = QFont(QString::fromStdString(look.font_name));
  paint.font.setPointSizeF(look.font_size);
  paint.font.setBold(look.bold);
  paint.font.setItalic(look.italic);
  paint.font.setUnderline(look.underline);
  paint.font.setStrikeOut(look.strike);
  paint.metrics = QFontMetrics(paint.font);
  paint.text = Rgb(look.font_rgb);
  paint.has_fill = look.fill_rgb.has_value();
  if (paint.has_fill) paint.fill = Rgb(*look.fill_rgb);
  paint.left = look.left;
  paint.right = look.right;
  paint.top = look.top;
  paint.bottom = look.bottom;
  paint.horizontal = look.horizontal;
  paint.vertical = look.vertical;
  paint.wrap = look.wrap;
  paint.indent = look.indent;
  paint.number_format = std::move(look.number_format);
  paint.quote_prefix = model.quote_prefix;
  return paint;
}

}  // namespace app::desktop
