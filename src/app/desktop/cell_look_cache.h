// CellLookCache: the drawing look (font, colours, borders, alignment, number format) of each
// of a workbook's cell styles, resolved once from the file's formats and the object model's
// own formatting and kept for painting.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/excel/workbook.h"
#include "platform/xlsx/cell_look.h"
#include "platform/xlsx/styles.h"

namespace app::desktop {

struct CellPaint {
  QFont font;
  QFontMetrics metrics{QFont()};  // of `font`, kept so painting need not build one per cell
  QColor text;
  bool has_fill = false;
  QColor fill;
  platform::xlsx::BorderSide left, right, top, bottom;
  platform::xlsx::HorizontalAlign horizontal = platform::xlsx::HorizontalAlign::General;
  platform::xlsx::VerticalAlign vertical = platform::xlsx::VerticalAlign::Bottom;
  bool wrap = false;
  int indent = 0;
  std::string number_format;
  bool quote_prefix = false;
};

class CellLookCache {
 public:
  // Forgets every look; `book` (may be nullptr) is the workbook whose styles come next. Must be
  // called when the workbook changes; styles the model adds later are resolved on demand.
  void Reset(const platform::excel::Workbook* book);
  // The look of model style `style` of the current workbook. The reference stays valid until
  // the next Reset.
  const CellPaint& For(uint32_t style);
  // The width in pixels of `text` drawn in `paint` (a look of this cache), as
  // QFontMetrics::horizontalAdvance gives it. Measuring shapes the text, a quarter of the time
  // of painting a screen, so the widths of the texts last measured (about four screens of
  // cells) are kept: a screen painted again, or checked for overflowing texts after its cells,
  // measures nothing twice.
  int TextWidth(const QString& text, const CellPaint& paint);

 private:
  const platform::xlsx::Styles& FileStyles();
  CellPaint Resolve(uint32_t style);

  const platform::excel::Workbook* book_ = nullptr;
  std::optional<platform::xlsx::Styles> default_styles_;
  std::vector<std::unique_ptr<CellPaint>> paints_;  // by model style index
  // Widths by text and look, the newest first; when the newest are full, they become the older
  // ones and the older ones go.
  using WidthKey = std::pair<QString, const CellPaint*>;
  QHash<WidthKey, int> widths_, older_widths_;
};

// Pixel sizes of the host's units on a 96 dpi screen: a column width in characters of the
// default font, and a row height in points.
int ColumnWidthPixels(double characters);
int RowHeightPixels(double points);

}  // namespace app::desktop
