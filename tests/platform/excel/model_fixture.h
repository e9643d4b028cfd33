// A host with one new workbook and a scripted user interface, for object-model tests.
#pragma once

#include <gtest/gtest.h>

#include "platform/excel/application.h"
#include "tests/platform/excel/variant_printer.h"

namespace platform::excel::testing {

class ModelTest : public ::testing::Test {
 protected:
  ModelTest() : app_(&ui_), book_(app_.GetWorkbooks().Add()), sheet_(*book_.ActiveSheet()) {}

  // Writes rows of values from (row, column) on, texts kept as texts.
  void Put(int row, int column, const std::vector<std::vector<Variant>>& values) {
    sheet_.Cells(row, column).SetValues(values);
  }

  ScriptedUi ui_;
  Application app_;
  Workbook& book_;
  Worksheet& sheet_;
};

// Records the events it receives as "Change Sheet1!$A$1" lines.
class RecordingSink : public AppEvents {
 public:
  void SheetChange(Worksheet& sheet, const Range& target) override {
    log.push_back("Change " + sheet.Name() + "!" + target.Address());
  }
  void SheetSelectionChange(Worksheet& sheet, const Range& target) override {
    log.push_back("Select " + sheet.Name() + "!" + target.Address());
  }
  void SheetCalculate(Worksheet& sheet) override { log.push_back("Calculate " + sheet.Name()); }
  std::vector<std::string> log;
};

}  // namespace platform::excel::testing
