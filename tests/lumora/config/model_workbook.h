// A model workbook for configuration tests: an application with scripted message boxes, one
// workbook with a data sheet and a very hidden _Config_ sheet, and helpers to fill rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lumora/config/config_layout.h"
#include "lumora/config/editor_selection.h"
#include "platform/excel/application.h"
#include "platform/excel/conversions.h"
#include "platform/excel/range.h"
#include "platform/excel/ui_services.h"
#include "platform/excel/workbook.h"
#include "platform/excel/worksheet.h"

namespace lumora::testing {

// An editor selection that the test sets directly.
class TestSelection : public config::EditorSelection {
 public:
  TestSelection(int16_t table, int16_t query) : table_(table), query_(query) {}
  int16_t CurrentTable() const override { return table_; }
  int16_t CurrentQuery() const override { return query_; }
  void SetCurrentTable(int16_t table) { table_ = table; }
  void SetCurrentQuery(int16_t query) { query_ = query; }

 private:
  int16_t table_;
  int16_t query_;
};

class ModelWorkbook {
 public:
  ModelWorkbook()
      : app_(&ui_),
        book_(app_.GetWorkbooks().Add()),
        data_(*book_.ActiveSheet()),
        config_(book_.GetWorksheets().Append(config::kConfigSheetName)) {
    config_.SetVisible(platform::excel::SheetVisibility::VeryHidden);
  }

  platform::excel::Application& App() { return app_; }
  platform::excel::ScriptedUi& Ui() { return ui_; }
  platform::excel::Workbook& Book() { return book_; }
  platform::excel::Worksheet& Data() { return data_; }
  platform::excel::Worksheet& Config() { return config_; }

  // Puts table names into column A from row 2 on ("" leaves a gap).
  void SetTableNames(const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size(); ++i) {
      if (!names[i].empty()) {
        Cell(static_cast<int>(i) + config::kFirstTableRow, config::kTableNameColumn)
            .SetValues({{platform::excel::Variant(names[i])}});
      }
    }
  }

  platform::excel::Range Cell(int row, int column) { return config_.Cells(row, column); }
  platform::excel::Variant Value(int row, int column) { return Cell(row, column).Value(); }
  std::string Text(int row, int column) { return platform::excel::ToText(Value(row, column)); }
  // Stores a value as it is (a text stays a text).
  void Put(int row, int column, const platform::excel::Variant& value) {
    Cell(row, column).SetValues({{value}});
  }

 private:
  platform::excel::ScriptedUi ui_;
  platform::excel::Application app_;
  platform::excel::Workbook& book_;
  platform::excel::Worksheet& data_;
  platform::excel::Worksheet& config_;
};

}  // namespace lumora::testing
