// A saved workbook with the event sink connected, tables that count their refreshes, and
// helpers to act as the user (select, type) through the object model.
#pragma once

#include <memory>
#include <string>

#include "lumora/config/config_layout.h"
#include "lumora/triggers/active_range.h"
#include "lumora/triggers/host_application.h"
#include "tests/lumora/output/refresh_fixture.h"

namespace lumora::testing {

class TriggersTest : public RefreshTest {
 protected:
  TriggersTest() {
    triggers::SetHostApplication(&app_);
    sink_ = std::make_unique<triggers::ActiveRange>();
  }
  ~TriggersTest() override {
    sink_.reset();
    triggers::SetHostApplication(nullptr);
  }

  // Table t whose one query fails, so that every refresh of it leaves exactly one message
  // titled "Lumora - <name> - ...": the messages count its refreshes.
  void AddCountingTable(int t, const std::string& name, const std::string& caption = "") {
    AddTable(t, name, "Данные$");
    SetQuery(t, 1, "SELECT * FROM [НетТакогоЛиста$]");
    SetTableSetting(t, config::kTableCaptionColumn, excel::Variant(caption));
  }
  int Refreshes(const std::string& name) const {
    int n = 0;
    for (const auto& m : ui_.Messages()) n += m.title.rfind("Lumora - " + name + " - ", 0) == 0;
    return n;
  }
  void Lists(int t, const std::string& ranges, const std::string& menu, const std::string& popup) {
    SetTableSetting(t, config::kTableActiveRangesColumn, excel::Variant(ranges));
    SetTableSetting(t, config::kTableActiveMenuColumn, excel::Variant(menu));
    SetTableSetting(t, config::kTableActivePopupColumn, excel::Variant(popup));
  }
  void Select(const std::string& ref) { app_.UserSelect(report_->GetRange(ref)); }
  void Type(const std::string& ref, const std::string& text) {
    app_.UserEdit(report_->GetRange(ref), text);
  }
  std::string ListOn(const std::string& ref) {
    return report_->GetRange(ref).GetValidation().Formula1();
  }

  std::unique_ptr<triggers::ActiveRange> sink_;
};

}  // namespace lumora::testing
