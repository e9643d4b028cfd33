// List validation entries and their pop-up.
#include "app/desktop/validation_list.h"

#include <QKeyEvent>
#include <QScreen>
#include <utility>

#include "platform/excel/conversions.h"
#include "platform/excel/names.h"
#include "platform/excel/range.h"
#include "platform/excel/workbook.h"

namespace app::desktop {
namespace excel = platform::excel;
namespace {

// Checked only before each source row is read, not after each cell.
constexpr int kMaxEntries = 32767;

}  // namespace

// The validation that applies is the last one in the sheet's list whose area holds the cell, since
// the loop keeps overwriting `found`.
std::optional<std::vector<std::string>> ValidationEntries(excel::Worksheet& sheet, int row,
                                                          int column) {
  const excel::ListValidation* found = nullptr;
  for (const excel::ListValidation& v : sheet.Validations()) {
    if (v.area.Contains(row, column)) found = &v;
  }
  if (found == nullptr) return std::nullopt;
  std::vector<std::string> entries;
  const std::string& formula = found->formula1;
  if (!formula.empty() && formula[0] == '=') {
    try {
      std::string_view target = std::string_view(formula).substr(1);
      excel::Name* name = sheet.Parent().GetNames().Find(target);
      // A defined name is looked up first, so a name is used even when its text could also be read
      // as an address on this sheet.
      excel::Range range = name != nullptr ? name->RefersToRange() : sheet.GetRange(target);
      excel::Area area = range.GetArea();
      // A whole column lists only its stored cells.
      if (auto bounds = range.GetWorksheet().Store().Bounds()) {
        area.last_row = std::min(area.last_row, bounds->last_row);
      }
      for (int r = area.first_row; r <= area.last_row && entries.size() < kMaxEntries; ++r) {
        for (int c = area.first_column; c <= area.last_column; ++c) {
          const excel::Cell* cell = std::as_const(range.GetWorksheet().Store()).Find(r, c);
          // Cells are read row by row, left to right; a missing cell gives "" so later entries
          // keep their places.
          entries.push_back(cell == nullptr ? "" : excel::ToText(cell->Value()));
        }
      }
      while (!entries.empty() && entries.back().empty()) entries.pop_back();
    } catch (const std::exception&) {
      entries.clear();  // the host shows an empty list for a source that is gone
    }
    // A reference list always returns a list, possibly empty, never nullopt.
    return entries;
  }
  // A literal list is split at every ";": "a;b;" gives a, b and an empty entry, and an empty
  // formula gives one empty entry.
  size_t start = 0;
  while (start <= formula.size()) {
    size_t end = formula.find(';', start);
    if (end == std::string::npos) end = formula.size();
    entries.push_back(formula.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

// Qt::Popup makes the list a top-level pop-up window; a click hides it before Chosen is emitted.
ValidationPopup::ValidationPopup(QWidget* parent) : QListWidget(parent) {
  setObjectName("validationList");
  setWindowFlags(Qt::Popup);
  setUniformItemSizes(true);
  connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    hide();
    emit Chosen(item->text());
  });
}

void ValidationPopup::Open(const std::vector<std::string>& entries, const QString& current,
                           QPoint global_pos, int width) {
  clear();
  for (const std::string& entry : entries) {
    addItem(QString::fromStdString(entry));
    // With duplicate entries the last one equal to `current` ends up selected.
    if (QString::fromStdString(entry) == current) setCurrentRow(count() - 1);
  }
  // With no match the first entry is selected, so Enter always has an item while the list is not
  // empty.
  if (currentRow() < 0 && count() > 0) setCurrentRow(0);
  // Shows 1 to 8 rows; longer lists scroll. With 20 entries of 18 px each the height is 8 × 18
  // plus the two frame widths.
  int rows = std::clamp(count(), 1, 8);
  // An empty list still gets one row's height from the font.
  int row_height = count() > 0 ? sizeHintForRow(0) : fontMetrics().height();
  // At least the cell's width, widened to the longest entry plus 24 px.
  resize(std::max(width, sizeHintForColumn(0) + 24), rows * row_height + 2 * frameWidth());
  move(global_pos);
  show();
  // Focus is taken so that Enter and Escape reach keyPressEvent.
  setFocus();
}

// Enter or Return picks the current item, Escape closes without emitting Chosen, and other keys
// keep the list's own navigation.
void ValidationPopup::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      currentItem() != nullptr) {
    hide();
    emit Chosen(currentItem()->text());
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  QListWidget::keyPressEvent(event);
}

}  // namespace app::desktop
