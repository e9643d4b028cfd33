// The names at an event's target, from the names collection's index of areas by sheet.
#include "lumora/triggers/areas_at_target.h"

#include "platform/excel/host_error.h"

namespace lumora::triggers {

namespace excel = platform::excel;

std::vector<std::string> AreaNamesAtTarget(excel::Application& app, const excel::Range& target) {
  std::vector<std::string> areas;
  excel::Workbook* book = app.ActiveWorkbook();
  if (book == nullptr || &target.GetWorksheet() != book->ActiveSheet()) return areas;
  try {
    const excel::Names& names = book->GetNames();
    for (int position : names.PositionsMeeting(target)) {
      areas.push_back(names.Item(position).GetName());
    }
  } catch (const excel::HostError&) {
    // The host's names are read as they are; a failure leaves what was gathered.
  }
  return areas;
}

std::string AreasAtTarget(excel::Application& app, const excel::Range& target) {
  std::string text;
  for (const std::string& area : AreaNamesAtTarget(app, target)) {
    if (!text.empty()) text += ",";
    text += area;
  }
  return text;
}

}  // namespace lumora::triggers
