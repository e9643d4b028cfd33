// UiServices: the one door through which the object model and the add-in talk to the user:
// message boxes, the host's built-in dialogs and modal forms. Headless and scripted versions.
#pragma once

#include <deque>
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
  // Shows a form modally and returns when it is closed.
  virtual void ShowModal(ModalForm& form) = 0;
};

// Headless use: prints messages to stderr as "title: prompt" and answers OK; dialogs and
// forms cannot be shown and count as cancelled.
class ConsoleUi : public UiServices {
 public:
  int MsgBox(const std::string& prompt, int style, const std::string& title) override;
  bool ShowDialog(int dialog) override;
  void ShowModal(ModalForm& form) override;
  // Number of messages shown with the critical icon (errors) so far.
  int ErrorCount() const { return errors_; }

 private:
  int errors_ = 0;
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

  void QueueAnswer(int answer) { answers_.push_back(answer); }
  const std::vector<Message>& Messages() const { return messages_; }
  const std::vector<int>& Dialogs() const { return dialogs_; }
  const std::vector<std::string>& Forms() const { return forms_; }
  void Clear();

 private:
  std::deque<int> answers_;
  std::vector<Message> messages_;
  std::vector<int> dialogs_;
  std::vector<std::string> forms_;
};

}  // namespace platform::excel
