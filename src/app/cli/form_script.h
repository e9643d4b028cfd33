// FormScript: the small script language of `lumora form`, one action of a person a line,
// and the UI services that replay it on a form shown modally.
//
//   # a comment; blank lines are skipped
//   select RANGE          select cells of the workbook: "Лист1!A1:B5", or "A1:B5" on the
//                         active sheet (lines before the first form action run before the
//                         form opens: adding a table names the selection)
//   click CONTROL         press a button, toggle a check box, turn an option button on
//   type CONTROL TEXT     type TEXT (the rest of the line, may be empty) into a text box or an
//                         editable combo box, then leave it (commit)
//   choose CONTROL ITEM   select the list row or combo entry whose first column is ITEM;
//                         "#N" is row N counted from 0
//   tick CONTROL ITEM     tick a row of a multiple-selection list; untick unticks it
//   tab CONTROL ITEM      choose the tab of a tab strip or the page of a multi-page captioned
//                         ITEM (or "#N")
//   answer ok|cancel|yes|no          the answer to the next message box (default: ok/yes)
//   names add NAME =REFERENCE        an edit made in the next Define Name dialog
//   names delete NAME                (defines or redefines, or deletes, a workbook name)
//   names ok|cancel                  closes that dialog; the edits apply only with ok
//   connection TEXT                  the next connection builder returns TEXT
//   connection-cancel                the next connection builder is cancelled
//   show CONTROL          print the control's value, and the rows of a list or combo box
//   close                 close the form (the end of the script closes it too)
//
// A form the configuration form opens from inside (the query preview) is printed, not
// driven: its caption in brackets, then every row of its lists.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/excel/application.h"
#include "platform/excel/ui_services.h"
#include "platform/forms/user_actions.h"
#include "platform/forms/user_form.h"

namespace app::cli {

struct ScriptLine {
  int number = 0;  // 1-based line of the script
  std::string verb;
  std::string control;  // the control, or the first argument
  std::string rest;     // the rest of the line after the control
};

// The grammar above as `lumora form --help` prints it.
extern const char* const kFormScriptHelp;

// A script that cannot be parsed; what() reads "line N: ...".
class FormScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses a script. Throws FormScriptError for an unknown verb or a line without the
// arguments its verb needs.
std::vector<ScriptLine> ParseFormScript(const std::string& text);

// True for the verbs that act on the workbook before the form opens.
bool IsPreFormLine(const ScriptLine& line);

// Runs `select` lines on the workbook. Throws HostError for a reference that resolves to no
// range.
void RunSelect(platform::excel::Application& app, const ScriptLine& line);

// The UI services of `lumora form`: prints every message as "[title] text" on stdout (the
// untitled ones as "[Lumora]", carriage returns as line breaks), answers from the script, and when
// the form is shown runs the script's lines on it through the user-action surface, then prints the
// control tree with its state when asked.
class FormScriptUi : public platform::excel::UiServices {
 public:
  FormScriptUi(platform::excel::Application& app, std::vector<ScriptLine> lines, bool dump)
      : app_(app), lines_(std::move(lines)), dump_(dump) {}

  int MsgBox(const std::string& prompt, int style, const std::string& title) override;
  bool ShowDialog(int dialog) override;
  void ShowModal(platform::excel::ModalForm& form) override;
  bool ShowDefineNameDialog(platform::excel::Names& names) override;
  std::optional<std::string> PromptConnection(const std::optional<std::string>& current) override;

  // Messages shown with the critical icon.
  int Errors() const { return errors_; }
  // The first failed line ("line N: why"); empty when the whole script ran.
  const std::string& Failure() const { return failure_; }

 private:
  void Run(const ScriptLine& line, platform::forms::UserActions& act);
  // Prints a form opened from inside the running one, which a script cannot reach.
  void PrintInnerForm(const platform::forms::UserForm& form) const;

  platform::forms::UserForm* running_ = nullptr;  // the form the script drives, while it runs

  platform::excel::Application& app_;
  std::vector<ScriptLine> lines_;
  bool dump_;
  int errors_ = 0;
  std::string failure_;
  std::deque<int> answers_;
  std::vector<std::function<void(platform::excel::Names&)>> pending_name_edits_;
  std::deque<std::optional<std::vector<std::function<void(platform::excel::Names&)>>>>
      name_dialogs_;
  std::deque<std::optional<std::string>> connections_;
};

}  // namespace app::cli
