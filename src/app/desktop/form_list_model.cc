// The item model over a list control and its view.
#include "app/desktop/form_list_model.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace app::desktop {

namespace forms = platform::forms;

FormListModel::FormListModel(const forms::ListControl& list, QObject* parent)
    : QAbstractTableModel(parent), list_(&list), checks_(nullptr) {
  const auto* box = dynamic_cast<const forms::ListBox*>(&list);
  if (box != nullptr && box->GetListStyle() == forms::ListStyle::Option &&
      box->GetMultiSelect() != forms::MultiSelect::Single) {
    checks_ = box;
  }
  rows_ = list.ListCount();
  columns_ = list.ColumnCount();
}

int FormListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int FormListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

QVariant FormListModel::data(const QModelIndex& index, int role) const {
  int row = index.row();
  if (!index.isValid() || row >= list_->ListCount()) return {};
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
    return QString::fromStdString(list_->List(row, index.column()));
  }
  if (role == Qt::CheckStateRole && checks_ != nullptr && index.column() == 0) {
    return checks_->Selected(row) ? Qt::Checked : Qt::Unchecked;
  }
  return {};
}

Qt::ItemFlags FormListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  if (checks_ != nullptr && index.column() == 0) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

void FormListModel::Reload() {
  beginResetModel();
  rows_ = list_->ListCount();
  columns_ = list_->ColumnCount();
  endResetModel();
}

void FormListModel::ChecksChanged() {
  if (checks_ == nullptr || rows_ == 0) return;
  emit dataChanged(index(0, 0), index(rows_ - 1, 0), {Qt::CheckStateRole});
}

FormListView::FormListView(QWidget* parent) : QTreeView(parent) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);  // rows are measured once, not one by one: long lists stay fast
  setHeaderHidden(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // The view never selects by itself; the owner draws the model's selection.
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTextElideMode(Qt::ElideNone);
  header()->setStretchLastSection(true);
}

void FormListView::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && index.isValid() && RowPressed) {
    RowPressed(index.row(), event->modifiers(), false);
  }
}

// The second press of a quick double click arrives as a double click: it acts as a press
// (ticking two rows quickly must tick both).
void FormListView::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

// No drag selection: the model's selection changes by presses only.
void FormListView::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void FormListView::keyPressEvent(QKeyEvent* event) {
  CursorAction action;
  switch (event->key()) {
    case Qt::Key_Up:
      action = MoveUp;
      break;
    case Qt::Key_Down:
      action = MoveDown;
      break;
    case Qt::Key_PageUp:
      action = MovePageUp;
      break;
    case Qt::Key_PageDown:
      action = MovePageDown;
      break;
    case Qt::Key_Home:
      action = MoveHome;
      break;
    case Qt::Key_End:
      action = MoveEnd;
      break;
    case Qt::Key_Space:
      if (currentIndex().isValid() && RowPressed)
        RowPressed(currentIndex().row(), event->modifiers(), true);
      return;
    default:
      QTreeView::keyPressEvent(event);
      return;
  }
  QModelIndex next = moveCursor(action, event->modifiers());
  if (next.isValid() && RowPressed) RowPressed(next.row(), event->modifiers(), false);
}

}  // namespace app::desktop
