// The renderer of forms-library forms on real widgets: every control kind drawn and driven
// from the widget side (mouse and keys), checked against the model's state and the events
// the model raised; handlers' changes shown at once; long lists and texts.
#include "app/desktop/form_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/check_box.h"
#include "platform/forms/combo_box.h"
#include "platform/forms/list_box.h"
#include "platform/forms/multi_page.h"
#include "platform/forms/static_controls.h"
#include "platform/forms/tab_strip.h"
#include "platform/forms/text_box.h"

namespace app::desktop {
namespace {

namespace forms = platform::forms;
using Texts = std::vector<std::string>;

// A form with one control of every kind (and the variants that draw differently), each
// event of each control written to a log as "Name:Event".
class FormDialogTest : public ::testing::Test {
 protected:
  // The model is built completely, then every control's events are hooked, so the setters here
  // never reach log_; showing the form and building the dialog must not reach it either, as the
  // first test checks with an empty log.
  void SetUp() override {
    form_.SetCaption("Проверка");
    form_.SetBounds(0, 0, 420, 300);
    // Bounds are in points relative to the parent: the two option buttons and the check box sit
    // inside the frame, and the options act as one group, as the event cases show.
    auto& frame = Put<forms::Frame>(form_, "Frame", "Рамка", 6, 6, 150, 80);
    Put<forms::OptionButton>(frame, "Opt1", "Первый", 6, 6, 130, 16);
    Put<forms::OptionButton>(frame, "Opt2", "Второй", 6, 24, 130, 16);
    Put<forms::CheckBox>(frame, "Check", "Флажок", 6, 42, 130, 16).SetControlTipText("Подсказка");
    Put<forms::Label>(form_, "Label", "Надпись", 6, 90, 150, 12);
    Put<forms::TextBox>(form_, "Text", "", 6, 104, 150, 18);
    auto& memo = Put<forms::TextBox>(form_, "Memo", "", 6, 126, 150, 40);
    memo.SetMultiLine(true);
    memo.SetScrollBars(forms::ScrollBars::Both);
    Put<forms::TextBox>(form_, "Locked", "", 6, 170, 150, 18).SetLocked(true);
    Put<forms::CommandButton>(form_, "Button", "Кнопка", 6, 192, 80, 20);
    // With two columns, AddItem fills column 0 only and SetList(0, 1, ...) fills the second cell
    // of row 0, so the state text shows empty second cells for rows 1 and 2.
    auto& list = Put<forms::ListBox>(form_, "List", "", 162, 6, 120, 60);
    list.SetColumnCount(2);
    for (const char* row : {"а", "б", "в"}) list.AddItem(row);
    list.SetList(0, 1, "А");
    auto& ext = Put<forms::ListBox>(form_, "Ext", "", 162, 70, 120, 60);
    ext.SetMultiSelect(forms::MultiSelect::Extended);
    for (const char* row : {"1", "2", "3", "4"}) ext.AddItem(row);
    // Multi selection with the option list style draws its rows with check states, all unchecked
    // at first.
    auto& ticks = Put<forms::ListBox>(form_, "Ticks", "", 162, 134, 120, 60);
    ticks.SetMultiSelect(forms::MultiSelect::Multi);
    ticks.SetListStyle(forms::ListStyle::Option);
    for (const char* row : {"x", "y", "z"}) ticks.AddItem(row);
    // Left at its default style this combo box is editable; Drop below is set to a drop-down list
    // and is not.
    auto& edit = Put<forms::ComboBox>(form_, "Edit", "", 162, 198, 120, 18);
    edit.AddItem("a");
    edit.AddItem("b");
    auto& drop = Put<forms::ComboBox>(form_, "Drop", "", 162, 220, 120, 18);
    drop.SetStyle(forms::ComboStyle::DropDownList);
    drop.AddItem("x");
    drop.AddItem("y");
    auto& pages = Put<forms::MultiPage>(form_, "Pages", "", 288, 6, 126, 100);
    pages.AddPage("Page1", "Один");
    // AddPage returns the new page, used here as the parent of a control that exists only on the
    // second page.
    Put<forms::CheckBox>(pages.AddPage("Page2", "Два"), "OnPage2", "На втором", 6, 6, 100, 16);
    auto& tabs = Put<forms::TabStrip>(form_, "Tabs", "", 288, 112, 126, 18);
    tabs.SetStyle(forms::TabStyle::Buttons);
    for (const char* tab : {"T1", "T2", "T3"}) tabs.AddTab(tab);
    // The strip starts on tab 0, so a later click on tab 2 is a change.
    tabs.SetValue(0);
    // The font is set on the whole control tree; its 8.25 point size is checked on the dialog's
    // font.
    form_.SetFontTree(forms::Font{"Tahoma", 8.25, 204});
    Log(form_);
    form_.SetVisible(true);  // as Show makes it, without a session of its own
    dialog_ = std::make_unique<FormDialog>(form_, nullptr);
    dialog_->show();
    // Waiting for exposure makes mouse clicks land on widgets that are laid out and shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
  }

  // Adds a control of type T under the parent, sets its caption and bounds, and returns it so the
  // caller can set the rest.
  template <class T>
  T& Put(forms::Control& parent, const char* name, const char* caption, double left, double top,
         double width, double height) {
    T& control = parent.Add<T>(name);
    control.SetCaption(caption);
    control.SetBounds(left, top, width, height);
    return control;
  }

  // Hooks Change, Click and AfterUpdate on the control and then, recursively, on every child, so
  // controls inside the frame and on pages are logged too; each handler appends "Name:Event".
  void Log(forms::Control& control) {
    const std::pair<forms::Event, const char*> events[] = {
        {forms::Event::Change, "Change"},
        {forms::Event::Click, "Click"},
        {forms::Event::AfterUpdate, "AfterUpdate"}};
    for (const auto& [event, name] : events) {
      control.On(event, [this, &control, name] { log_.push_back(control.Name() + ":" + name); });
    }
    for (const auto& child : control.Children()) Log(*child);
  }

  // Casts the widget built for a model control's name; a missing widget or one of another type
  // records a failure that names the control and yields null.
  template <class W>
  W* Widget(const char* name) {
    auto* widget = qobject_cast<W*>(dialog_->WidgetOf(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  // The model's own summary of a control's state, compared with strings such as "value=True".
  std::string State(const char* name) { return form_.Find(name)->StateText(); }

  // A press on row `row` of a list view, as the mouse gives it.
  void ClickRow(const char* name, int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The click goes to the centre of the row's first-column cell in viewport coordinates, because
    // item views take mouse input on their viewport.
    auto* view = Widget<QTreeView>(name);
    QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, rect.center());
  }
  // A click on a check box or option button, on its box (a click right of its caption
  // misses it, as it does on screen).
  void ClickToggle(const char* name) {
    auto* button = Widget<QAbstractButton>(name);
    // Six pixels in from the left at half height hits the indicator box rather than the caption.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
  }
  void ClickTab(QTabBar* bar, int index) {
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
  }

  // Declared before dialog_, so the form is destroyed after the dialog that draws it.
  forms::UserForm form_{"TestForm"};
  std::unique_ptr<FormDialog> dialog_;
  Texts log_;
};

// Checks each kind of widget against the model's captions, flags and bounds, with bounds converted
// from points through Px.
TEST_F(FormDialogTest, EveryControlKindIsDrawnFromTheModel) {
  EXPECT_EQ(dialog_->windowTitle(), "Проверка");
  // Points to pixels at the screen's resolution.
  EXPECT_EQ(dialog_->width(), dialog_->Px(420));
  EXPECT_EQ(Widget<QGroupBox>("Frame")->title(), "Рамка");
  // The frame's bounds of 6, 6, 150 and 80 points are each converted separately.
  EXPECT_EQ(Widget<QGroupBox>("Frame")->geometry(),
            QRect(dialog_->Px(6), dialog_->Px(6), dialog_->Px(150), dialog_->Px(80)));
  EXPECT_EQ(Widget<QCheckBox>("Check")->toolTip(), "Подсказка");
  EXPECT_EQ(Widget<QLabel>("Label")->text(), "Надпись");
  EXPECT_TRUE(Widget<QLineEdit>("Locked")->isReadOnly());
  // A multi-line box with scroll bars in both directions is drawn without word wrap.
  EXPECT_EQ(Widget<QPlainTextEdit>("Memo")->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(Widget<QPushButton>("Button")->text(), "Кнопка");
  auto* list = Widget<QTreeView>("List")->model();
  EXPECT_EQ(list->columnCount(), 2);
  EXPECT_EQ(list->index(0, 1).data().toString(), "А");
  EXPECT_EQ(Widget<QTreeView>("Ticks")->model()->index(0, 0).data(Qt::CheckStateRole),
            Qt::Unchecked);
  EXPECT_TRUE(Widget<QComboBox>("Edit")->isEditable());
  EXPECT_FALSE(Widget<QComboBox>("Drop")->isEditable());
  EXPECT_EQ(Widget<QTabWidget>("Pages")->tabText(1), "Два");
  EXPECT_EQ(Widget<QTabBar>("Tabs")->count(), 3);
  // The form's font, or the closest installed one, at its size.
  EXPECT_DOUBLE_EQ(dialog_->font().pointSizeF(), 8.25);
  // Building and showing the widgets raised no model events.
  EXPECT_TRUE(log_.empty());
}

// The cases run in order on one dialog and each starts from the state the previous left: the third
// clicks Opt1 while Opt2 is on, so Opt2 logs Change and Click, then Opt1 logs its three events,
// and Opt2 ends False.
TEST_F(FormDialogTest, WidgetInputRaisesTheHostsEventsInItsOrder) {
  struct Case {
    const char* what;
    std::function<void()> act;
    Texts events;
    const char* control;
    const char* state;
  };
  const Case cases[] = {
      {"a check box clicked",
       [&] { ClickToggle("Check"); },
       {"Check:Change", "Check:Click", "Check:AfterUpdate"},
       "Check",
       "value=True"},
      {"an option button clicked",
       [&] { ClickToggle("Opt2"); },
       {"Opt2:Change", "Opt2:Click", "Opt2:AfterUpdate"},
       "Opt2",
       "value=True"},
      {"the other option of the group",
       [&] { ClickToggle("Opt1"); },
       {"Opt2:Change", "Opt2:Click", "Opt1:Change", "Opt1:Click", "Opt1:AfterUpdate"},
       "Opt2",
       "value=False"},
      {"an option clicked again stays on", [&] { ClickToggle("Opt1"); }, {}, "Opt1", "value=True"},
      {"typing into a text box",
       [&] { QTest::keyClicks(Widget<QLineEdit>("Text"), "ab"); },
       {"Text:Change", "Text:Change"},
       "Text",
       "text=\"ab\""},
      {"Enter commits it",
       [&] { QTest::keyClick(Widget<QLineEdit>("Text"), Qt::Key_Return); },
       {"Text:AfterUpdate"},
       "Text",
       "text=\"ab\""},
      {"a multi-line box, committed by a click elsewhere",
       [&] {
         QTest::keyClicks(Widget<QPlainTextEdit>("Memo"), "x");
         // Clicking the button takes focus from the memo and commits it, so the memo's AfterUpdate
         // is logged before the button's Click.
         QTest::mouseClick(Widget<QPushButton>("Button"), Qt::LeftButton);
       },
       {"Memo:Change", "Memo:AfterUpdate", "Button:Click"},
       "Memo",
       "text=\"x\""},
      {"a locked box refuses typing",
       [&] { QTest::keyClicks(Widget<QLineEdit>("Locked"), "zz"); },
       {},
       "Locked",
       "text=\"\" locked"},
      {"a list row clicked",
       [&] { ClickRow("List", 1); },
       {"List:Change", "List:Click", "List:AfterUpdate"},
       "List",
       "rows=[\"а\"|\"А\", \"б\"|\"\", \"в\"|\"\"] listindex=1"},
      {"the next row by the arrow key",
       [&] { QTest::keyClick(Widget<QTreeView>("List"), Qt::Key_Down); },
       {"List:Change", "List:Click", "List:AfterUpdate"},
       "List",
       "rows=[\"а\"|\"А\", \"б\"|\"\", \"в\"|\"\"] listindex=2"},
      {"extended selection: a click, then Ctrl and a click",
       [&] {
         ClickRow("Ext", 0);
         // The plain click selects row 0 and the Ctrl click adds row 2 while keeping 0; each logs
         // Change and AfterUpdate but no Click, and listindex follows the last clicked row, 2.
         ClickRow("Ext", 2, Qt::ControlModifier);
       },
       {"Ext:Change", "Ext:AfterUpdate", "Ext:Change", "Ext:AfterUpdate"},
       "Ext",
       "rows=[\"1\", \"2\", \"3\", \"4\"] listindex=2 selected=[0,2]"},
      {"extended selection: Shift and a click ticks the range",
       [&] { ClickRow("Ext", 3, Qt::ShiftModifier); },
       {"Ext:Change", "Ext:AfterUpdate"},
       "Ext",
       "rows=[\"1\", \"2\", \"3\", \"4\"] listindex=2 selected=[0,2,3]"},
      {"a check-box item ticked by a click",
       [&] { ClickRow("Ticks", 1); },
       {"Ticks:Change", "Ticks:AfterUpdate"},
       "Ticks",
       "rows=[\"x\", \"y\", \"z\"] listindex=1 selected=[1]"},
      {"and unticked by the space bar",
       [&] { QTest::keyClick(Widget<QTreeView>("Ticks"), Qt::Key_Space); },
       {"Ticks:Change", "Ticks:AfterUpdate"},
       "Ticks",
       "rows=[\"x\", \"y\", \"z\"] listindex=1 selected=[]"},
      {"typing into an editable combo box and Enter",
       [&] {
         QTest::keyClicks(Widget<QComboBox>("Edit")->lineEdit(), "c");
         // Enter commits text that is in no row, so listindex stays -1 while the text becomes "c".
         QTest::keyClick(Widget<QComboBox>("Edit")->lineEdit(), Qt::Key_Return);
       },
       {"Edit:Change", "Edit:AfterUpdate"},
       "Edit",
       "text=\"c\" listindex=-1 rows=[\"a\", \"b\"]"},
      {"a drop-down list's entry chosen by key",
       [&] { QTest::keyClick(Widget<QComboBox>("Drop"), Qt::Key_Down); },
       {"Drop:Change", "Drop:Click", "Drop:AfterUpdate"},
       "Drop",
       "text=\"x\" listindex=0 rows=[\"x\", \"y\"]"},
      {"a page chosen on its tab",
       [&] { ClickTab(Widget<QTabWidget>("Pages")->tabBar(), 1); },
       {"Pages:Change"},
       "Pages",
       "value=1"},
      {"a control on that page",
       [&] { ClickToggle("OnPage2"); },
       {"OnPage2:Change", "OnPage2:Click", "OnPage2:AfterUpdate"},
       "OnPage2",
       "value=True"},
      {"a button-style tab",
       [&] { ClickTab(Widget<QTabBar>("Tabs"), 2); },
       {"Tabs:Change", "Tabs:Click"},
       "Tabs",
       "value=2 tabs=[\"T1\", \"T2\", \"T3\"]"},
  };
  // log_ is cleared before each action, so the expected events are exactly those the case's own
  // input raised, in their order.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log_.clear();
    c.act();
    EXPECT_EQ(log_, c.events);
    EXPECT_EQ(State(c.control), c.state);
  }
  // The widgets show what the model holds after all of it.
  EXPECT_TRUE(Widget<QRadioButton>("Opt1")->isChecked());
  EXPECT_FALSE(Widget<QRadioButton>("Opt2")->isChecked());
  // One row stays selected in List; Ext keeps rows 0, 2 and 3 from the Ctrl and Shift clicks.
  EXPECT_EQ(Widget<QTreeView>("List")->selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(Widget<QTreeView>("Ext")->selectionModel()->selectedRows().size(), 3);
  EXPECT_EQ(Widget<QComboBox>("Drop")->currentText(), "x");
  EXPECT_EQ(Widget<QTabWidget>("Pages")->currentIndex(), 1);
}

// A button handler changes many properties at once; right after the click returns, each widget
// must already show the new state.
TEST_F(FormDialogTest, WhatHandlersChangeShowsAtOnce) {
  auto& button = form_.Get<forms::CommandButton>("Button");
  // This handler runs besides the logging one from SetUp.
  button.On(forms::Event::Click, [&] {
    form_.Find("Check")->SetEnabled(false);
    form_.Find("Label")->SetVisible(false);
    form_.Find("Page2")->SetVisible(false);
    auto& text = form_.Get<forms::TextBox>("Text");
    text.SetText("из кода");
    text.SetLocked(true);
    text.SetControlTipText("Новая подсказка");
    auto& list = form_.Get<forms::ListBox>("List");
    list.Clear();
    for (int i = 0; i < 5; ++i) list.AddItem("строка " + std::to_string(i));
    list.SetListIndex(4);
    // Drop is a drop-down list, so text that is not among its entries leaves no current entry; the
    // widget shows it as placeholder text.
    form_.Get<forms::ComboBox>("Drop").SetText("нет в списке");
    form_.Get<forms::TabStrip>("Tabs").ClearTabs();
    form_.Get<forms::TabStrip>("Tabs").AddTab("Новая");
    button.SetCaption("Нажата");
    form_.SetCaption("Новый заголовок");
    form_.Find("Memo")->SetFocus();
  });
  QTest::mouseClick(Widget<QPushButton>("Button"), Qt::LeftButton);
  EXPECT_FALSE(Widget<QCheckBox>("Check")->isEnabled());
  EXPECT_FALSE(Widget<QLabel>("Label")->isVisible());
  EXPECT_FALSE(Widget<QTabWidget>("Pages")->isTabVisible(1));
  EXPECT_EQ(Widget<QLineEdit>("Text")->text(), "из кода");
  EXPECT_TRUE(Widget<QLineEdit>("Text")->isReadOnly());
  EXPECT_EQ(Widget<QLineEdit>("Text")->toolTip(), "Новая подсказка");
  auto* list = Widget<QTreeView>("List");
  EXPECT_EQ(list->model()->rowCount(), 5);
  EXPECT_EQ(list->currentIndex().row(), 4);
  // SetListIndex(4) makes row 4 both the current row and a selected one.
  EXPECT_TRUE(list->selectionModel()->isRowSelected(4, {}));
  EXPECT_EQ(Widget<QComboBox>("Drop")->currentIndex(), -1);
  EXPECT_EQ(Widget<QComboBox>("Drop")->placeholderText(), "нет в списке");
  EXPECT_EQ(Widget<QTabBar>("Tabs")->count(), 1);
  EXPECT_EQ(Widget<QTabBar>("Tabs")->tabText(0), "Новая");
  EXPECT_EQ(Widget<QPushButton>("Button")->text(), "Нажата");
  EXPECT_EQ(dialog_->windowTitle(), "Новый заголовок");
  EXPECT_EQ(dialog_->focusWidget(), Widget<QPlainTextEdit>("Memo"));
  // A widget the model disabled takes no input: a click reaches nothing.
  log_.clear();
  // Check was disabled by the handler above, so this click raises nothing.
  ClickToggle("Check");
  EXPECT_TRUE(log_.empty());
}

// A handler fills the list with ten thousand rows and both text boxes with 100,000 characters;
// keys then show every row and character stays reachable.
TEST_F(FormDialogTest, LongListsAndTextsStayUsable) {
  auto& list = form_.Get<forms::ListBox>("List");
  auto& memo = form_.Get<forms::TextBox>("Memo");
  auto& text = form_.Get<forms::TextBox>("Text");
  auto& button = form_.Get<forms::CommandButton>("Button");
  const std::string long_text(100000, 'x');
  button.On(forms::Event::Click, [&] {
    list.Clear();
    for (int i = 0; i < 10000; ++i) list.AddItem("строка " + std::to_string(i));
    memo.SetText(long_text);
    text.SetText(long_text);
  });
  QTest::mouseClick(Widget<QPushButton>("Button"), Qt::LeftButton);
  auto* view = Widget<QTreeView>("List");
  EXPECT_EQ(view->model()->rowCount(), 10000);
  // Clicking row 0 gives the view focus and a current row; End then moves to the last row and the
  // model's ListIndex follows to 9999.
  ClickRow("List", 0);
  QTest::keyClick(view, Qt::Key_End);
  EXPECT_EQ(list.ListIndex(), 9999);
  EXPECT_TRUE(view->selectionModel()->isRowSelected(9999, {}));
  // A line edit would cut 100,000 characters at 32,767; the box keeps them all.
  EXPECT_EQ(Widget<QLineEdit>("Text")->text().size(), 100000);
  auto* editor = Widget<QPlainTextEdit>("Memo");
  // Moving the cursor to the end makes the typed "yz" append: 100,000 + 2 = 100,002 characters,
  // ending in "xxyz".
  editor->moveCursor(QTextCursor::End);
  QTest::keyClicks(editor, "yz");
  EXPECT_EQ(memo.Text().size(), 100002u);
  EXPECT_EQ(memo.Text().substr(99998), "xxyz");
  // End then "!" appends one character to the line edit, 100,000 + 1 = 100,001.
  QTest::keyClick(Widget<QLineEdit>("Text"), Qt::Key_End);
  QTest::keyClicks(Widget<QLineEdit>("Text"), "!");
  EXPECT_EQ(text.Text().size(), 100001u);
}

}  // namespace
}  // namespace app::desktop
