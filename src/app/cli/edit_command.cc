// lumora edit: replays what a person does in a workbook (selecting cells, typing into them)
// with the add-in connected, so interactive tables and menus run headless; then saves.
#include <iostream>
#include <optional>

#include "app/cli/commands.h"
#include "app/cli/workbook_session.h"
#include "lumora/config/separated_list.h"
#include "lumora/host/add_in_lumora.h"
#include "platform/excel/host_error.h"
#include "platform/xlsx/workbook_loader.h"

namespace app::cli {
namespace {

namespace excel = platform::excel;

// The range a REF names: "B2" on the active sheet, "Лист1!B2", "'Лист 1'!B2:C3", or a name of
// the workbook ("Итоги", "Лист1!Итоги"). Prints why and returns nothing when it names no
// range a user could reach.
std::optional<excel::Range> ResolveRef(excel::Application& app, const std::string& ref) {
  excel::Workbook& book = *app.ActiveWorkbook();
  std::optional<excel::Range> range;
  try {
    if (std::optional<excel::ParsedReference> parsed = excel::ParseReference(ref)) {
      excel::Worksheet* sheet =
          parsed->sheet ? book.GetWorksheets().Find(*parsed->sheet) : book.ActiveSheet();
      if (sheet == nullptr) {
        Complain("the workbook has no sheet named " + *parsed->sheet + " (in " + ref + ")");
        return std::nullopt;
      }
      range = sheet->GetRange(parsed->area);
    } else if (excel::Name* name = book.GetNames().Find(ref)) {
      range = name->RefersToRange();
    } else {
      Complain(ref + " is neither a cell reference nor a name of the workbook");
      return std::nullopt;
    }
  } catch (const excel::HostError& e) {
    Complain(ref + " names no range: " + e.what());
    return std::nullopt;
  }
  excel::Worksheet& sheet = range->GetWorksheet();
  if (sheet.Visible() != excel::SheetVisibility::Visible) {
    Complain(ref + " lies on the sheet " + sheet.Name() + ", which is " +
             (sheet.Visible() == excel::SheetVisibility::VeryHidden ? "very hidden" : "hidden") +
             ": a user cannot reach its cells");
    return std::nullopt;
  }
  return range;
}

// The entries of the drop-down list on a cell; nothing when it has no list.
std::optional<std::vector<std::string>> DropDownEntries(const excel::Range& cell) {
  std::string formula = cell.GetValidation().Formula1();
  if (formula.empty()) return std::nullopt;
  if (formula.front() != '=') return lumora::config::SplitFields(formula, ";");
  std::vector<std::string> entries;
  try {
    excel::Range source = cell.GetWorksheet().GetRange(std::string_view(formula).substr(1));
    for (int r = 1; r <= source.RowsCount(); ++r) {
      for (int c = 1; c <= source.ColumnsCount(); ++c) entries.push_back(source.Cells(r, c).Text());
    }
  } catch (const excel::HostError&) {
    // A list whose source is gone offers nothing.
  }
  return entries;
}

std::string CellAddress(const excel::Range& range) {
  return excel::QuoteSheetName(range.GetWorksheet().Name()) + "!" + range.Address();
}

}  // namespace

bool ParseEditActions(const std::vector<std::pair<EditAction::Kind, std::string>>& arguments,
                      std::vector<EditAction>* actions) {
  for (const auto& [kind, text] : arguments) {
    EditAction action;
    action.kind = kind;
    if (kind == EditAction::Kind::Select) {
      action.ref = text;
    } else {
      // Skip a quoted sheet name ('a=b'!B2, quotes inside doubled) before looking for "=".
      size_t from = 0;
      if (!text.empty() && text.front() == '\'') {
        from = 1;
        while (from < text.size()) {
          if (text[from] == '\'' && from + 1 < text.size() && text[from + 1] == '\'') {
            from += 2;
          } else if (text[from] == '\'') {
            break;
          } else {
            ++from;
          }
        }
      }
      size_t eq = text.find('=', from);
      if (eq == std::string::npos || eq == 0) {
        Complain("--set needs REF=VALUE, not " + text);
        return false;
      }
      action.ref = text.substr(0, eq);
      action.value = text.substr(eq + 1);
    }
    if (action.ref.empty()) {
      Complain("an empty REF");
      return false;
    }
    actions->push_back(std::move(action));
  }
  return true;
}

int RunEdit(const EditOptions& options) {
  WorkbookSession session;
  if (!session.ReserveSave(options.book, options.output) || !session.Open(options.book)) {
    return kExitUsage;
  }
  excel::Application& app = session.App();
  // The add-in connects as it does in the host, so its sink hears the events below.
  lumora::host::AddInLumora addin;
  addin.AddinInstance_OnConnection(app);
  for (const EditAction& action : options.actions) {
    std::optional<excel::Range> range = ResolveRef(app, action.ref);
    if (!range) return kExitUsage;
    if (action.kind == EditAction::Kind::Select) {
      app.UserSelect(*range);
      excel::Range cell = range->Cells(1, 1);
      if (auto entries = DropDownEntries(cell)) {
        std::cout << CellAddress(cell) << " offers " << entries->size() << " entries:\n";
        for (const std::string& entry : *entries) std::cout << "  " << entry << "\n";
      }
      continue;
    }
    if (platform::xlsx::SheetProtected(range->GetWorksheet())) {
      Complain(action.ref + " lies on the protected sheet " + range->GetWorksheet().Name() +
               ": its cells cannot be typed into");
      return kExitUsage;
    }
    // Typing goes to the sheet the user is on, as in the host window.
    range->GetWorksheet().Parent().Activate();
    range->GetWorksheet().Activate();
    app.UserEdit(*range, action.value);
  }
  std::cout.flush();
  return session.SaveUnlessErrors(
      options.output, options.keep_partial,
      "replayed " + std::to_string(options.actions.size()) + " action(s)");
}

}  // namespace app::cli
