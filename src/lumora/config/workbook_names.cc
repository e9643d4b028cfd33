// Workbook-name checks over the object model; host failures answer false.
#include "lumora/config/workbook_names.h"

#include <optional>
#include <string>

#include "platform/excel/host_error.h"
#include "platform/excel/names.h"
#include "platform/excel/range.h"
#include "platform/excel/reference.h"
#include "platform/excel/unicode.h"
#include "platform/excel/workbook.h"
#include "platform/excel/worksheet.h"

namespace lumora::config {

using platform::excel::Application;
using platform::excel::HostError;

bool IsMultiRowName(Application& app, std::string_view name) {
  try {
    platform::excel::Workbook* workbook = app.ActiveWorkbook();
    if (workbook == nullptr) return false;
    platform::excel::Names& names = workbook->GetNames();
    const int count = names.Count();
    // Names are indexed from 1 through Count inclusive; a matching name of one row does not end
    // the walk, so a later entry with the same text can still answer true.
    for (int i = 1; i <= count; ++i) {
      platform::excel::Name& candidate = names.Item(i);
      if (!platform::excel::EqualsIgnoreCase(candidate.GetName(), name)) continue;
      try {
        // RefersToRange throws HostError for a name that refers to no range; the inner catch only
        // skips that candidate.
        if (candidate.RefersToRange().RowsCount() > 1) return true;
      } catch (const HostError&) {
        // A constant or a formula: no range, no match; the walk goes on.
      }
    }
  } catch (const HostError&) {
  }
  // Reached when no candidate matched or the host failed outside a candidate's range check.
  return false;
}

bool NameSelection(Application& app, std::string_view name) {
  try {
    platform::excel::Workbook* workbook = app.ActiveWorkbook();
    const std::optional<platform::excel::Range> selection = app.Selection();
    // A missing workbook, a missing selection or one of a single row is refused before any name is
    // touched.
    if (workbook == nullptr || !selection || selection->RowsCount() <= 1) return false;
    // The reference text is "=", the sheet name as QuoteSheetName returns it, "!", then the
    // selection's address.
    const std::string refers_to =
        "=" + platform::excel::QuoteSheetName(selection->GetWorksheet().Name()) + "!" +
        selection->Address();
    workbook->GetNames().Add(name, refers_to);
    return true;
  } catch (const HostError&) {
    // A host refusal from Add lands here, as does any host failure while reading the selection.
    return false;
  }
}

}  // namespace lumora::config
