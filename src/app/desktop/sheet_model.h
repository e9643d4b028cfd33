// SheetModel: the Qt item model over one worksheet of the object model. It stores nothing of
// its own but the grid's extent: every read goes to the sheet's cell store, every write goes
// through the application as a user edit, so the sheet events fire as in the host.
#pragma once

#include <QAbstractTableModel>
#include <string>

#include "app/desktop/cell_look_cache.h"
#include "platform/excel/application.h"

namespace app::desktop {

class SheetModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit SheetModel(platform::excel::Application& app, QObject* parent = nullptr);

  platform::excel::Application& App() const { return *app_; }
  // The sheet shown; nullptr shows an empty grid. Resets the model and the look cache.
  void SetSheet(platform::excel::Worksheet* sheet);
  platform::excel::Worksheet* Sheet() const { return sheet_; }
  CellLookCache& Looks() { return looks_; }

  // The grid shows the used range, the active cell and a margin, not the whole sheet, so
  // that headers stay small; it grows (never past the sheet's limits) as the user moves out.
  // Returns true when it grew.
  bool EnsureExtent(int rows, int columns);
  // Grows the extent to cover the sheet's used range and selection after the model changed.
  void FollowSheet();

  // What the grid draws for cell (row, column), 1-based: the displayed text and its look.
  struct CellView {
    std::string text;
    const CellPaint* paint = nullptr;
    bool right_aligned = false;  // by the value's kind, for cells of general alignment
    bool centered = false;       // booleans and errors
  };
  // For drawing, a text is cut to its first kMaxDrawnBytes bytes (a screen-wide line): no cell
  // shows more, and copying 32,767-character texts for every painted cell would stall painting.
  CellView View(int row, int column, bool for_drawing = false);
  // True when the text of cell (row, column) runs on over the empty cells to its right, as
  // the host draws a text too wide for its cell: an unwrapped text of general or left
  // alignment, not in a merged area, wider than `cell_width` pixels, with an empty neighbour.
  bool Overflows(int row, int column, const CellView& view, int cell_width);
  // The text an editor starts with: the formula, or the value as it would be typed.
  std::string EditText(int row, int column) const;
  // The cell's displayed text (for copying).
  std::string DisplayText(int row, int column);

  // Writes typed text into the cell as a user edit (raising the sheet-change event). Errors
  // of the object model are shown in a message box; returns false then.
  bool UserEdit(int row, int column, const std::string& typed);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  // The object model was changed by a user edit made through this model.
  void Edited();

 private:
  platform::excel::Application* app_;
  platform::excel::Worksheet* sheet_ = nullptr;
  CellLookCache looks_;
  int rows_ = 0;
  int columns_ = 0;
};

inline constexpr size_t kMaxDrawnBytes = 4096;

// Texts longer than the host accepts in a cell are refused with this message.
inline constexpr int kMaxCellText = 32767;

}  // namespace app::desktop
