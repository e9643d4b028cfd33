// UiServices: the one door through which the object model and the add-in talk to the user:
// message boxes, the host's built-in dialogs and modal forms. Headless and scripted versions.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::excel {

// Message box styles and answers, with the host's values (vbOKCancel, vbCritical, vbOK...).
namespace msgbox {
inline constexpr int kOkOnly = 0;
inline constexpr int kOkCancel = 1;
inline constexpr int kYesNo = 4;
inline constexpr int kCritical = 16;
inline constexpr int kQuestion = 32;
inline constexpr int kExclamation = 48;
inline constexpr int kInformation = 64;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kYes = 6;
inline constexpr int kNo = 7;
}  // namespace msgbox

// The host's built-in dialog numbers.
inline constexpr int kDialogDefineName = 61;

class Names;

// A modal form the add-in shows (its configuration and preview forms).
class ModalForm {
 public:
  virtual ~ModalForm() = default;
  virtual std::string FormName() const = 0;
};

class UiServices {
 public:
  virtual ~UiServices() = default;
  // Shows a message; returns the answer (msgbox::kOk, kCancel...).
  virtual int MsgBox(const std::string& prompt, int style, const std::string& title) = 0;
  // Shows a built-in dialog modally; returns true when the user confirmed it.
  virtual bool ShowDialog(int dialog) = 0;
  // Shows a form modally and returns when it is closed; throws HostError when it cannot.
  virtual void ShowModal(ModalForm& form) = 0;
  // The host's Define Name dialog (dialog 61) over a workbook's names: the person lists,
  // adds, changes and deletes names with their references, each edit going straight into
  // `names`. Returns true when the person closed it with OK. Where no window can be shown
  // it counts as cancelled and changes nothing (the default).
  virtual bool ShowDefineNameDialog(Names& names) {
    (void)names;
    return false;
  }
  // The connection builder (the platform's counterpart of the Data Links dialog): composes a
  // new connection string, or edits `current` when given. Returns the string, or nothing
  // when the person cancels; without a window, nothing (the default).
  virtual std::optional<std::string> PromptConnection(const std::optional<std::string>& current) {
    (void)current;
    return std::nullopt;
  }
};

// Headless use: prints messages to stderr as "title: prompt" and answers OK; dialogs and
// forms cannot be shown and count as cancelled.
class ConsoleUi : public UiServices {
 public:
  int MsgBox(const std::string& prompt, int style, const std::string& title) override;
  bool ShowDialog(int dialog) override;
  void ShowModal(ModalForm& form) override;
};

// For tests and scripts: records what was shown and answers from a queue (OK when empty).
class ScriptedUi : public UiServices {
 public:
  struct Message {
    std::string prompt;
    int style = 0;
    std::string title;
  };
  int MsgBox(const std::string& prompt, int style, const std::string& title) override;
  bool ShowDialog(int dialog) override;
  void ShowModal(ModalForm& form) override;
  bool ShowDefineNameDialog(Names& names) override;
  std::optional<std::string> PromptConnection(const std::optional<std::string>& current) override;

  void QueueAnswer(int answer) { answers_.push_back(answer); }
  // What the person does in the next Define Name dialog: edits the names and returns true
  // for OK. With none queued the dialog is cancelled.
  void QueueDefineName(std::function<bool(Names&)> person) {
    name_dialogs_.push_back(std::move(person));
  }
  // The next connection builder's result (nothing: cancelled). With none queued: cancelled.
  void QueueConnection(std::optional<std::string> result) {
    connections_.push_back(std::move(result));
  }
  // What each connection builder was given: "" for a new connection, else the string edited.
  const std::vector<std::string>& ConnectionPrompts() const { return connection_prompts_; }
  // Called with the form when it is shown modally (a script acting on it); the form is
  // recorded either way.
  void SetModalSession(std::function<void(ModalForm&)> session) { session_ = std::move(session); }
  const std::vector<Message>& Messages() const { return messages_; }
  const std::vector<int>& Dialogs() const { return dialogs_; }
  const std::vector<std::string>& Forms() const { return forms_; }
  void Clear();

 private:
  std::deque<int> answers_;
  std::vector<Message> messages_;
  std::vector<int> dialogs_;
  std::vector<std::string> forms_;
  std::deque<std::function<bool(Names&)>> name_dialogs_;
  std::deque<std::optional<std::string>> connections_;
  std::vector<std::string> connection_prompts_;
  std::function<void(ModalForm&)> session_;
};

}  // namespace platform::excel
