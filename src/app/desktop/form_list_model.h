// FormListModel and FormListView: a list or combo box of the forms library as a Qt item
// model read straight from the control's rows (no copy, so 10,000 rows cost nothing until
// they are painted), and the list view that hands a person's clicks and keys to its owner
// instead of changing the selection itself.
#pragma once

#include <QAbstractTableModel>
#include <QTreeView>
#include <functional>

#include "platform/forms/list_box.h"

namespace app::desktop {

class FormListModel : public QAbstractTableModel {
 public:
  // `list` must outlive the model. A ListBox with check-box items (ListStyle::Option) shows
  // its selection as the first column's check state.
  explicit FormListModel(const platform::forms::ListControl& list, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  // Display text and check state; nothing for a row the control no longer has (a nested
  // dialog may paint between a handler's change and the view's refresh).
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The control's rows or column count changed: the views read everything again.
  void Reload();
  // The selection of a check-box list changed: its check boxes are painted again.
  void ChecksChanged();

 private:
  const platform::forms::ListControl* list_;
  const platform::forms::ListBox* checks_;  // the list when it draws check boxes, else nullptr
  int rows_ = 0;
  int columns_ = 1;
};

// A tree view without a tree, one row per list row. Presses and navigation keys are not
// applied to the view's own selection: they go to RowPressed (the row, the modifiers), and
// the owner draws the selection back from the model afterwards.
class FormListView : public QTreeView {
 public:
  explicit FormListView(QWidget* parent = nullptr);
  // Called with the row a person pressed or moved to, and whether Ctrl or Shift was held;
  // `toggle` is true for the space bar (tick or untick the focus row).
  std::function<void(int row, Qt::KeyboardModifiers mods, bool toggle)> RowPressed;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace app::desktop
