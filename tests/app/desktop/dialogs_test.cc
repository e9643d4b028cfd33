// The window's dialogs: message boxes with the host's icons, buttons and answers, and the
// Define Name dialog adding, changing and deleting names checked by the object model.
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "app/desktop/define_name_dialog.h"
#include "platform/excel/names.h"
#include "platform/excel/workbook.h"
#include "tests/app/desktop/desktop_fixture.h"

namespace app::desktop::testing {
namespace {

namespace excel = platform::excel;
namespace msgbox = platform::excel::msgbox;

// Each case shows a message box through the window's UI with a style made of button and icon
// flags, clicks one of its buttons and checks both the returned answer and the icon the box was
// drawn with.
TEST_F(DesktopTest, MessageBoxesAnswerAsTheHostDoes) {
  struct Case {
    int style;
    const char* button;  // nullptr: the default button
    int answer;
    QMessageBox::Icon icon;
  };
  const Case cases[] = {
      {msgbox::kOkOnly | msgbox::kInformation, nullptr, msgbox::kOk, QMessageBox::Information},
      {msgbox::kOkCancel | msgbox::kQuestion, "Отмена", msgbox::kCancel, QMessageBox::Question},
      {msgbox::kOkCancel | msgbox::kQuestion, "ОК", msgbox::kOk, QMessageBox::Question},
      {msgbox::kYesNo | msgbox::kExclamation, "Нет", msgbox::kNo, QMessageBox::Warning},
      {3 | msgbox::kCritical, "Да", msgbox::kYes, QMessageBox::Critical},
      {msgbox::kYesNo | 0x100, nullptr, msgbox::kNo, QMessageBox::NoIcon},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    QMessageBox::Icon shown_icon = QMessageBox::NoIcon;
    // The hook is set inside the loop so it captures the current case; it reads the icon at once
    // and defers the click with a zero-delay timer so the click runs from the event loop while the
    // box is showing.
    window_->Ui().SetDialogHook([&](QWidget& dialog) {
      auto& box = static_cast<QMessageBox&>(dialog);
      shown_icon = box.icon();
      QTimer::singleShot(0, &box, [&box, &c] {
        for (QAbstractButton* b : box.buttons()) {
          // A null caption picks the box's default button, as DialogScript does; otherwise the
          // button with that caption is clicked, e.g. "Нет" in the Yes/No case gives msgbox::kNo.
          if (c.button == nullptr ? b == static_cast<QAbstractButton*>(box.defaultButton())
                                  : b->text() == c.button)
            b->click();
        }
      });
    });
    // The text carries a carriage return between its two lines; the returned value is compared
    // with the answer code of the clicked button.
    EXPECT_EQ(window_->Ui().MsgBox("Строка 1\rСтрока 2", c.style, "[Lumora]"), c.answer);
    EXPECT_EQ(shown_icon, c.icon);
  }
}

// The whole dialog session runs in the action queued on DialogScript, which answers the dialog
// DefineName opens; the checks on the object model run after DefineName returns.
TEST_F(DesktopTest, DefineNameDialogAddsChangesAndDeletesNames) {
  OpenExample();
  excel::Names& names = window_->App().ActiveWorkbook()->GetNames();
  int count = names.Count();
  // Filled inside the action and read after DefineName returns, so it is captured by reference.
  std::vector<std::string> list;
  script_->QueueAction([&](QWidget& dialog) {
    auto* tree = dialog.findChild<QTreeWidget*>("namesList");
    // Each row is recorded as its name column and its reference column joined by a space, e.g.
    // "ВыбранныйГород =Отчёт!$B$3".
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      list.push_back(tree->topLevelItem(i)->text(0).toStdString() + " " +
                     tree->topLevelItem(i)->text(1).toStdString());
    }
    auto* name = dialog.findChild<QLineEdit*>("nameEdit");
    auto* refers = dialog.findChild<QLineEdit*>("refersToEdit");
    // The reference starts as the selection; a bad name is refused with a message.
    EXPECT_EQ(refers->text(), "=Отчёт!$A$1");
    // A name starting with a digit is refused with a message box; no button is queued, so
    // DialogScript clicks its default button, and this is the single message expected afterwards.
    name->setText("1плохое");
    dialog.findChild<QPushButton*>("addButton")->click();
    name->setText("Новое_имя");
    refers->setText("Отчёт!$D$1:$D$4");  // the "=" is completed
    dialog.findChild<QPushButton*>("addButton")->click();
    // Changing an existing name's reference, then deleting another one.
    name->setText("Сводка");
    refers->setText("=Отчёт!$A$20:$B$21");
    dialog.findChild<QPushButton*>("addButton")->click();
    // The name to delete is picked by its first column and made the tree's current item, which the
    // delete button acts on.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      if (tree->topLevelItem(i)->text(0) == "Сделок") tree->setCurrentItem(tree->topLevelItem(i));
    }
    dialog.findChild<QPushButton*>("deleteButton")->click();
    dialog.findChild<QPushButton*>("closeButton")->click();
  });
  window_->DefineName();
  EXPECT_NE(std::find(list.begin(), list.end(), "ВыбранныйГород =Отчёт!$B$3"), list.end());
  ASSERT_EQ(script_->messages.size(), 1u);
  // rfind from position 0 checks that the recorded "title: text" starts with this prefix and
  // allows more text after it.
  EXPECT_EQ(script_->messages[0].rfind("Присвоение имени: Имя или ссылка не подходят.", 0), 0u);
  ASSERT_NE(names.Find("Новое_имя"), nullptr);
  EXPECT_EQ(names.Find("Новое_имя")->RefersTo(), "=Отчёт!$D$1:$D$4");
  EXPECT_EQ(names.Find("Сводка")->RefersTo(), "=Отчёт!$A$20:$B$21");
  EXPECT_EQ(names.Find("Сделок"), nullptr);
  EXPECT_EQ(names.Count(), count);
  EXPECT_TRUE(window_->isWindowModified());
  // The name box now shows the new name for its area.
  window_->NameBox().setEditText("Новое_имя");
  // Entering a name in the name box selects the range it refers to, here the one set in the
  // dialog, and the box then shows the name instead of a cell address.
  QTest::keyClick(window_->NameBox().lineEdit(), Qt::Key_Return);
  Settle();
  EXPECT_EQ(Sheet().GetRange(Sheet().SelectionArea()).Address(), "$D$1:$D$4");
  EXPECT_EQ(window_->NameBox().currentText(), "Новое_имя");
}

}  // namespace
}  // namespace app::desktop::testing
