// GridView: the cell grid of the workbench, a table view over a SheetModel: the sheet's
// sizes and merged areas, spreadsheet keys (Enter, Tab, Ctrl+arrows, Ctrl+End, Delete, F2,
// typing to replace, copy and paste as tab-separated text), the selection passed to the
// object model as the user's selection, and the drop-down of list validations.
#pragma once

#include <QTableView>
#include <QToolButton>
#include <map>
#include <optional>
#include <vector>

#include "app/desktop/sheet_model.h"
#include "app/desktop/validation_list.h"

namespace app::desktop {

class CellDelegate;

class GridView : public QTableView {
  Q_OBJECT

 public:
  explicit GridView(SheetModel& model, QWidget* parent = nullptr);

  SheetModel& Model() const { return *model_; }
  // Shows the model's sheet: sizes, merged areas, and the sheet's own selection.
  void ShowSheet();
  // Brings the view up to the object model after it may have changed: extent, sizes and
  // merged areas when they differ, the sheet's selection, and a repaint.
  void FollowModel();

  // The operations of the Edit menu and their keys.
  void CopySelection();
  void PasteAtSelection();
  void ClearSelectionContents();
  // Opens the list of the active cell's validation, if it has one.
  void OpenValidationList();
  ValidationPopup& Popup() const { return *popup_; }
  QToolButton& ValidationButton() const { return *validation_button_; }

  // The selection as the object model holds it (1-based), and its active cell.
  platform::excel::Area SelectedArea() const;

 signals:
  // The object model may have changed through the user's action in the grid (an edit, a
  // selection whose events ran, a paste): the window brings the rest of itself up to date.
  void Touched();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void ApplyLayout(bool force);
  void ShowModelSelection();
  // The selection's active cell: where it was started (the host keeps the active cell at the
  // anchor while Shift or a drag extends the selection), else the current cell.
  QModelIndex ActiveIndex() const;
  void ScheduleSelectionSync();
  void SyncSelectionToModel();
  void PlaceValidationButton();
  // Draws the texts that run on over empty cells to their right, over the painted cells.
  void PaintOverflow();
  void MoveBy(int rows, int columns);
  QModelIndex JumpTarget(const QModelIndex& from, int row_step, int column_step);
  void ChooseEntry(const QString& entry);

  SheetModel* model_;
  CellDelegate* delegate_ = nullptr;
  QToolButton* validation_button_ = nullptr;
  ValidationPopup* popup_ = nullptr;
  std::optional<QString> pending_text_;
  QPersistentModelIndex anchor_;
  bool extending_ = false;
  bool showing_model_selection_ = false;
  bool sync_pending_ = false;
  // What the layout was last built from, to rebuild only when it changed.
  const platform::excel::Worksheet* layout_sheet_ = nullptr;
  std::vector<platform::excel::Area> layout_merged_;
  std::map<int, double> layout_widths_;
  int layout_rows_ = 0, layout_columns_ = 0;
  std::vector<std::pair<int, double>> row_heights_;
  int default_row_px_ = 20, default_column_px_ = 64;
};

}  // namespace app::desktop
