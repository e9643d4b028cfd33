// The areas at a target found the plain way: every name of the active workbook resolved to
// its range and intersected with the target, on every call. The peer that the indexed
// AreasAtTarget is measured against and checked to agree with.
#pragma once

#include <string>

#include "platform/excel/application.h"

namespace lumora::bench {

inline std::string AreasAtTargetByScan(platform::excel::Application& app,
                                       const platform::excel::Range& target) {
  std::string text;
  platform::excel::Workbook* book = app.ActiveWorkbook();
  if (book == nullptr) return text;
  platform::excel::Names& names = book->GetNames();
  for (int i = 1; i <= names.Count(); ++i) {
    try {
      platform::excel::Name& name = names.Item(i);
      platform::excel::Range range = name.RefersToRange();
      if (range.GetWorksheet().Index() != app.ActiveSheet()->Index()) continue;
      if (!app.Intersect(range, target)) continue;
      text += name.GetName() + ",";
    } catch (const std::exception&) {
    }
  }
  if (!text.empty()) text.pop_back();
  return text;
}

}  // namespace lumora::bench
