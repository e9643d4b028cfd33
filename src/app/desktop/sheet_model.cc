// SheetModel: reading cells for drawing and editing, and user edits into the object model.
#include "app/desktop/sheet_model.h"

#include <algorithm>
#include <utility>

#include "platform/excel/conversions.h"
#include "platform/excel/number_format.h"
#include "platform/excel/worksheet.h"

namespace app::desktop {
namespace excel = platform::excel;
namespace {

// The grid shows this many rows and columns beyond the content, so there is room to move out
// before it has to grow.
constexpr int kRowMargin = 100;
constexpr int kColumnMargin = 26;
// These are lower limits on the extent of any shown sheet, however small its content.
constexpr int kMinRows = 200;
constexpr int kMinColumns = 52;

}  // namespace

SheetModel::SheetModel(excel::Application& app, QObject* parent)
    : QAbstractTableModel(parent), app_(&app) {}

void SheetModel::SetSheet(excel::Worksheet* sheet) {
  // The reset frames the change of sheet, extent and looks, so views drop every cached index.
  beginResetModel();
  sheet_ = sheet;
  looks_.Reset(sheet == nullptr ? nullptr : &sheet->Parent());
  rows_ = sheet == nullptr ? 0 : kMinRows;
  columns_ = sheet == nullptr ? 0 : kMinColumns;
  if (sheet != nullptr) {
    std::optional<excel::Area> bounds = sheet->Store().Bounds();
    const excel::Area& selection = sheet->SelectionArea();
    // The extent covers the used range, the selection, the active cell and, below, merged areas.
    // For an empty store, the used range counts as row 1 and column 1.
    int rows =
        std::max({bounds ? bounds->last_row : 1, selection.last_row, sheet->ActiveCellRow()});
    int columns = std::max(
        {bounds ? bounds->last_column : 1, selection.last_column, sheet->ActiveCellColumn()});
    for (const excel::Area& merged : sheet->MergedAreas()) {
      rows = std::max(rows, merged.last_row);
      columns = std::max(columns, merged.last_column);
    }
    // For example, content ending at row 50 gives 150 rows, while content ending at row 10 gives
    // 110, raised to 200. Columns ending at 30 give 56, and ending at 10 give 36, raised to 52.
    rows_ = std::clamp(rows + kRowMargin, kMinRows, excel::kMaxRows);
    columns_ = std::clamp(columns + kColumnMargin, kMinColumns, excel::kMaxColumns);
  }
  endResetModel();
}

bool SheetModel::EnsureExtent(int rows, int columns) {
  if (sheet_ == nullptr) return false;
  bool grew = false;
  // Growth starts once the request comes within half a margin (50 rows) of the edge. For example,
  // with 200 rows, asking for row 160 gives max(260, 250) = 260 rows.
  if (rows > rows_ - kRowMargin / 2 && rows_ < excel::kMaxRows) {
    int target = std::min(excel::kMaxRows, std::max(rows + kRowMargin, rows_ + rows_ / 4));
    // New rows are appended after the current last row, so existing indices stay valid.
    beginInsertRows({}, rows_, target - 1);
    rows_ = target;
    endInsertRows();
    grew = true;
  }
  // Columns follow the same rule with a threshold of 13. For example, with 52 columns, asking for
  // column 45 gives max(71, 65) = 71 columns.
  if (columns > columns_ - kColumnMargin / 2 && columns_ < excel::kMaxColumns) {
    int target =
        std::min(excel::kMaxColumns, std::max(columns + kColumnMargin, columns_ + columns_ / 4));
    beginInsertColumns({}, columns_, target - 1);
    columns_ = target;
    endInsertColumns();
    grew = true;
  }
  return grew;
}

// This only grows the extent, never shrinks it. Unlike SetSheet, it ignores the active cell and
// merged areas.
void SheetModel::FollowSheet() {
  if (sheet_ == nullptr) return;
  std::optional<excel::Area> bounds = sheet_->Store().Bounds();
  const excel::Area& selection = sheet_->SelectionArea();
  EnsureExtent(std::max(bounds ? bounds->last_row : 1, selection.last_row),
               std::max(bounds ? bounds->last_column : 1, selection.last_column));
}

SheetModel::CellView SheetModel::View(int row, int column, bool for_drawing) {
  CellView view;
  if (sheet_ == nullptr) return view;
  // The const overload of the store is used so that reading never creates a cell.
  const excel::Cell* cell = std::as_const(sheet_->Store()).Find(row, column);
  if (cell == nullptr) {
    // A cell with no entry in the store is drawn with the look of style 0 and no text.
    view.paint = &looks_.For(0);
    return view;
  }
  view.paint = &looks_.For(cell->Style());
  switch (cell->Kind()) {
    case excel::VariantKind::Empty:
    case excel::VariantKind::Null:
      break;
    case excel::VariantKind::Text:
      // A text format section may wrap the text; the plain case copies nothing it need not.
      if (view.paint->number_format.find(';') == std::string::npos) {
        // Only in this plain case is a drawn text cut to kMaxDrawnBytes. Formatted texts are
        // always produced whole.
        view.text = for_drawing ? cell->TextView().substr(0, kMaxDrawnBytes) : cell->TextView();
      } else {
        view.text = excel::FormatCellValue(cell->Value(), view.paint->number_format);
      }
      break;
    case excel::VariantKind::Boolean:
    case excel::VariantKind::Error:
      view.text = excel::FormatCellValue(cell->Value(), view.paint->number_format);
      view.centered = true;
      break;
    case excel::VariantKind::Number:
    case excel::VariantKind::Date:
      view.text = excel::FormatCellValue(cell->Value(), view.paint->number_format);
      view.right_aligned = true;
      break;
  }
  return view;
}

bool SheetModel::Overflows(int row, int column, const CellView& view, int cell_width) {
  if (sheet_ == nullptr || view.text.empty() || view.right_aligned || view.centered ||
      view.paint->wrap || column >= excel::kMaxColumns) {
    return false;
  }
  if (view.paint->horizontal != platform::xlsx::HorizontalAlign::General &&
      view.paint->horizontal != platform::xlsx::HorizontalAlign::Left) {
    return false;
  }
  const excel::Cell* next = std::as_const(sheet_->Store()).Find(row, column + 1);
  if (next != nullptr && next->HasValue()) return false;
  const QFontMetrics& metrics = view.paint->metrics;
  // A text of few characters fits without measuring; a long one is measured only as far as
  // the cell could show it.
  if (static_cast<int>(view.text.size()) * metrics.maxWidth() + 6 <= cell_width) return false;
  // At most width/2 + 2 characters are decoded, from at most 4 bytes each, since a UTF-8 character
  // takes four bytes at most. For 80 pixels, that is up to 168 bytes, kept to 42 characters.
  int characters = cell_width / 2 + 2;
  size_t bytes = std::min<size_t>(view.text.size(), static_cast<size_t>(characters) * 4);
  QString text =
      QString::fromUtf8(view.text.data(), static_cast<qsizetype>(bytes)).left(characters);
  return looks_.TextWidth(text, *view.paint) + 6 > cell_width;
}

std::string SheetModel::EditText(int row, int column) const {
  if (sheet_ == nullptr) return {};
  const excel::Cell* cell = std::as_const(sheet_->Store()).Find(row, column);
  if (cell == nullptr) return {};
  if (const excel::CellExtra* extra = sheet_->Store().Extra(row, column);
      extra != nullptr && !extra->formula.empty()) {
    return "=" + extra->formula;
  }
  std::string text = excel::ToText(cell->Value());
  // A text that would read back as something else is shown with the apostrophe that keeps it.
  if (cell->Kind() == excel::VariantKind::Text) {
    excel::TypedInput again = excel::ReadTypedInput(text);
    // For example, the text "123" reads back as a number, so the editor shows "'123" and the edit
    // keeps it as text. The same happens when the parse or the cell's style carries a quote
    // prefix.
    if (!again.formula.empty() || !again.value.IsText() || again.quote_prefix ||
        sheet_->Parent().Styles().Get(cell->Style()).quote_prefix) {
      text = "'" + text;
    }
  }
  return text;
}

std::string SheetModel::DisplayText(int row, int column) { return View(row, column).text; }

bool SheetModel::UserEdit(int row, int column, const std::string& typed) {
  if (sheet_ == nullptr) return false;
  // The length is counted in QString UTF-16 units, not in UTF-8 bytes. A longer text is refused
  // before it reaches the object model.
  if (QString::fromStdString(typed).size() > kMaxCellText) {
    app_->Ui().MsgBox("Текст в ячейке не может быть длиннее 32767 знаков.",
                      excel::msgbox::kCritical, "Lumora");
    return false;
  }
  try {
    app_->UserEdit(sheet_->Cells(row, column), typed);
  } catch (const std::exception& e) {
    app_->Ui().MsgBox(e.what(), excel::msgbox::kCritical, "Lumora");
    return false;
  }
  // This is emitted only after the edit succeeded; a refused or failed edit leaves listeners
  // undisturbed.
  emit Edited();
  return true;
}

int SheetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int SheetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

QVariant SheetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || sheet_ == nullptr) return {};
  auto* self = const_cast<SheetModel*>(this);  // the look cache fills itself on reading
  if (role == Qt::DisplayRole) {
    // Model indices are 0-based while the sheet is 1-based. The display text is built without the
    // drawing cut.
    return QString::fromStdString(self->View(index.row() + 1, index.column() + 1).text);
  }
  if (role == Qt::EditRole)
    return QString::fromStdString(EditText(index.row() + 1, index.column() + 1));
  return {};
}

bool SheetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Only editor commits write. Any other role is refused without touching the sheet.
  if (!index.isValid() || role != Qt::EditRole) return false;
  return UserEdit(index.row() + 1, index.column() + 1, value.toString().toStdString());
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role == Qt::DisplayRole) {
    // The header for section 0 is column 1's letters and row number 1.
    if (orientation == Qt::Horizontal)
      return QString::fromStdString(excel::ColumnLetters(section + 1));
    return QString::number(section + 1);
  }
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
  return {};
}

Qt::ItemFlags SheetModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

}  // namespace app::desktop
