// FormState: the configuration editor's selection state (current table, current
// query, the workbook and sheet it was opened on, and its two re-entry guards),
// kept apart from any window so the configuration helpers can consult it headless.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "lumora/config/editor_selection.h"

namespace lumora::editor {

class FormState final : public config::EditorSelection {
 public:
  // Number of the table being edited; its row in _Config_ is this number plus 1. Set when
  // a table is selected in the table list.
  int16_t CurrentTable() const override { return current_table_; }
  void SetCurrentTable(int16_t table) { current_table_ = table; }

  // The query (1 to 16) the query pages show: 1 when the editor opens, changed only by the
  // query tabs. Selecting another table keeps it.
  int16_t CurrentQuery() const override { return current_query_; }
  void SetCurrentQuery(int16_t query) { current_query_ = query; }

  // Names of the workbook and sheet that were active when the editor was activated; the
  // sheet is activated again after work that activates other sheets.
  const std::string& FormBookName() const { return form_book_name_; }
  void SetFormBookName(std::string name) { form_book_name_ = std::move(name); }
  const std::string& FormSheetName() const { return form_sheet_name_; }
  void SetFormSheetName(std::string name) { form_sheet_name_ = std::move(name); }

  // True while the editor itself sets the data-source box, so its change handler does
  // nothing.
  bool SourceGuard() const { return source_guard_; }
  void SetSourceGuard(bool on) { source_guard_ = on; }

  // True while the manual-query check box handler runs, so that its own re-setting of the
  // box does not enter it again.
  bool ManualQueryGuard() const { return manual_query_guard_; }
  void SetManualQueryGuard(bool on) { manual_query_guard_ = on; }

 private:
  int16_t current_table_ = 0;
  int16_t current_query_ = 0;
  std::string form_book_name_;
  std::string form_sheet_name_;
  bool source_guard_ = false;
  bool manual_query_guard_ = false;
};

}  // namespace lumora::editor
