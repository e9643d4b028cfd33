// The drop-down of a cell with a list validation: its entries, read from the list formula,
// and the pop-up list the user picks one from.
#pragma once

#include <QListWidget>
#include <optional>
#include <string>
#include <vector>

#include "platform/excel/worksheet.h"

namespace app::desktop {

// The entries offered for cell (row, column): nothing when the cell has no list validation.
// A formula "=" + a name or reference gives the values of its cells as text (empty cells at
// the end left out, at most 32,767 entries); otherwise the texts between ";". A name or
// reference that no longer resolves gives an empty list.
std::optional<std::vector<std::string>> ValidationEntries(platform::excel::Worksheet& sheet,
                                                          int row, int column);

// A pop-up list under a cell; Chosen fires when the user clicks or presses Enter on an entry.
class ValidationPopup : public QListWidget {
  Q_OBJECT

 public:
  explicit ValidationPopup(QWidget* parent = nullptr);
  // Fills the list and shows it at `global_pos` (the cell's bottom-left corner), at least
  // `width` pixels wide, with the entry equal to `current` selected.
  void Open(const std::vector<std::string>& entries, const QString& current, QPoint global_pos,
            int width);

 signals:
  void Chosen(const QString& entry);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace app::desktop
