// Message boxes and the host's dialogs as Qt dialogs.
#include "app/desktop/qt_ui.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include "app/desktop/connection_builder_dialog.h"
#include "app/desktop/define_name_dialog.h"
#include "app/desktop/form_dialog.h"

namespace app::desktop {
namespace msgbox = platform::excel::msgbox;

QtUi::QtUi(platform::excel::Application& app, QWidget* window) : app_(&app), window_(window) {}

// The style's low four bits pick the button set, bits 0x70 the icon and bits 0x300 the default
// button. Any other icon value shows no icon, and any other button value gives OK alone.
int QtUi::MsgBox(const std::string& prompt, int style, const std::string& title) {
  QString text = QString::fromStdString(prompt);
  text.replace("\r\n", "\n").replace('\r', '\n');
  QMessageBox box(TopWindow());
  box.setObjectName("messageBox");
  box.setWindowTitle(QString::fromStdString(title.empty() ? "Lumora" : title));
  box.setText(text);
  switch (style & 0x70) {
    case msgbox::kCritical:
      box.setIcon(QMessageBox::Critical);
      break;
    case msgbox::kQuestion:
      box.setIcon(QMessageBox::Question);
      break;
    case msgbox::kExclamation:
      box.setIcon(QMessageBox::Warning);
      break;
    case msgbox::kInformation:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      box.setIcon(QMessageBox::NoIcon);
      break;
  }
  // The host's button sets, in its order, with Russian captions and the answers they give.
  struct Choice {
    const char* caption;
    int answer;
    QMessageBox::ButtonRole role;
  };
  std::vector<Choice> choices;
  switch (style & 0x0F) {
    case 1:
      choices = {{"ОК", msgbox::kOk, QMessageBox::AcceptRole},
                 {"Отмена", msgbox::kCancel, QMessageBox::RejectRole}};
      break;
    case 2:
      // This set returns the plain numbers 3, 4 and 5, not named constants.
      choices = {{"Прервать", 3, QMessageBox::RejectRole},
                 {"Повтор", 4, QMessageBox::AcceptRole},
                 {"Пропустить", 5, QMessageBox::AcceptRole}};
      break;
    case 3:
      choices = {{"Да", msgbox::kYes, QMessageBox::YesRole},
                 {"Нет", msgbox::kNo, QMessageBox::NoRole},
                 {"Отмена", msgbox::kCancel, QMessageBox::RejectRole}};
      break;
    case 4:
      choices = {{"Да", msgbox::kYes, QMessageBox::YesRole},
                 {"Нет", msgbox::kNo, QMessageBox::NoRole}};
      break;
    case 5:
      choices = {{"Повтор", 4, QMessageBox::AcceptRole},
                 {"Отмена", msgbox::kCancel, QMessageBox::RejectRole}};
      break;
    default:
      choices = {{"ОК", msgbox::kOk, QMessageBox::AcceptRole}};
      break;
  }
  std::vector<QPushButton*> buttons;
  for (const Choice& c : choices)
    buttons.push_back(box.addButton(QString::fromUtf8(c.caption), c.role));
  // The host's default button is the first unless the style names the second or third.
  int default_index = std::min<int>((style & 0x300) >> 8, static_cast<int>(buttons.size()) - 1);
  box.setDefaultButton(buttons[static_cast<size_t>(default_index)]);
  // Escape presses the last button, so its answer is the one returned.
  box.setEscapeButton(buttons.back());
  // The hook runs after the buttons exist, so a script can find and press them.
  if (hook_) hook_(box);
  // A message during a long operation gets the ordinary pointer back while it is shown.
  bool busy = QGuiApplication::overrideCursor() != nullptr;
  // setOverrideCursor pushes onto Qt's cursor stack; the restore below pops only this arrow and
  // leaves the busy cursor in place for the rest of the operation.
  if (busy) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  box.exec();
  if (busy) QGuiApplication::restoreOverrideCursor();
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (box.clickedButton() == buttons[i]) return choices[i].answer;
  }
  // Reached only when no listed button was clicked, such as when the box is closed by other means.
  return choices.size() == 1 ? msgbox::kOk : msgbox::kCancel;
}

bool QtUi::ShowDialog(int dialog) {
  if (dialog != platform::excel::kDialogDefineName) {
    MsgBox("Диалог " + std::to_string(dialog) + " в этой программе не поддерживается.",
           msgbox::kExclamation, "Lumora");
    return false;
  }
  platform::excel::Workbook* book = app_->ActiveWorkbook();
  // With no active workbook, nothing is shown and the call counts as cancelled.
  if (book == nullptr) return false;
  return ShowDefineNameDialog(book->GetNames());
}

bool QtUi::ShowDefineNameDialog(platform::excel::Names& names) {
  DefineNameDialog define(*app_, names, *this, TopWindow());
  if (hook_) hook_(define);
  return define.exec() == QDialog::Accepted;
}

QWidget* QtUi::TopWindow() {
  // This walks from the newest form down. Each form is synced before its visibility is checked, so
  // a form its model has hidden is skipped.
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) {
    (*it)->Sync();
    if ((*it)->isVisible()) return *it;
  }
  return window_;
}

std::optional<std::string> QtUi::PromptConnection(const std::optional<std::string>& current) {
  // Over the topmost window (the configuration form asks for it); the builder's own messages
  // (the test's outcome, refusals) appear over the builder.
  QWidget* over = TopWindow();
  // A second services object whose window is redirected to the builder once it exists. It is
  // declared before the builder so that it outlives it, because the builder holds it by reference.
  QtUi over_builder(*app_, over);
  // It shares the hook, so the builder's own message boxes reach scripts too.
  over_builder.SetDialogHook(hook_);
  ConnectionBuilderDialog builder(current, over_builder, over);
  over_builder.SetWindow(&builder);
  if (hook_) hook_(builder);
  if (builder.exec() != QDialog::Accepted) return std::nullopt;
  return builder.Result();
}

void QtUi::ShowModal(platform::excel::ModalForm& form) {
  if (auto* user_form = dynamic_cast<platform::forms::UserForm*>(&form)) {
    FormDialog dialog(*user_form, TopWindow());
    // The form is pushed before it runs, so dialogs opened during its session go over it.
    forms_.push_back(&dialog);
    struct Pop {
      std::vector<FormDialog*>& forms;
      ~Pop() { forms.pop_back(); }
    } pop{forms_};
    if (hook_) hook_(dialog);
    dialog.RunSession();
    return;
  }
  MsgBox("Форма " + form.FormName() + " пока не может быть показана в этом окне.",
         msgbox::kInformation, "Lumora");
}

}  // namespace app::desktop
