// Painting cells and editing them in place.
#include "app/desktop/cell_delegate.h"

#include <QLineEdit>
#include <QPainter>
#include <QTableView>

#include "app/desktop/sheet_model.h"
#include "platform/excel/worksheet.h"

namespace app::desktop {
namespace xlsx = platform::xlsx;
namespace {

// Translucent green laid over selected cells other than the active one.
const QColor kSelectionTint(33, 115, 70, 46);
const QColor kActiveFrame(33, 115, 70);

// Draws one border side from a to b, and a width of 0 draws nothing. A double side is two
// one-pixel lines two pixels apart, placed below a horizontal edge or to the right of a vertical
// one.
void DrawSide(QPainter* p, const xlsx::BorderSide& side, QPointF a, QPointF b) {
  if (side.width == 0) return;
  QPen pen(QColor::fromRgb(static_cast<QRgb>(side.rgb)));
  pen.setWidth(side.pattern == xlsx::BorderSide::Pattern::Double ? 1 : side.width);
  switch (side.pattern) {
    case xlsx::BorderSide::Pattern::Solid:
      break;
    case xlsx::BorderSide::Pattern::Dashed:
      pen.setStyle(Qt::DashLine);
      break;
    case xlsx::BorderSide::Pattern::Dotted:
      pen.setStyle(Qt::DotLine);
      break;
    case xlsx::BorderSide::Pattern::Double: {
      p->setPen(pen);
      bool horizontal = a.y() == b.y();
      QPointF shift = horizontal ? QPointF(0, 2) : QPointF(2, 0);
      p->drawLine(a, b);
      p->drawLine(a + shift, b + shift);
      return;
    }
  }
  p->setPen(pen);
  p->drawLine(a, b);
}

// A cell shows one line of text unless it wraps; the host shows a line break as nothing.
QString Drawable(const std::string& text, bool wrap, int max_characters) {
  // A UTF-8 code point takes at most four bytes, so max_characters * 4 bytes hold at least
  // max_characters characters. Only that prefix is decoded, however long the text is.
  size_t bytes = std::min<size_t>(text.size(), static_cast<size_t>(max_characters) * 4);
  QString out = QString::fromUtf8(text.data(), static_cast<qsizetype>(bytes));
  if (out.size() > max_characters) out.truncate(max_characters);
  if (!wrap) out.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return out;
}

}  // namespace

// Width 100 gives 52 characters a line. Wrapped in height 40 with lines of 15, that is 52 * (40 /
// 15 + 1) = 156, one line more than fit whole.
int MaxVisibleCharacters(int width, int height, int line_height, bool wrap) {
  int per_line = std::max(1, width / 2 + 2);
  if (!wrap) return per_line;
  return per_line * (std::max(1, height / std::max(1, line_height)) + 1);
}

CellDelegate::CellDelegate(SheetModel& model, std::function<std::optional<QString>()> pending_text,
                           QObject* parent)
    : QStyledItemDelegate(parent), model_(&model), pending_text_(std::move(pending_text)) {}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
  // The view's indices are 0-based and the sheet model's rows and columns are 1-based, hence the
  // +1 throughout.
  SheetModel::CellView view = model_->View(index.row() + 1, index.column() + 1, true);
  const CellPaint& look = *view.paint;
  const QRect r = option.rect;
  // A text running on over its empty neighbours is drawn by the grid after the cells.
  bool spills =
      !view.text.empty() && option.rect.height() > 0 &&
      static_cast<const QTableView*>(option.widget)->columnSpan(index.row(), index.column()) == 1 &&
      static_cast<const QTableView*>(option.widget)->rowSpan(index.row(), index.column()) == 1 &&
      model_->Overflows(index.row() + 1, index.column() + 1, view, r.width() + 1);
  // Saving here and restoring at the end keeps this cell's pen and font changes from reaching the
  // cells painted after it.
  painter->save();
  // Cells without a fill are painted white, covering the view's own background.
  painter->fillRect(r, look.has_fill ? look.fill : QColor(Qt::white));

  if (!view.text.empty() && !spills) {
    QString text =
        Drawable(view.text, look.wrap,
                 MaxVisibleCharacters(r.width(), r.height(), look.metrics.height(), look.wrap));
    int flags = 0;
    // General alignment follows the value: right_aligned, then centered, and otherwise left. Fill
    // and Justify are drawn left-aligned.
    switch (look.horizontal) {
      case xlsx::HorizontalAlign::General:
        flags |= view.right_aligned ? Qt::AlignRight
                 : view.centered    ? Qt::AlignHCenter
                                    : Qt::AlignLeft;
        break;
      case xlsx::HorizontalAlign::Left:
      case xlsx::HorizontalAlign::Fill:
      case xlsx::HorizontalAlign::Justify:
        flags |= Qt::AlignLeft;
        break;
      case xlsx::HorizontalAlign::Center:
        flags |= Qt::AlignHCenter;
        break;
      case xlsx::HorizontalAlign::Right:
        flags |= Qt::AlignRight;
        break;
    }
    switch (look.vertical) {
      case xlsx::VerticalAlign::Bottom:
        flags |= Qt::AlignBottom;
        break;
      case xlsx::VerticalAlign::Center:
        flags |= Qt::AlignVCenter;
        break;
      case xlsx::VerticalAlign::Top:
        flags |= Qt::AlignTop;
        break;
    }
    if (look.wrap) flags |= Qt::TextWordWrap;
    // The text area leaves 3 pixels at each side and 1 above and below, and each indent level
    // moves the text 9 more pixels right.
    QRect text_rect = r.adjusted(3 + look.indent * 9, 1, -3, -1);
    painter->setFont(look.font);
    // A number too wide for its cell shows as "#", as in the host.
    if (view.right_aligned && look.horizontal == xlsx::HorizontalAlign::General &&
        model_->Looks().TextWidth(text, look) > text_rect.width()) {
      // A 60-pixel text area with a '#' 7 pixels wide shows 8 hashes, and at least one is always
      // drawn.
      int hashes =
          std::max(1, text_rect.width() / std::max(1, look.metrics.horizontalAdvance('#')));
      text = QString(hashes, QLatin1Char('#'));
    }
    painter->setPen(look.text);
    painter->drawText(text_rect, flags, text);  // clipped to the rectangle
  }

  // Borders are drawn after the text, so text never covers them.
  DrawSide(painter, look.top, r.topLeft(), r.topRight());
  DrawSide(painter, look.bottom, r.bottomLeft(), r.bottomRight());
  DrawSide(painter, look.left, r.topLeft(), r.bottomLeft());
  DrawSide(painter, look.right, r.topRight(), r.bottomRight());

  const platform::excel::Worksheet* sheet = model_->Sheet();
  // The active cell gets a two-pixel frame inside its rectangle and no tint. Other selected cells
  // are tinted over their contents.
  bool active = sheet != nullptr && sheet->ActiveCellRow() == index.row() + 1 &&
                sheet->ActiveCellColumn() == index.column() + 1;
  if (active) {
    painter->setPen(QPen(kActiveFrame, 2));
    painter->drawRect(r.adjusted(1, 1, -1, -1));
  } else if (option.state & QStyle::State_Selected) {
    painter->fillRect(r, kSelectionTint);
  }
  painter->restore();
}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const {
  // The editor is a frameless line edit that takes at most kMaxCellText characters and uses the
  // cell's own font.
  auto* editor = new QLineEdit(parent);
  editor->setObjectName("cellEditor");
  editor->setFrame(false);
  editor->setMaxLength(kMaxCellText);
  SheetModel::CellView view = model_->View(index.row() + 1, index.column() + 1);
  editor->setFont(view.paint->font);
  return editor;
}

void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* line = static_cast<QLineEdit*>(editor);
  // A pending keystroke, when there is one, replaces the cell's contents. Otherwise the editor
  // starts with the model's EditText for the cell.
  if (std::optional<QString> typed = pending_text_ ? pending_text_() : std::nullopt) {
    line->setText(*typed);
    return;
  }
  line->setText(QString::fromStdString(model_->EditText(index.row() + 1, index.column() + 1)));
}

void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
  auto* line = static_cast<QLineEdit*>(editor);
  // Committing an editor is an edit even when the text is unchanged, as in the host.
  model->setData(index, line->text(), Qt::EditRole);
}

void CellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex&) const {
  // The editor covers exactly the cell's rectangle.
  editor->setGeometry(option.rect);
}

}  // namespace app::desktop
