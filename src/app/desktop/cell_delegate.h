// CellDelegate: paints a cell as the host does (fill, borders, font, alignment, the text its
// number format gives) straight from the sheet model, and gives the in-cell editor.
#pragma once

#include <QStyledItemDelegate>
#include <functional>
#include <optional>

namespace app::desktop {

class SheetModel;

class CellDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  // `pending_text` gives the keystroke that opened the editor, if any: the editor then starts
  // with it instead of the cell's contents (typing replaces).
  CellDelegate(SheetModel& model, std::function<std::optional<QString>()> pending_text,
               QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

 private:
  SheetModel* model_;
  std::function<std::optional<QString>()> pending_text_;
};

// How many characters of a text a box of `width` x `height` pixels can show at most (no glyph
// is narrower than two pixels): only those are laid out, so that cells of 32,767-character
// texts paint as fast as short ones.
int MaxVisibleCharacters(int width, int height, int line_height, bool wrap);

}  // namespace app::desktop
