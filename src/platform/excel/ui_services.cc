// The headless and scripted user interfaces.
#include "platform/excel/ui_services.h"

#include <iostream>

namespace platform::excel {

// Carriage returns become newlines so a multi-line prompt prints line by line. The low four bits
// of `style` pick the buttons. Only kYesNo answers kYes; every other button set, kOkCancel
// included, answers kOk. For example, kYesNo | kQuestion is 36, and 36 & 0x0F is 4, which gives
// kYes.
int ConsoleUi::MsgBox(const std::string& prompt, int style, const std::string& title) {
  std::string text = prompt;
  for (char& c : text) {
    if (c == '\r') c = '\n';
  }
  std::cerr << (title.empty() ? "" : title + ": ") << text << std::endl;
  return (style & 0x0F) == msgbox::kYesNo ? msgbox::kYes : msgbox::kOk;
}

bool ConsoleUi::ShowDialog(int dialog) {
  std::cerr << "dialog " << dialog << " cannot be shown without a window" << std::endl;
  return false;
}

void ConsoleUi::ShowModal(ModalForm& form) {
  std::cerr << "form " << form.FormName() << " cannot be shown without a window" << std::endl;
}

// The message is recorded before an answer is taken. ShowDialog draws from the same `answers_`
// queue, so queued answers are used in call order across both methods.
int ScriptedUi::MsgBox(const std::string& prompt, int style, const std::string& title) {
  messages_.push_back({prompt, style, title});
  if (answers_.empty()) return (style & 0x0F) == msgbox::kYesNo ? msgbox::kYes : msgbox::kOk;
  int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

bool ScriptedUi::ShowDialog(int dialog) {
  dialogs_.push_back(dialog);
  if (answers_.empty()) return true;
  int answer = answers_.front();
  answers_.pop_front();
  // A queued answer confirms the dialog only when it equals msgbox::kOk; kYes or kCancel count as
  // cancelled.
  return answer == msgbox::kOk;
}

void ScriptedUi::ShowModal(ModalForm& form) {
  forms_.push_back(form.FormName());
  // The session runs synchronously, so ShowModal returns only once the script has finished with
  // the form.
  if (session_) session_(form);
}

bool ScriptedUi::ShowDefineNameDialog(Names& names) {
  dialogs_.push_back(kDialogDefineName);
  if (name_dialogs_.empty()) return false;
  // Define Name dialogs use their own queue and never consume `answers_`.
  auto person = std::move(name_dialogs_.front());
  name_dialogs_.pop_front();
  return person(names);
}

std::optional<std::string> ScriptedUi::PromptConnection(const std::optional<std::string>& current) {
  // An absent `current` is recorded as "".
  connection_prompts_.push_back(current.value_or(""));
  if (connections_.empty()) return std::nullopt;
  std::optional<std::string> result = std::move(connections_.front());
  connections_.pop_front();
  return result;
}

// The modal session is not reset here and stays in place after Clear.
void ScriptedUi::Clear() {
  answers_.clear();
  messages_.clear();
  dialogs_.clear();
  forms_.clear();
  name_dialogs_.clear();
  connections_.clear();
  connection_prompts_.clear();
}

}  // namespace platform::excel
