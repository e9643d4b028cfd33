// GridView: layout, keys, selection and the validation drop-down of the cell grid.
#include "app/desktop/grid_view.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QTimer>
#include <span>
#include <utility>

#include "app/desktop/cell_delegate.h"
#include "app/desktop/tsv.h"
#include "platform/excel/range.h"
#include "platform/excel/worksheet.h"
#include "platform/xlsx/sheet_layout.h"

namespace app::desktop {
namespace excel = platform::excel;
namespace {

// Proxy over the view's style that changes only two things: the colour of the grid lines, and the
// window colour used when painting the grid's frame and the corner between its scroll bars. Every
// other hint and primitive falls through to the base style unchanged.
class GridStyle : public QProxyStyle {
 public:
  // The view is made the parent so that the style is deleted along with the view.
  explicit GridStyle(QObject* owner) { setParent(owner); }
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* answer) const override {
    // The hint's answer is an int, so the packed RGB value is cast to fit it.
    if (hint == SH_Table_GridLineColor) return static_cast<int>(qRgb(0xd4, 0xd4, 0xd4));
    return QProxyStyle::styleHint(hint, option, widget, answer);
  }
  // The frame around the grid and the corner between its scroll bars in the shades they take
  // from a white background.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    // Only an option that exists is copied. The copy changes the palette for this one drawing call
    // and leaves the caller's option as it was.
    if ((element == PE_Frame || element == PE_PanelScrollAreaCorner) && option != nullptr) {
      QStyleOption white(*option);
      white.palette.setColor(QPalette::Window, Qt::white);
      QProxyStyle::drawPrimitive(element, &white, painter, widget);
      return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
};

}  // namespace

// The delegate gets a callback that hands over pending_text_ and resets it to nullopt in the same
// step. So a key typed in keyPressEvent seeds only the editor opened for it, and a later
// double-click opens an editor without that text.
GridView::GridView(SheetModel& model, QWidget* parent) : QTableView(parent), model_(&model) {
  setObjectName("grid");
  validation_button_ = new QToolButton(viewport());
  validation_button_->setObjectName("validationButton");
  validation_button_->setArrowType(Qt::DownArrow);
  validation_button_->setFocusPolicy(Qt::NoFocus);
  validation_button_->hide();
  connect(validation_button_, &QToolButton::clicked, this, &GridView::OpenValidationList);
  popup_ = new ValidationPopup(this);
  connect(popup_, &ValidationPopup::Chosen, this, &GridView::ChooseEntry);
  setModel(model_);
  delegate_ = new CellDelegate(
      *model_, [this] { return std::exchange(pending_text_, std::nullopt); }, this);
  setItemDelegate(delegate_);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  // Printable keys are left out of the triggers on purpose. keyPressEvent opens the editor for
  // them itself, so the typed character becomes the editor's first text.
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setGridStyle(Qt::SolidLine);
  // The host's light grid lines on white. A style sheet would say the same, but it routes every
  // cell's drawing through the style sheet's rules, a tenth of the time of a repaint.
  setStyle(new GridStyle(this));
  QPalette colours = palette();
  colours.setColor(QPalette::Base, Qt::white);
  setPalette(colours);
  setCornerButtonEnabled(true);
  setWordWrap(false);
  setTabKeyNavigation(true);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setMinimumSectionSize(0);
  verticalHeader()->setMinimumSectionSize(0);
  horizontalHeader()->setHighlightSections(true);
  verticalHeader()->setHighlightSections(true);
  verticalHeader()->setDefaultAlignment(Qt::AlignCenter);

  // Edits made through the model are passed on as the view's Touched signal.
  connect(model_, &SheetModel::Edited, this, [this] { emit Touched(); });
}

// Clearing layout_sheet_ and forcing the layout makes ApplyLayout read the sheet's layout again,
// even when the same sheet object is shown a second time.
void GridView::ShowSheet() {
  layout_sheet_ = nullptr;
  ApplyLayout(true);
  ShowModelSelection();
  PlaceValidationButton();
}

// The model catches up with its sheet first, so ApplyLayout sees the current row and column
// counts. The unforced layout then redoes only the parts that changed.
void GridView::FollowModel() {
  model_->FollowSheet();
  ApplyLayout(false);
  ShowModelSelection();
  PlaceValidationButton();
  viewport()->update();
}

// Brings headers and spans in line with the sheet. It compares against cached state (sheet, row
// and column counts, widths, merged areas) and redoes only what differs. For example, if the grid
// grows from 100 to 200 rows on the same sheet, widths, heights and spans are applied again, but
// the default sizes are not read again.
void GridView::ApplyLayout(bool force) {
  excel::Worksheet* sheet = model_->Sheet();
  if (sheet == nullptr) {
    clearSpans();
    return;
  }
  // Default sizes and the row-height list are read only for a new sheet or a forced layout. Later
  // growth reuses the cached row_heights_.
  bool new_sheet = force || layout_sheet_ != sheet;
  if (new_sheet) {
    platform::xlsx::SheetLayout layout = platform::xlsx::ReadSheetLayout(*sheet);
    default_row_px_ = RowHeightPixels(layout.default_row_height);
    default_column_px_ = ColumnWidthPixels(layout.default_column_width);
    row_heights_ = std::move(layout.row_heights);
    verticalHeader()->setDefaultSectionSize(default_row_px_);
    horizontalHeader()->setDefaultSectionSize(default_column_px_);
  }
  int rows = model_->rowCount(), columns = model_->columnCount();
  bool grew = rows != layout_rows_ || columns != layout_columns_;
  if (new_sheet || grew || sheet->ColumnWidths() != layout_widths_) {
    // Widths arrive in increasing column order, and the break depends on that. Sheet columns count
    // from 1 and header sections from 0. Widths past the grid's edge are applied when the grid
    // grows, because growth sets grew.
    for (const auto& [column, width] : sheet->ColumnWidths()) {
      if (column > columns) break;
      horizontalHeader()->resizeSection(column - 1, ColumnWidthPixels(width));
    }
    layout_widths_ = sheet->ColumnWidths();
  }
  if (new_sheet || grew) {
    // Row heights are applied again only when the sheet or the grid size changed. They are read
    // once per sheet, so an unchanged sheet needs nothing more.
    for (const auto& [row, points] : row_heights_) {
      if (row > rows) break;
      verticalHeader()->resizeSection(row - 1, RowHeightPixels(points));
    }
  }
  // Spans are rebuilt as a whole and clipped to the grid. A merged area over rows 5 to 20, on a
  // grid of 10 rows, gets a span of min(20, 10) - 5 + 1 = 6 rows.
  if (new_sheet || grew || sheet->MergedAreas() != layout_merged_) {
    clearSpans();
    for (const excel::Area& area : sheet->MergedAreas()) {
      // An area that starts outside the grid gets no span until the grid grows to reach it.
      if (area.first_row > rows || area.first_column > columns) continue;
      setSpan(area.first_row - 1, area.first_column - 1,
              std::min(area.last_row, rows) - area.first_row + 1,
              std::min(area.last_column, columns) - area.first_column + 1);
    }
    layout_merged_ = sheet->MergedAreas();
  }
  // These values are what the next unforced call compares against.
  layout_sheet_ = sheet;
  layout_rows_ = rows;
  layout_columns_ = columns;
}

// Gives the selection as a 1-based sheet area. It starts as the current cell, is replaced by the
// last selection range, and is then widened for header selections and merged cells.
excel::Area GridView::SelectedArea() const {
  excel::Area area;
  QModelIndex current = currentIndex();
  if (current.isValid()) {
    area = {current.row() + 1, current.column() + 1, current.row() + 1, current.column() + 1};
  }
  QItemSelection selection = selectionModel()->selection();
  if (!selection.isEmpty()) {
    // The host keeps one area: the one the user made last.
    const QItemSelectionRange& range = selection.last();
    area = {range.top() + 1, range.left() + 1, range.bottom() + 1, range.right() + 1};
    // A row or column chosen by its header means the whole row or column of the sheet.
    if (area.first_row == 1 && area.last_row == model_->rowCount() && model_->rowCount() > 1) {
      // The count must be greater than 1. Otherwise, in a one-row grid, a single selected cell
      // would count as a whole-column choice.
      area.last_row = excel::kMaxRows;
    }
    if (area.first_column == 1 && area.last_column == model_->columnCount() &&
        model_->columnCount() > 1) {
      area.last_column = excel::kMaxColumns;
    }
  }
  // A merged cell is selected whole.
  if (excel::Worksheet* sheet = model_->Sheet();
      sheet != nullptr && area.Rows() == 1 && area.Columns() == 1) {
    // Only a single cell is widened to its merged area. A multi-cell range is kept as the user
    // drew it.
    if (auto merged = sheet->MergedAreaAt(area.first_row, area.first_column)) area = *merged;
  }
  return area;
}

// The cell where a Shift or drag selection began stays the active cell while it is still inside
// the selection. Otherwise Qt's current cell is the active one.
QModelIndex GridView::ActiveIndex() const {
  excel::Area area = SelectedArea();
  if (anchor_.isValid() && area.Contains(anchor_.row() + 1, anchor_.column() + 1)) return anchor_;
  return currentIndex();
}

// Pushes the sheet's selection and active cell into the view. The flag set below stops
// ScheduleSelectionSync from echoing these changes back to the sheet.
void GridView::ShowModelSelection() {
  excel::Worksheet* sheet = model_->Sheet();
  if (sheet == nullptr) return;
  const excel::Area& area = sheet->SelectionArea();
  QModelIndex shown = ActiveIndex();
  if (shown.isValid() && SelectedArea() == area && shown.row() + 1 == sheet->ActiveCellRow() &&
      shown.column() + 1 == sheet->ActiveCellColumn()) {
    return;  // the view shows it already; leave Qt's own anchor alone
  }
  showing_model_selection_ = true;
  // A whole-row or whole-column bound counts as 1 here, so the grid does not grow to the sheet's
  // full size. For a selection of all of column A with the active cell in row 3, the grid is grown
  // to max(1, 3) = 3 rows.
  model_->EnsureExtent(
      std::max(area.last_row == excel::kMaxRows ? 1 : area.last_row, sheet->ActiveCellRow()),
      std::max(area.last_column == excel::kMaxColumns ? 1 : area.last_column,
               sheet->ActiveCellColumn()));
  ApplyLayout(false);
  QModelIndex active = model_->index(sheet->ActiveCellRow() - 1, sheet->ActiveCellColumn() - 1);
  // The selection is clipped to the grid, so whole columns select only down to the last row the
  // grid has.
  int last_row = std::min(area.last_row, model_->rowCount()) - 1;
  int last_column = std::min(area.last_column, model_->columnCount()) - 1;
  QItemSelection selection(model_->index(area.first_row - 1, area.first_column - 1),
                           model_->index(last_row, last_column));
  // NoUpdate moves only the current cell. The selection itself is set in one step below.
  if (currentIndex() != active)
    selectionModel()->setCurrentIndex(active, QItemSelectionModel::NoUpdate);
  // Set here explicitly, because currentChanged may not have run or may have left the anchor
  // elsewhere.
  anchor_ = active;
  // Selecting only when the selection differs spares a repaint and a selection signal.
  if (selectionModel()->selection() != selection) {
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  }
  showing_model_selection_ = false;
}

void GridView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  QTableView::selectionChanged(selected, deselected);
  ScheduleSelectionSync();
}

// The anchor follows the current cell unless a Shift key or a drag is extending the selection.
// When the current cell reaches the grid's edge, the grid grows and the layout follows.
void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (!extending_) anchor_ = current;
  if (current.isValid() && model_->EnsureExtent(current.row() + 1, current.column() + 1)) {
    ApplyLayout(false);
  }
  PlaceValidationButton();
  ScheduleSelectionSync();
}

// Several selection and current changes in one event turn become a single queued sync. Changes
// made by ShowModelSelection are never sent back.
void GridView::ScheduleSelectionSync() {
  if (showing_model_selection_ || sync_pending_) return;
  sync_pending_ = true;
  // Selection and current index change in two steps; the object model hears of both at once.
  QTimer::singleShot(0, this, &GridView::SyncSelectionToModel);
}

// Sends the view's selection to the sheet through UserSelect, skipping the call when the sheet
// already holds the same area and active cell. A failure is shown in a message box, and Touched is
// emitted either way.
void GridView::SyncSelectionToModel() {
  sync_pending_ = false;
  excel::Worksheet* sheet = model_->Sheet();
  if (sheet == nullptr || !currentIndex().isValid()) return;
  excel::Area area = SelectedArea();
  QModelIndex current = ActiveIndex();
  int row = current.row() + 1, column = current.column() + 1;
  if (area == sheet->SelectionArea() && row == sheet->ActiveCellRow() &&
      column == sheet->ActiveCellColumn()) {
    return;
  }
  try {
    model_->App().UserSelect(sheet->GetRange(area), row, column);
  } catch (const std::exception& e) {
    model_->App().Ui().MsgBox(e.what(), excel::msgbox::kCritical, "Lumora");
  }
  emit Touched();
}

// Qt's extended selection treats Ctrl with a navigation key as a move that leaves the selection
// alone. Removing Ctrl makes the jump select the target cell, as a plain move would.
QItemSelectionModel::SelectionFlags GridView::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const {
  // Ctrl with an arrow, Home or End jumps and selects as a plain move does, as in the host.
  if (event != nullptr && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->modifiers() & Qt::ControlModifier) {
      QKeyEvent plain(QEvent::KeyPress, key->key(), key->modifiers() & ~Qt::ControlModifier);
      return QTableView::selectionCommand(index, &plain);
    }
  }
  return QTableView::selectionCommand(index, event);
}

// Ctrl with an arrow jumps over blocks of filled cells, Ctrl+Home goes to the first cell, and
// Ctrl+End goes to the used range's last cell, growing the grid to reach it.
QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  QModelIndex current = currentIndex();
  excel::Worksheet* sheet = model_->Sheet();
  if (sheet != nullptr && current.isValid() && (modifiers & Qt::ControlModifier)) {
    switch (action) {
      case MoveUp:
        return JumpTarget(current, -1, 0);
      case MoveDown:
        return JumpTarget(current, 1, 0);
      case MoveLeft:
        return JumpTarget(current, 0, -1);
      case MoveRight:
        return JumpTarget(current, 0, 1);
      case MoveHome:
        return model_->index(0, 0);
      case MoveEnd: {
        excel::Range used = sheet->UsedRange();
        const excel::Area& a = used.GetArea();
        model_->EnsureExtent(a.last_row, a.last_column);
        ApplyLayout(false);
        return model_->index(a.last_row - 1, a.last_column - 1);
      }
      default:
        break;
    }
  }
  return QTableView::moveCursor(action, modifiers);
}

// Example going down column 1 with rows 3 to 7 filled. From row 3, rows 3 and 4 are both filled,
// so the walk goes on while the next cell is filled and stops at 7. From row 1, row 2 is empty, so
// the walk goes on to the first filled cell, row 3. If it passes the last stored row, it jumps
// straight to the sheet's last row.
QModelIndex GridView::JumpTarget(const QModelIndex& from, int row_step, int column_step) {
  const excel::CellStore& store = model_->Sheet()->Store();
  auto filled = [&](int r, int c) {
    const excel::Cell* cell = store.Find(r, c);
    return cell != nullptr && cell->HasValue();
  };
  int row = from.row() + 1, column = from.column() + 1;
  auto inside = [&](int r, int c) {
    return r >= 1 && r <= excel::kMaxRows && c >= 1 && c <= excel::kMaxColumns;
  };
  int r = row + row_step, c = column + column_step;
  // A first step that would leave the sheet keeps the cell where it is.
  if (!inside(r, c)) return from;
  // Within a block: to its last filled cell. Otherwise: to the next filled cell or the edge.
  if (filled(row, column) && filled(r, c)) {
    while (inside(r + row_step, c + column_step) && filled(r + row_step, c + column_step)) {
      r += row_step;
      c += column_step;
    }
  } else {
    // The shortcut to the edge applies only to downward moves. For every other direction the limit
    // is kMaxRows, so the shortcut never triggers.
    int last_row = row_step > 0 ? std::max(store.LastRow(), row) : excel::kMaxRows;
    while (inside(r + row_step, c + column_step) && !filled(r, c)) {
      // Past the last stored row nothing is filled: straight to the sheet's edge.
      if (row_step > 0 && r > last_row) {
        r = excel::kMaxRows;
        break;
      }
      r += row_step;
      c += column_step;
    }
  }
  // The grid is grown so the target index exists before it is returned.
  model_->EnsureExtent(r, c);
  ApplyLayout(false);
  return model_->index(r - 1, c - 1);
}

// While an editor is open, every key goes to Qt. Otherwise copy and paste, Enter (Shift+Enter
// moves up), Delete and Alt+Down are handled here before the usual navigation.
void GridView::keyPressEvent(QKeyEvent* event) {
  if (state() == EditingState) {
    QTableView::keyPressEvent(event);
    return;
  }
  if (event->matches(QKeySequence::Copy)) {
    CopySelection();
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    PasteAtSelection();
    return;
  }
  Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      MoveBy(mods & Qt::ShiftModifier ? -1 : 1, 0);
      return;
    case Qt::Key_Delete:
      ClearSelectionContents();
      return;
    case Qt::Key_Down:
      if (mods & Qt::AltModifier) {
        OpenValidationList();
        return;
      }
      break;
    default:
      break;
  }
  // Shift marks the key as extending the selection, so currentChanged keeps the anchor where it
  // was.
  extending_ = (mods & Qt::ShiftModifier) != 0;
  QString text = event->text();
  // A printable key without Ctrl or Alt opens the editor on the current cell, passing the key as
  // its first text through pending_text_. The reset afterwards clears the text when no editor took
  // it.
  if (!text.isEmpty() && text[0].isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier)) &&
      currentIndex().isValid()) {
    extending_ = false;
    pending_text_ = text;
    edit(currentIndex());
    pending_text_.reset();
    // Qt selects an opened editor's text; the typed key must not be replaced by the next one.
    if (auto* line = qobject_cast<QLineEdit*>(indexWidget(currentIndex()))) line->end(false);
    return;
  }
  // A plain move starts from the active cell, not from the far corner of the selection.
  static constexpr int kMoves[] = {Qt::Key_Up,   Qt::Key_Down,   Qt::Key_Left,   Qt::Key_Right,
                                   Qt::Key_Home, Qt::Key_End,    Qt::Key_PageUp, Qt::Key_PageDown,
                                   Qt::Key_Tab,  Qt::Key_Backtab};
  // Before a plain move, the current cell is put back on the active cell. Otherwise the move would
  // start from wherever an extended selection had left Qt's current cell.
  if (!extending_ &&
      std::find(std::begin(kMoves), std::end(kMoves), event->key()) != std::end(kMoves) &&
      ActiveIndex() != currentIndex()) {
    selectionModel()->setCurrentIndex(ActiveIndex(), QItemSelectionModel::NoUpdate);
  }
  QTableView::keyPressEvent(event);
  // The flag is meant only for the currentChanged calls made while this key is being handled.
  extending_ = false;
}

// Shift+click extends the selection, so the anchor stays where it was during this press.
void GridView::mousePressEvent(QMouseEvent* event) {
  extending_ = (event->modifiers() & Qt::ShiftModifier) != 0;
  QTableView::mousePressEvent(event);
  extending_ = false;
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
  // Dragging moves Qt's current cell; the active cell stays where the drag began.
  extending_ = event->buttons() != Qt::NoButton;
  QTableView::mouseMoveEvent(event);
  extending_ = false;
}

// Moves the current cell by a step, clamped to the sheet, and collapses the selection to it.
// Leaving a merged cell downward or rightward starts from its far edge. Merged rows 2 to 4
// (1-based) with rows = 1 give row = 4 as a 0-based index, which is sheet row 5, just below the
// area.
void GridView::MoveBy(int rows, int columns) {
  QModelIndex current = currentIndex();
  if (!current.isValid()) return;
  int row = std::clamp(current.row() + rows, 0, excel::kMaxRows - 1);
  int column = std::clamp(current.column() + columns, 0, excel::kMaxColumns - 1);
  // Moving out of a merged cell starts from its far edge.
  if (excel::Worksheet* sheet = model_->Sheet()) {
    if (auto merged = sheet->MergedAreaAt(current.row() + 1, current.column() + 1)) {
      if (rows > 0) row = std::min(merged->last_row, excel::kMaxRows - 1);
      if (columns > 0) column = std::min(merged->last_column, excel::kMaxColumns - 1);
    }
  }
  model_->EnsureExtent(row + 1, column + 1);
  ApplyLayout(false);
  QModelIndex target = model_->index(row, column);
  // ClearAndSelect collapses any selection to the single target cell.
  selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
  scrollTo(target);
}

// The base class gets NoHint, so Qt opens no next editor. The move then follows the delegate's
// hint: submitting moves down, and next or previous item moves right or left.
void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // Enter moves down and Tab moves right without opening the next editor, as in the host.
  QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
  switch (hint) {
    case QAbstractItemDelegate::SubmitModelCache:
      MoveBy(1, 0);
      break;
    case QAbstractItemDelegate::EditNextItem:
      MoveBy(0, 1);
      break;
    case QAbstractItemDelegate::EditPreviousItem:
      MoveBy(0, -1);
      break;
    default:
      break;
  }
  // The closed editor had the keyboard focus, so the grid takes it back.
  setFocus();
}

// Copies the selection's display texts as tab-separated text. Whole rows or columns are cut back
// to the stored bounds: all of column A with data down to row 120 copies rows 1 to 120. The max()
// keeps at least the first row or column.
void GridView::CopySelection() {
  excel::Worksheet* sheet = model_->Sheet();
  if (sheet == nullptr) return;
  excel::Area area = SelectedArea();
  // Whole rows or columns copy what is stored in them.
  if (auto bounds = sheet->Store().Bounds()) {
    area.last_row = std::min(area.last_row, std::max(area.first_row, bounds->last_row));
    area.last_column = std::min(area.last_column, std::max(area.first_column, bounds->last_column));
  }
  // The product is taken in long long, because a whole-sheet area multiplied in int could exceed
  // its range.
  if (static_cast<long long>(area.Rows()) * area.Columns() > 4'000'000) {
    model_->App().Ui().MsgBox("Выделенная область слишком велика для копирования.",
                              excel::msgbox::kCritical, "Lumora");
    return;
  }
  TextGrid grid;
  for (int r = area.first_row; r <= area.last_row; ++r) {
    auto& row = grid.emplace_back();
    for (int c = area.first_column; c <= area.last_column; ++c)
      row.push_back(model_->DisplayText(r, c));
  }
  QApplication::clipboard()->setText(QString::fromStdString(WriteTsv(grid)));
}

// Pastes tab-separated text with its top-left corner at the selection's first cell, whatever the
// selection's size. A 3-row by 2-column block pasted at B2 fills B2:C4. Rows may differ in length;
// the widest row sets the block's width for the fit check and the new selection.
void GridView::PasteAtSelection() {
  excel::Worksheet* sheet = model_->Sheet();
  if (sheet == nullptr || !currentIndex().isValid()) return;
  TextGrid grid = ReadTsv(QApplication::clipboard()->text().toStdString());
  if (grid.empty()) return;
  excel::Area area = SelectedArea();
  size_t width = 0;
  for (const auto& row : grid) width = std::max(width, row.size());
  int last_row = area.first_row + static_cast<int>(grid.size()) - 1;
  int last_column = area.first_column + static_cast<int>(width) - 1;
  excel::Application& app = model_->App();
  // Both checks run before any cell is written, so a paste that is refused leaves the sheet
  // unchanged.
  if (last_row > excel::kMaxRows || last_column > excel::kMaxColumns) {
    app.Ui().MsgBox("Вставляемые данные не помещаются на лист.", excel::msgbox::kCritical,
                    "Lumora");
    return;
  }
  for (const auto& row : grid) {
    for (const auto& field : row) {
      // Length is counted in QString units, the same unit as kMaxCellText.
      if (QString::fromStdString(field).size() > kMaxCellText) {
        app.Ui().MsgBox("Текст в ячейке не может быть длиннее 32767 знаков.",
                        excel::msgbox::kCritical, "Lumora");
        return;
      }
    }
  }
  // Each value is read as typed; the sheet hears of the pasted block once, as in the host.
  bool events = app.EnableEvents();
  // Events are off while writing, so cell writes do not each raise sheet events. One sheet change
  // for the whole block is raised after the values are written.
  app.SetEnableEvents(false);
  try {
    for (size_t i = 0; i < grid.size(); ++i) {
      for (size_t j = 0; j < grid[i].size(); ++j) {
        sheet->Cells(area.first_row + static_cast<int>(i), area.first_column + static_cast<int>(j))
            .SetValue(excel::Variant(grid[i][j]));
      }
    }
  } catch (const std::exception& e) {
    // Cells written before the failure stay written. Events are restored and the view is marked
    // touched before returning.
    app.SetEnableEvents(events);
    app.Ui().MsgBox(e.what(), excel::msgbox::kCritical, "Lumora");
    emit Touched();
    return;
  }
  app.SetEnableEvents(events);
  excel::Area pasted{area.first_row, area.first_column, last_row, last_column};
  try {
    // The pasted block becomes the selection, with its first cell active, before the change event
    // is raised.
    app.UserSelect(sheet->GetRange(pasted), area.first_row, area.first_column);
    app.RaiseSheetChange(*sheet, sheet->GetRange(pasted));
  } catch (const std::exception& e) {
    app.Ui().MsgBox(e.what(), excel::msgbox::kCritical, "Lumora");
  }
  emit model_->Edited();
}

void GridView::ClearSelectionContents() {
  excel::Worksheet* sheet = model_->Sheet();
  if (sheet == nullptr || !currentIndex().isValid()) return;
  try {
    // An area wider than the grid, such as whole rows or columns, is cleared on the sheet as the
    // selection names it.
    sheet->GetRange(SelectedArea()).ClearContents();  // raises the sheet-change event
  } catch (const std::exception& e) {
    model_->App().Ui().MsgBox(e.what(), excel::msgbox::kCritical, "Lumora");
  }
  emit model_->Edited();
}

// Shows the drop-down button just right of the current cell, bottom-aligned, when that cell has a
// validation list. Its size is the cell height clamped to 12 through 18: a 20 px row gives 18 and
// a 10 px row gives 12.
void GridView::PlaceValidationButton() {
  excel::Worksheet* sheet = model_->Sheet();
  QModelIndex current = currentIndex();
  if (sheet == nullptr || !current.isValid() ||
      !ValidationEntries(*sheet, current.row() + 1, current.column() + 1)) {
    validation_button_->hide();
    return;
  }
  QRect cell = visualRect(current);
  int size = std::max(12, std::min(cell.height(), 18));
  validation_button_->setGeometry(cell.right() + 2, cell.bottom() - size + 1, size, size);
  validation_button_->show();
}

void GridView::OpenValidationList() {
  excel::Worksheet* sheet = model_->Sheet();
  QModelIndex current = currentIndex();
  if (sheet == nullptr || !current.isValid()) return;
  auto entries = ValidationEntries(*sheet, current.row() + 1, current.column() + 1);
  if (!entries) return;
  QRect cell = visualRect(current);
  QString shown = QString::fromStdString(model_->EditText(current.row() + 1, current.column() + 1));
  // The popup opens below the cell, with its width covering the cell and the 18 px button.
  popup_->Open(*entries, shown, viewport()->mapToGlobal(cell.bottomLeft()), cell.width() + 18);
}

void GridView::ChooseEntry(const QString& entry) {
  QModelIndex current = currentIndex();
  if (!current.isValid()) return;
  // The entry goes in as text typed by the user would, so "12" becomes a number.
  model_->UserEdit(current.row() + 1, current.column() + 1, entry.toStdString());
  setFocus();
}

// Every scroll moves the cell's rectangle, so the drop-down button is placed again.
void GridView::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  // Scrolling to the end of the grid grows it, so the sheet scrolls on as in the host.
  QScrollBar* bar = verticalScrollBar();
  // When the vertical bar sits at its maximum, the model is asked for its current extent. If it
  // reports growth, the layout is applied to the new rows, so the user can keep scrolling down.
  if (dy != 0 && bar->value() >= bar->maximum() && model_->Sheet() != nullptr) {
    if (model_->EnsureExtent(model_->rowCount(), 1)) ApplyLayout(false);
  }
  PlaceValidationButton();
}

void GridView::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  // Overflowing text is painted after Qt's cells, so it lies over the empty neighbours Qt has
  // drawn.
  PaintOverflow();
}

// Draws text that runs past its cell over empty neighbours on the right. Only the visible rows are
// drawn, along with cells up to 16 columns left of the screen. Only text cells that are not merged
// are drawn, and only when the model says they overflow.
void GridView::PaintOverflow() {
  excel::Worksheet* sheet = model_->Sheet();
  if (sheet == nullptr) return;
  const QRect area = viewport()->rect();
  int first_row = rowAt(0), last_row = rowAt(area.height() - 1);
  int first_column = columnAt(0), last_column = columnAt(area.width() - 1);
  if (first_row < 0 || first_column < 0) return;
  // rowAt and columnAt give -1 past the grid's last row or column; the last existing one is used
  // instead.
  if (last_row < 0) last_row = model_->rowCount() - 1;
  if (last_column < 0) last_column = model_->columnCount() - 1;
  // A text may start a few columns left of the screen and still reach into it.
  constexpr int kLookBack = 16;
  int from_column = std::max(0, first_column - kLookBack);
  QPainter painter(viewport());
  bool drew = false;
  for (int row = first_row; row <= last_row; ++row) {
    if (isRowHidden(row)) continue;
    std::span<const excel::Cell> cells = sheet->Store().RowCells(row + 1);
    // The search needs each row's cells to be sorted by column. It compares 1-based columns, hence
    // from_column + 1.
    auto it = std::lower_bound(
        cells.begin(), cells.end(), from_column + 1,
        [](const excel::Cell& cell, int column) { return cell.Column() < column; });
    int y = rowViewportPosition(row), height = rowHeight(row);
    for (; it != cells.end() && it->Column() <= last_column + 1; ++it) {
      if (it->Kind() != excel::VariantKind::Text) continue;
      int column = it->Column() - 1;
      if (columnSpan(row, column) != 1 || rowSpan(row, column) != 1) continue;
      SheetModel::CellView view = model_->View(row + 1, column + 1, true);
      int x = columnViewportPosition(column), width = columnWidth(column);
      if (!model_->Overflows(row + 1, column + 1, view, width)) continue;
      painter.setFont(view.paint->font);
      // The text can run at most to the screen's right edge: lay out no more than that shows.
      int characters = MaxVisibleCharacters(area.right() - x, height, 0, false);
      // No more than `characters` characters are shown. Taking at most four UTF-8 bytes for each
      // of them bounds what gets decoded, and left() then trims to whole characters.
      QString text = QString::fromUtf8(view.text.data(),
                                       static_cast<qsizetype>(std::min<size_t>(
                                           view.text.size(), static_cast<size_t>(characters) * 4)))
                         .left(characters);
      text.replace(QLatin1Char('\n'), QLatin1Char(' '));
      // The 6 pixels match the text rectangle's 3-pixel inset on each side.
      int needed = model_->Looks().TextWidth(text, *view.paint) + 6;
      // Run on over the empty neighbours until the text fits or a cell holds a value.
      int end = x + width;
      // The text stops at a neighbour that holds a value or is merged. It also stops once it
      // reaches past the viewport's right edge.
      for (int next = column + 1; end - x < needed && next < model_->columnCount(); ++next) {
        const excel::Cell* neighbour = std::as_const(sheet->Store()).Find(row + 1, next + 1);
        if ((neighbour != nullptr && neighbour->HasValue()) || columnSpan(row, next) != 1 ||
            rowSpan(row, next) != 1) {
          break;
        }
        if (end > area.right() + 1) break;
        end += columnWidth(next);
      }
      // Cover the grid lines between the cells (not the one under them), then the text.
      QRect cover(x + width - 1, y, end - (x + width), height - 1);
      if (cover.width() > 0)
        painter.fillRect(cover, view.paint->has_fill ? view.paint->fill : QColor(Qt::white));
      QRect text_rect(x + 3, y + 1, end - x - 6, height - 2);
      int vertical = view.paint->vertical == platform::xlsx::VerticalAlign::Top ? Qt::AlignTop
                     : view.paint->vertical == platform::xlsx::VerticalAlign::Center
                         ? Qt::AlignVCenter
                         : Qt::AlignBottom;
      // Clipping keeps the text inside the covered run, short of the last cell's right grid line.
      painter.setClipRect(QRect(x, y, end - x - 1, height - 1));
      painter.setPen(view.paint->text);
      painter.drawText(text_rect, Qt::AlignLeft | vertical, text);
      painter.setClipping(false);
      drew = true;
    }
  }
  // The active cell's frame stays on top of a text that runs over it.
  if (drew && sheet->ActiveCellRow() <= model_->rowCount() &&
      sheet->ActiveCellColumn() <= model_->columnCount()) {
    // The frame is redrawn over any text that ran across the active cell, in a 2 px green pen,
    // inset by one pixel.
    QRect active =
        visualRect(model_->index(sheet->ActiveCellRow() - 1, sheet->ActiveCellColumn() - 1));
    if (active.isValid()) {
      painter.setPen(QPen(QColor(33, 115, 70), 2));
      painter.drawRect(active.adjusted(1, 1, -1, -1));
    }
  }
}

void GridView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  // The viewport's size changes the cell rectangles, so the button's place is computed again.
  PlaceValidationButton();
}

}  // namespace app::desktop
