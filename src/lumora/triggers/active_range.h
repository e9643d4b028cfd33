// ActiveRange: the sink of the host's sheet events. It turns a selection change into the data
// and table menus and a cell change into refreshes of the tables that listen to the cell.
#pragma once

#include "platform/excel/application.h"
#include "platform/excel/events.h"

namespace lumora::triggers {

class ActiveRange : public platform::excel::AppEvents {
 public:
  // Takes the module-wide host application reference (HostApplication) as oExcel and listens
  // to its events; without one it listens to nothing.
  ActiveRange();
  // Stops listening and releases oExcel.
  ~ActiveRange() override;
  ActiveRange(const ActiveRange&) = delete;
  ActiveRange& operator=(const ActiveRange&) = delete;

  platform::excel::Application* oExcel() const { return excel_; }

  // The three handlers: selection change and cell change dispatch; a recalculation does
  // nothing. None of them shows a message of its own or lets an error reach the host.
  void SheetSelectionChange(platform::excel::Worksheet& sheet,
                            const platform::excel::Range& target) override;
  void SheetChange(platform::excel::Worksheet& sheet,
                   const platform::excel::Range& target) override;
  void SheetCalculate(platform::excel::Worksheet& sheet) override;

 private:
  platform::excel::Application* excel_ = nullptr;
};

}  // namespace lumora::triggers
