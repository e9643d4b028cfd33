// lumora form: opens the configuration form headless on a workbook, replays a person's
// actions from a script, prints the messages the form shows (and the control tree with
// --dump), and saves the workbook like refresh does.
#include <fstream>
#include <iostream>
#include <iterator>

#include "app/cli/commands.h"
#include "app/cli/form_script.h"
#include "app/cli/workbook_session.h"
#include "lumora/editor/show_form_lumora.h"
#include "platform/excel/host_error.h"

namespace app::cli {

namespace excel = platform::excel;

int RunForm(const FormOptions& options) {
  std::string script_text;
  if (!options.script.empty()) {
    if (options.script == "-") {
      script_text.assign(std::istreambuf_iterator<char>(std::cin),
                         std::istreambuf_iterator<char>());
    } else {
      std::ifstream in(options.script, std::ios::binary);
      if (!in) {
        Complain("cannot read the script " + options.script);
        return kExitUsage;
      }
      script_text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  std::vector<ScriptLine> lines;
  try {
    lines = ParseFormScript(script_text);
  } catch (const FormScriptError& e) {
    Complain("script " + std::string(e.what()));
    return kExitUsage;
  }
  WorkbookSession session;
  if (!session.ReserveSave(options.book, options.output) || !session.Open(options.book)) {
    return kExitUsage;
  }
  excel::Application& app = session.App();
  // The selection lines that come before the first form action run before the form opens.
  size_t first_form_line = 0;
  while (first_form_line < lines.size() && IsPreFormLine(lines[first_form_line])) {
    try {
      RunSelect(app, lines[first_form_line]);
    } catch (const excel::HostError& e) {
      Complain("script line " + std::to_string(lines[first_form_line].number) + ": " + e.what());
      return kExitUsage;
    }
    ++first_form_line;
  }
  FormScriptUi ui(
      app, std::vector<ScriptLine>(lines.begin() + static_cast<long>(first_form_line), lines.end()),
      options.dump);
  app.SetUi(&ui);
  lumora::editor::ShowFormLumora(app);
  app.SetUi(&session.Ui());
  if (!ui.Failure().empty()) {
    Complain("script " + ui.Failure());
    if (!options.keep_partial) {
      Complain(
          "not saved: the script stopped; the workbook is unchanged (--keep-partial saves anyway)");
      return kExitReported;
    }
  }
  if (ui.Errors() > 0 && !options.keep_partial) {
    Complain("not saved: " + std::to_string(ui.Errors()) +
             " error(s) reported above; the workbook is unchanged (--keep-partial saves anyway)");
    return kExitReported;
  }
  std::string target = options.output.empty() ? session.Path() : options.output;
  if (!session.Save(target)) return kExitReported;
  std::cerr << "lumora: saved " << target << "\n";
  return ui.Errors() > 0 || !ui.Failure().empty() ? kExitReported : kExitOk;
}

}  // namespace app::cli
