// Parsing and replaying `lumora form` scripts.
#include "app/cli/form_script.h"

#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "lumora/data/platform_error.h"
#include "platform/excel/names.h"
#include "platform/forms/check_box.h"
#include "platform/forms/combo_box.h"
#include "platform/forms/control_listing.h"
#include "platform/forms/list_box.h"
#include "platform/forms/text_box.h"
#include "platform/forms/user_actions.h"

namespace app::cli {

namespace excel = platform::excel;
namespace forms = platform::forms;

namespace {

// Verbs and whether they take a control (first word) and the rest of the line.
struct Verb {
  // The verb exactly as it must start a script line; the lookup compares whole words with case, so
  // "Click" or "clicks" is an unknown action.
  const char* name;
  // When true, the first word after the verb goes into ScriptLine::control and whatever follows it
  // into rest; when false, everything after the verb is rest.
  bool control;
  // When true, the parser rejects a line whose rest is empty; type has it false, so "type Box"
  // types an empty text.
  bool rest;
};
// ParseFormScript accepts any verb listed here, but Run has its own if-chain and silently does
// nothing for a verb it does not handle, so a new verb needs both.
constexpr Verb kVerbs[] = {
    {"select", true, false},
    {"click", true, false},
    {"type", true, false},
    {"choose", true, true},
    {"tick", true, true},
    {"untick", true, true},
    {"tab", true, true},
    {"answer", true, false},
    {"names", true, false},
    {"connection", false, true},
    {"connection-cancel", false, false},
    {"close", false, false},
    {"show", true, false},
};

// Strips blanks, tabs and carriage returns from both ends, which also drops the carriage return of
// a script saved with CRLF line ends; a line of blanks only becomes empty and is skipped.
std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// Splits "word rest" at the first blank.
std::pair<std::string, std::string> FirstWord(const std::string& text) {
  // Only a space splits, not a tab, and only the first one: "type Box  a b" gives "type" and "Box
  // a b", then "Box" and " a b", so a typed text keeps its extra leading blank.
  size_t blank = text.find(' ');
  if (blank == std::string::npos) return {text, ""};
  return {text.substr(0, blank), text.substr(blank + 1)};
}

// A cell as one printed line: tabs and line breaks inside it become blanks.
std::string OneLine(std::string text) {
  // Replacing in place keeps every other character, so a cell can never add a column or a line to
  // the tab-separated output of PrintRows.
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// Each row of a list or combo box on its own line: `indent`, then its columns joined by tabs.
void PrintRows(const forms::ListControl& list, const std::string& indent) {
  for (const auto& row : list.Rows()) {
    std::string line;
    // Counting to ColumnCount rather than the row's size keeps the same number of tabs on every
    // line: with three columns, a row holding only "a" prints "a" and two tabs.
    for (int column = 0; column < list.ColumnCount(); ++column) {
      if (column > 0) line += '\t';
      size_t cell = static_cast<size_t>(column);
      if (cell < row.size()) line += OneLine(row[cell]);
    }
    std::cout << indent << line << "\n";
  }
}

// The value a person sees in a control: a text, the chosen row, a tick.
std::string ShownValue(forms::Control& control) {
  // The casts are tried in order and the first match wins; a control of none of these types shows
  // its caption.
  if (auto* text = dynamic_cast<forms::TextBox*>(&control)) return text->Text();
  if (auto* combo = dynamic_cast<forms::ComboBox*>(&control)) return combo->Text();
  if (auto* list = dynamic_cast<forms::ListBox*>(&control)) return list->Text();
  if (auto* check = dynamic_cast<forms::CheckBox*>(&control)) {
    return check->Value() ? "True" : "False";
  }
  return control.Caption();
}

// Inside a catch handler: the message of a failure a script line meets (an action the form
// refuses, a forms or platform error); rethrows anything else.
std::string ScriptFailureText() {
  // Rethrowing the exception being handled lets one catch (...) at the call site sort it by type
  // here; it must only be called inside a handler, and any type other than the two forms errors
  // gets PlatformErrorMessage.
  try {
    throw;
  } catch (const forms::UserActionError& e) {
    return e.what();
  } catch (const forms::FormsError& e) {
    return e.what();
  } catch (...) {
    return lumora::data::PlatformErrorMessage();
  }
}

// Resolves the item of choose, tick and tab: "#12" gives 12 directly, while "#", "#1a" and
// "#1234567890" (more than eight digits, too long for stoi to be sure of) are looked up as texts
// by ItemIndex.
int ItemOf(const forms::UserActions& act, const ScriptLine& line) {
  // "#N" is the item's number; one too long for a number is looked up as a text.
  if (line.rest.size() > 1 && line.rest.size() <= 9 && line.rest[0] == '#' &&
      line.rest.find_first_not_of("0123456789", 1) == std::string::npos) {
    return std::stoi(line.rest.substr(1));
  }
  return act.ItemIndex(line.control, line.rest);
}

}  // namespace

// Printed as the footer of lumora form --help; its example runs the criteria lookup in the order
// it needs: the tab, the field, the values button, and only then show and choose on the filled
// combo box.
const char* const kFormScriptHelp =
    "The script: one action of a person a line, over the form's control names.\n"
    "  # comment                    blank lines are skipped\n"
    "  select RANGE                 select cells (\"Лист1!A1:B5\"); the first lines run before\n"
    "                               the form opens\n"
    "  click CONTROL                press a button, toggle a check box, turn an option on\n"
    "  type CONTROL TEXT            type into a text box or editable combo box, then leave it\n"
    "  choose CONTROL ITEM|#N       select the list row or combo entry ITEM (#N: row N from 0)\n"
    "  tick|untick CONTROL ITEM|#N  tick or untick a row of a multiple-selection list\n"
    "  tab CONTROL CAPTION|#N       choose a tab or a page\n"
    "  show CONTROL                 print its value, then its rows (a list or combo box)\n"
    "  answer ok|cancel|yes|no      the answer to the next message box\n"
    "  names add NAME =REF | names delete NAME | names ok|cancel   the next name dialog\n"
    "  connection TEXT | connection-cancel                          the next connection builder\n"
    "  close                        close the form (the end of the script does too)\n"
    "Messages print as \"[title] text\". The query preview (click CommandButtonQueryExecute)\n"
    "prints its caption in brackets, then its rows, columns separated by tabs.\n"
    "The criteria value lookup, then a criterion from it:\n"
    "  tab MultiPageConfig Условия\n"
    "  choose ComboBoxCriteriaField [Данные$].Город\n"
    "  click CommandButtonCriteriaGetValues\n"
    "  show ComboBoxCriteriaValue\n"
    "  choose ComboBoxCriteriaValue 'Москва'\n"
    "  click CommandButtonCriteriaAdd";

// The line number counts every raw line, comments and blanks included, so a FormScriptError's
// "line N" matches the file as a person reads it; the first bad line throws, so no line of a
// faulty script runs.
std::vector<ScriptLine> ParseFormScript(const std::string& text) {
  std::vector<ScriptLine> lines;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    std::string content = Trim(raw);
    if (content.empty() || content[0] == '#') continue;
    ScriptLine line;
    line.number = number;
    auto [verb, args] = FirstWord(content);
    line.verb = verb;
    const Verb* known = nullptr;
    for (const Verb& v : kVerbs) {
      if (verb == v.name) known = &v;
    }
    // fail throws, so the checks after it never see a null known or a line missing the arguments
    // already rejected.
    auto fail = [&](const std::string& why) {
      throw FormScriptError("line " + std::to_string(number) + ": " + why);
    };
    if (known == nullptr) fail("unknown action \"" + verb + "\"");
    // For "choose List #2" control is "List" and rest "#2"; for answer and names the first
    // argument (ok, add and so on) lands in control, which the checks below rely on.
    if (known->control) {
      auto [control, rest] = FirstWord(args);
      line.control = control;
      line.rest = rest;
      if (control.empty()) fail(verb + " needs a control name or an argument");
      if (known->rest && rest.empty()) fail(verb + " needs an item after the control name");
    } else {
      line.rest = args;
      if (known->rest && args.empty()) fail(verb + " needs a text");
    }
    // Checking the word here lets Run map it with a plain conditional whose last arm is no.
    if (verb == "answer" && line.control != "ok" && line.control != "cancel" &&
        line.control != "yes" && line.control != "no") {
      fail("answer takes ok, cancel, yes or no");
    }
    if (verb == "names") {
      const std::string& what = line.control;
      if (what != "add" && what != "delete" && what != "ok" && what != "cancel") {
        fail("names takes add, delete, ok or cancel");
      }
      // For add, rest holds "NAME =REF", and a missing second word means no reference: "names add
      // Total" fails while "names add Total =A1" passes.
      if ((what == "add" && FirstWord(line.rest).second.empty()) ||
          (what == "delete" && line.rest.empty())) {
        fail("names " + what + " needs a name" + (what == "add" ? " and a reference" : ""));
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// Only select runs before the form; RunForm stops at the first other verb, so a select after it
// runs inside the form through Run.
bool IsPreFormLine(const ScriptLine& line) { return line.verb == "select"; }

// Activates the range's sheet before selecting, so a reference on a sheet other than the active
// one still ends up as the visible selection.
void RunSelect(excel::Application& app, const ScriptLine& line) {
  excel::Range range = app.GetRange(line.control);
  range.GetWorksheet().Activate();
  range.Select();
}

// Every message whose style, masked with 0x70, equals kCritical counts toward Errors whatever the
// answer. Answers queued by answer lines are used first in, first out; with none left a yes/no box
// gets yes and any other box ok, so the script goes on.
int FormScriptUi::MsgBox(const std::string& prompt, int style, const std::string& title) {
  if ((style & 0x70) == excel::msgbox::kCritical) ++errors_;
  // The host breaks a message's lines with a carriage return alone, which a terminal would
  // use to write the next line over the last one.
  std::string text = prompt;
  for (char& c : text) {
    if (c == '\r') c = '\n';
  }
  // endl flushes each message at once, keeping it in step with the lumora messages on stderr when
  // both reach one terminal.
  std::cout << "[" << (title.empty() ? "Lumora" : title) << "] " << text << std::endl;
  const bool yes_no = (style & 0x0F) == excel::msgbox::kYesNo;
  if (answers_.empty()) return yes_no ? excel::msgbox::kYes : excel::msgbox::kOk;
  int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

// The host's built-in dialogs never appear; each one returns false.
bool FormScriptUi::ShowDialog(int /*dialog*/) { return false; }

// Each names ok or cancel line queued one entry, a list of edits or nullopt; each dialog takes the
// first entry, nullopt or an empty queue returns false with the names untouched, and ok applies
// its edits in script order.
bool FormScriptUi::ShowDefineNameDialog(excel::Names& names) {
  if (name_dialogs_.empty()) return false;
  auto edits = std::move(name_dialogs_.front());
  name_dialogs_.pop_front();
  if (!edits) return false;
  for (auto& edit : *edits) edit(names);
  return true;
}

// The current text is ignored; queued texts answer the builders in order, and nullopt from
// connection-cancel or from an empty queue is returned as the builder's result.
std::optional<std::string> FormScriptUi::PromptConnection(const std::optional<std::string>&) {
  if (connections_.empty()) return std::nullopt;
  std::optional<std::string> result = std::move(connections_.front());
  connections_.pop_front();
  return result;
}

// Walks the tree depth first from the form itself and prints the rows of each list box it meets;
// combo boxes and other values are not printed.
void FormScriptUi::PrintInnerForm(const forms::UserForm& form) const {
  std::cout << "[" << form.Caption() << "]\n";
  std::function<void(const forms::Control&)> visit = [&](const forms::Control& control) {
    if (auto* list = dynamic_cast<const forms::ListBox*>(&control)) PrintRows(*list, "");
    for (const auto& child : control.Children()) visit(*child);
  };
  visit(form);
  std::cout << std::flush;
}

// running_ is set while the script drives a form, so a second form shown modally meanwhile was
// opened from inside that one: it is printed and returns at once, letting the outer form's line
// finish.
void FormScriptUi::ShowModal(excel::ModalForm& modal) {
  auto* form = dynamic_cast<forms::UserForm*>(&modal);
  if (form == nullptr) return;
  if (running_ != nullptr && running_ != form) {
    PrintInnerForm(*form);
    return;
  }
  running_ = form;
  // EndRun clears running_ however ShowModal leaves, an exception from Commit or the dump
  // included, so a later ShowModal drives its form again.
  struct EndRun {
    forms::UserForm** running;
    ~EndRun() { *running = nullptr; }
  } end{&running_};
  forms::UserActions act(*form);
  // Lines run in order until the form asks to close, a close line, or the first failure, which
  // records the line's number and message in failure_ and stops the loop.
  for (const ScriptLine& line : lines_) {
    if (form->CloseRequested()) break;
    try {
      if (line.verb == "close") {
        act.Close();
        break;
      }
      Run(line, act);
    } catch (...) {
      failure_ = "line " + std::to_string(line.number) + ": " + ScriptFailureText();
      break;
    }
  }
  // Commit runs after every way out of the loop, a failed line included.
  act.Commit();
  // The dump comes after Commit, so it shows the controls' final state.
  if (dump_) std::cout << forms::ListControls(*form, true);
}

// Lines that queue answers (answer, names, connection) must come before the line that opens the
// box, dialog or builder they answer, because that line consumes the queue while it runs.
void FormScriptUi::Run(const ScriptLine& line, forms::UserActions& act) {
  const std::string& verb = line.verb;
  if (verb == "select") {
    RunSelect(app_, line);
  } else if (verb == "click") {
    act.Click(line.control);
  } else if (verb == "type") {
    act.TypeAndCommit(line.control, line.rest);
  } else if (verb == "choose") {
    act.SelectItem(line.control, ItemOf(act, line));
  } else if (verb == "tick" || verb == "untick") {
    act.Tick(line.control, ItemOf(act, line), verb == "tick");
  } else if (verb == "tab") {
    act.ChooseTab(line.control, ItemOf(act, line));
  } else if (verb == "answer") {
    const std::string& a = line.control;
    answers_.push_back(a == "ok"       ? excel::msgbox::kOk
                       : a == "cancel" ? excel::msgbox::kCancel
                       : a == "yes"    ? excel::msgbox::kYes
                                       : excel::msgbox::kNo);
  } else if (verb == "names") {
    if (line.control == "add") {
      auto [name, reference] = FirstWord(line.rest);
      pending_name_edits_.push_back([name = name, reference = reference](excel::Names& names) {
        names.Add(name, reference);
      });
    } else if (line.control == "delete") {
      std::string name = line.rest;
      pending_name_edits_.push_back([name](excel::Names& names) {
        if (excel::Name* found = names.Find(name)) found->Delete();
      });
    } else if (line.control == "ok") {
      // A moved-from vector is left in an unspecified state, so the clear makes the next dialog's
      // edits start from empty.
      name_dialogs_.push_back(std::move(pending_name_edits_));
      pending_name_edits_.clear();
    } else {
      // Cancel queues nullopt and drops the edits written so far, so they never apply.
      name_dialogs_.push_back(std::nullopt);
      pending_name_edits_.clear();
    }
  } else if (verb == "connection") {
    connections_.push_back(line.rest);
  } else if (verb == "connection-cancel") {
    connections_.push_back(std::nullopt);
  } else if (verb == "show") {
    // The control is looked up on the running form itself; a missing one throws UserActionError,
    // which ShowModal records as the script's failure.
    forms::Control* control = running_->Find(line.control);
    if (control == nullptr) throw forms::UserActionError("no control " + line.control);
    std::cout << line.control << ": " << OneLine(ShownValue(*control)) << "\n";
    if (auto* list = dynamic_cast<forms::ListControl*>(control)) PrintRows(*list, "  ");
    std::cout << std::flush;
  }
}

}  // namespace app::cli
