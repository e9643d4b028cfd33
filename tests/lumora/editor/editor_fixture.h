// A saved workbook (a data sheet, a report sheet, workbook names) on which tests open
// FormLumora and act as a person through the user-action surface, with scripted answers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "lumora/config/config_layout.h"
#include "lumora/data/ado.h"
#include "lumora/editor/form_lumora.h"
#include "platform/excel/application.h"
#include "platform/excel/conversions.h"
#include "platform/forms/user_actions.h"
#include "platform/xlsx/workbook_loader.h"
#include "platform/xlsx/workbook_saver.h"

namespace lumora::editor::testing {

namespace excel = platform::excel;
namespace forms = platform::forms;

class EditorTest : public ::testing::Test {
 protected:
  EditorTest() : app_(&ui_), book_(&app_.GetWorkbooks().Add()) {
    data_ = book_->ActiveSheet();
    data_->SetName("Данные");
    data_->Cells(1, 1).SetValues({{"Город", "Сумма"}, {"Москва", 10.0}, {"Тула", 20.0}});
    report_ = &book_->GetWorksheets().Add();
    report_->SetName("Отчёт");
    book_->GetNames().Add("Ввод", "=Отчёт!$B$2");
    book_->GetNames().Add("Итоги", "=Отчёт!$D$2:$E$9");
    report_->Activate();
    dir_ = std::filesystem::temp_directory_path() /
           ("lumora-editor-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    Save();
  }
  ~EditorTest() override {
    data::ReleaseSharedAdo();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Saves the workbook where its queries read it.
  void Save() {
    std::string path = (dir_ / "book.xlsx").string();
    platform::xlsx::SaveWorkbook(*book_, path);
    book_->SetFullName(path);
  }

  // Saves, closes and loads the workbook again, as the next session would see it.
  void Reopen() {
    Save();
    std::string path = book_->FullName();
    data::ReleaseSharedAdo();
    app_.GetWorkbooks().Close(*book_);
    book_ = &platform::xlsx::LoadWorkbook(path, app_);
  }

  // Opens FormLumora modally and runs `person` inside its session; the form closes after.
  void Session(const std::function<void(FormLumora&, forms::UserActions&)>& person) {
    FormLumora form(app_);
    ui_.SetModalSession([&](excel::ModalForm& shown) {
      // Forms the editor opens from inside (the preview) close at once; the ui records them.
      if (&shown != &form.Form()) return;
      forms::UserActions act(form.Form());
      person(form, act);
      act.Commit();
      EXPECT_EQ(form.LastIgnoredFailure(), "");
    });
    form.Show();
    ui_.SetModalSession(nullptr);
  }

  excel::Worksheet& Config() { return book_->GetWorksheets().Item(config::kConfigSheetName); }
  // The text of a _Config_ cell.
  std::string Cell(int row, int column) {
    return excel::ToText(Config().Cells(row, column).Value());
  }
  std::string QueryCellText(int table, int query, config::BlockCell cell) {
    return Cell(table + 1, config::QueryColumn(query, cell));
  }
  // Writes a row of table settings from column 1 on, values as they are.
  void SetRow(int table, std::vector<excel::Variant> values) {
    if (!book_->GetWorksheets().Find(config::kConfigSheetName)) {
      book_->GetWorksheets()
          .Append(config::kConfigSheetName)
          .SetVisible(excel::SheetVisibility::VeryHidden);
    }
    Config().Cells(table + 1, 1).SetValues({values});
  }
  template <class T>
  static T& Get(FormLumora& form, const char* name) {
    return form.Form().Get<T>(name);
  }

  excel::ScriptedUi ui_;
  excel::Application app_;
  excel::Workbook* book_;
  excel::Worksheet* data_;
  excel::Worksheet* report_;
  std::filesystem::path dir_;
};

}  // namespace lumora::editor::testing
