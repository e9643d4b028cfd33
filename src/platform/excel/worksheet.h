// Worksheet: one sheet of a workbook: its cells, merged areas, list validations, autofilter,
// column widths, selection and visibility.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/excel/cell_store.h"
#include "platform/excel/reference.h"

namespace platform::excel {

class Application;
class Range;
class Workbook;

// The host's sheet visibility values.
enum class SheetVisibility : int { Visible = -1, Hidden = 0, VeryHidden = 2 };

// A list validation on an area: Formula1 is "=" + a name or reference, or entries joined by ";".
struct ListValidation {
  Area area;
  std::string formula1;
};

// Data the file layer keeps about a sheet it loaded (parts it does not model); the object
// model only owns it.
class SheetFileState {
 public:
  virtual ~SheetFileState() = default;
};

class Worksheet {
 public:
  Worksheet(Workbook& workbook, std::string name);
  Worksheet(const Worksheet&) = delete;
  Worksheet& operator=(const Worksheet&) = delete;

  Workbook& Parent() const { return *workbook_; }
  Application& App() const;
  const std::string& Name() const { return name_; }
  // Renames the sheet. Throws HostError for an empty name, one over 31 characters, one
  // holding : \ / ? * [ ] or starting or ending with an apostrophe, or a name another
  // sheet has (without regard to case).
  void SetName(std::string_view name);
  // 1-based position in the workbook.
  int Index() const;
  SheetVisibility Visible() const { return visible_; }
  // Throws HostError when hiding the last visible sheet.
  void SetVisible(SheetVisibility visibility);
  // Makes this the active sheet. Throws HostError for a hidden sheet.
  void Activate();
  // Deletes the sheet (asking the user first while DisplayAlerts is on and the sheet holds
  // data). Throws HostError for the last sheet or the last visible one. `this` is destroyed.
  void Delete();

  Range Cells(int row, int column);
  Range AllCells();
  // A reference text on this sheet ("A1", "$A$1:$C$3", "B:B") or a name. Throws HostError.
  Range GetRange(std::string_view reference);
  Range GetRange(const Area& area);
  Range Rows(int row);
  Range Columns(int column);
  // The smallest range holding every stored cell (values or formats); $A$1 when empty.
  Range UsedRange();

  bool AutoFilterMode() const { return autofilter_.has_value(); }
  // Setting it to false removes the autofilter (true cannot be set, as in the host).
  void SetAutoFilterMode(bool on);
  const std::optional<Area>& AutoFilterArea() const { return autofilter_; }
  void SetAutoFilterArea(const Area& area);
  bool EnableAutoFilter() const { return enable_autofilter_; }
  void SetEnableAutoFilter(bool on) {
    enable_autofilter_ = on;
    changed_ = true;
  }

  const std::vector<Area>& MergedAreas() const { return merged_; }
  // The merged area holding the cell, if any.
  std::optional<Area> MergedAreaAt(int row, int column) const;
  void AddMergedArea(const Area& area);  // throws HostError when it overlaps another
  // Adds many merged areas at once (file loading) under the same rule, checked in
  // O(n log n). Throws HostError naming two areas that overlap; nothing is added then.
  void AddMergedAreas(const std::vector<Area>& areas);
  void RemoveMergedAreasIn(const Area& area);

  const std::vector<ListValidation>& Validations() const { return validations_; }
  std::vector<ListValidation>& MutableValidations() {
    changed_ = true;
    return validations_;
  }

  // Column widths in the host's character units; columns without an entry have the default.
  const std::map<int, double>& ColumnWidths() const { return column_widths_; }
  void SetColumnWidth(int column, double width) {
    column_widths_[column] = width;
    changed_ = true;
  }

  const Area& SelectionArea() const { return selection_; }
  int ActiveCellRow() const { return active_row_; }
  int ActiveCellColumn() const { return active_column_; }
  // Moves the selection without raising events (file loading, the model's own moves).
  void SetSelection(const Area& area, int active_row, int active_column);

  CellStore& Store() { return store_; }
  const CellStore& Store() const { return store_; }
  SheetFileState* FileState() const { return file_state_.get(); }
  void SetFileState(std::unique_ptr<SheetFileState> state) { file_state_ = std::move(state); }

  // Deletes whole rows, moving cells, merged areas, validations, the autofilter and names.
  void DeleteRows(int first_row, int count);

  // True when the sheet's contents (cells, merged areas, validations, autofilter, column
  // widths, selection) may differ from what the file layer loaded: every mutating member of
  // the sheet and of its cell store sets it. Its name, visibility and place in the workbook
  // do not count. A sheet the program added is changed from the start.
  bool ChangedSinceLoad() const { return changed_ || store_.Changed(); }
  // The file layer calls this once it has loaded the sheet (Workbook::MarkLoaded).
  void MarkLoaded() {
    changed_ = false;
    store_.MarkUnchanged();
    loaded_name_ = name_;
  }
  // The file layer calls this once it has saved the sheet (Workbook::MarkSaved): its cells
  // and name are then what the file holds. ChangedSinceLoad keeps answering as of the load.
  void MarkSaved() {
    store_.MarkSaved();
    loaded_name_ = name_;
  }
  // True when the sheet's cells may differ from what the file layer loaded, or saved when it
  // saved the workbook since: any write to its cell store counts (values, formulas, styles,
  // moved or cleared cells), reads do not; unlike ChangedSinceLoad, its selection, widths,
  // merged areas and validations do not count, since they hold no values. A sheet the program
  // added is changed until it is saved. This is what lets a reader of the file take the cells
  // from the model instead.
  bool CellsChangedSinceLoad() const { return loaded_name_.empty() || store_.ChangedSinceSaved(); }
  // The name the sheet had when it was loaded or last saved; empty for a sheet the program
  // added and did not save yet.
  const std::string& LoadedName() const { return loaded_name_; }

 private:
  Workbook* workbook_;
  std::string name_;
  SheetVisibility visible_ = SheetVisibility::Visible;
  CellStore store_;
  std::vector<Area> merged_;
  std::vector<ListValidation> validations_;
  std::optional<Area> autofilter_;
  bool enable_autofilter_ = false;
  std::map<int, double> column_widths_;
  Area selection_;
  int active_row_ = 1;
  int active_column_ = 1;
  std::unique_ptr<SheetFileState> file_state_;
  bool changed_ = true;
  std::string loaded_name_;
};

// True when the text is a sheet name the host accepts (see Worksheet::SetName), ignoring
// clashes with other sheets.
bool IsValidSheetName(std::string_view name);

}  // namespace platform::excel
