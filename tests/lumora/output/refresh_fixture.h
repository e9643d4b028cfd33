// A saved workbook with a data sheet and a _Config_ sheet that tests fill with tables and
// queries, so that refreshes run real queries on the workbook's own file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lumora/config/config_layout.h"
#include "lumora/data/ado.h"
#include "platform/excel/application.h"
#include "platform/xlsx/workbook_saver.h"
#include "tests/platform/excel/variant_printer.h"

namespace lumora::testing {

namespace excel = platform::excel;

class RefreshTest : public ::testing::Test {
 protected:
  RefreshTest() : app_(&ui_), book_(app_.GetWorkbooks().Add()) {
    data_ = book_.ActiveSheet();
    data_->SetName("Данные");
    data_->Cells(1, 1).SetValues({{"Город", "Сумма", "Код"},
                                  {"Москва", 10.0, "007"},
                                  {"Тула", 20.0, "=1+1"},
                                  {"Москва", 5.0, "O'Brien"}});
    report_ = &book_.GetWorksheets().Add();
    report_->SetName("Отчёт");
    config_ = &book_.GetWorksheets().Add();
    config_->SetName(std::string(config::kConfigSheetName));
    config_->SetVisible(excel::SheetVisibility::VeryHidden);
    report_->Activate();
    dir_ = std::filesystem::temp_directory_path() /
           ("lumora-refresh-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  ~RefreshTest() override {
    data::ReleaseSharedAdo();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Table t's settings row: name, address, header, mode and the rest as given.
  void AddTable(int t, const std::string& name, const std::string& address, bool header = true,
                excel::Variant mode = excel::Variant()) {
    config_->Cells(t + 1, config::kTableNameColumn).SetValues({{name, address, header}});
    config_->Cells(t + 1, config::kTableModeOutputColumn).SetValues({{mode}});
  }
  void SetTableSetting(int t, int column, excel::Variant value) {
    config_->Cells(t + 1, column).SetValues({{value}});
  }
  // Query q of table t: its SQL, active flag, first source and option fields 3 to 6
  // (own destination, clear, attach, horizontal).
  void SetQuery(int t, int q, const std::string& sql, const std::string& sources = "",
                const std::string& output = "", bool clear = false, bool attach = false,
                bool horizontal = false, bool active = true) {
    auto flag = [](bool b) { return std::string(b ? "True" : "False"); };
    std::string options = "False;;" + output + ";" + flag(clear) + ";" + flag(attach) + ";" +
                          flag(horizontal) + ";;True" + std::string(22, ';');
    auto cell = [&](config::BlockCell k) { return config::QueryColumn(q, k); };
    config_->Cells(t + 1, cell(config::BlockCell::Sources)).SetValues({{sources}});
    config_->Cells(t + 1, cell(config::BlockCell::Query)).SetValues({{sql}});
    config_->Cells(t + 1, cell(config::BlockCell::QueryActive)).SetValues({{active}});
    config_->Cells(t + 1, cell(config::BlockCell::QueryOptions)).SetValues({{options}});
  }
  // Saves the workbook where its queries read it.
  void Save() {
    std::string path = (dir_ / "book.xlsx").string();
    platform::xlsx::SaveWorkbook(book_, path);
    book_.SetFullName(path);
  }
  std::vector<std::vector<excel::Variant>> Block(excel::Worksheet& sheet, const std::string& a) {
    return sheet.GetRange(a).Values();
  }
  std::string RefersTo(const std::string& name) { return book_.GetNames().Item(name).RefersTo(); }

  excel::ScriptedUi ui_;
  excel::Application app_;
  excel::Workbook& book_;
  excel::Worksheet* data_;
  excel::Worksheet* report_;
  excel::Worksheet* config_;
  std::filesystem::path dir_;
};

}  // namespace lumora::testing
