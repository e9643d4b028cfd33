// ListControl: the rows and columns that ListBox and ComboBox share (List(row, column),
// AddItem, RemoveItem, Clear, ListCount, ListIndex).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/control.h"

namespace platform::forms {

class ListControl : public Control {
 public:
  int ColumnCount() const { return column_count_; }
  // At least 1; rows keep their cells, listings show the first ColumnCount columns.
  void SetColumnCount(int count) {
    column_count_ = count < 1 ? 1 : count;
    TouchRows();
  }

  int ListCount() const { return static_cast<int>(rows_.size()); }
  // Cell (row, column), 0-based. "" for a column the row has never been given. Throws
  // FormsError for a row outside the list or a negative column.
  const std::string& List(int row, int column = 0) const;
  // Sets a cell of an existing row. Throws FormsError as List does. No event.
  void SetList(int row, int column, std::string text);
  const std::vector<std::vector<std::string>>& Rows() const { return rows_; }

  // Appends a row whose first column is `text` (or inserts it before `index` when given,
  // 0 to ListCount). No event.
  void AddItem(std::string text, int index = -1);
  // Removes a row; throws FormsError for a row outside the list. See the subclasses for the
  // selection.
  virtual void RemoveItem(int index);
  // Removes every row and the selection (see the subclasses for the event).
  virtual void Clear() = 0;

  // The current row (-1: none). Its meaning for selection depends on the subclass.
  int ListIndex() const { return list_index_; }
  virtual void SetListIndex(int index) = 0;

  // Like Revision, but grows only when the rows or the column count change: a view of a long
  // list rebuilds its rows only then, not on every change of the selection.
  uint64_t RowsRevision() const { return rows_revision_; }

  // The first row whose first column equals `text` exactly; -1 when none.
  int FindRow(std::string_view text) const;

 protected:
  ListControl(ControlKind kind, std::string name) : Control(kind, std::move(name)) {}
  void CheckRow(int row) const;
  // Appends the rows ("rows=[a|b, c|d]") to a listing.
  void AppendRows(std::string& out) const;
  // Marks a change of the rows (and so of the control).
  void TouchRows() {
    ++rows_revision_;
    Touch();
  }

  std::vector<std::vector<std::string>> rows_;
  int list_index_ = -1;

 private:
  int column_count_ = 1;
  uint64_t rows_revision_ = 0;
};

}  // namespace platform::forms
