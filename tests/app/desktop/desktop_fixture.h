// Shared pieces of the GUI tests: a window over a copy of the example workbook, a script that
// answers the window's dialogs and records them, and a sink that records sheet events.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/desktop/main_window.h"
#include "platform/excel/events.h"
#include "platform/excel/range.h"
#include "platform/excel/worksheet.h"

namespace app::desktop::testing {

// Records every sheet event with its target's address.
class EventLog : public platform::excel::AppEvents {
 public:
  void SheetChange(platform::excel::Worksheet& sheet,
                   const platform::excel::Range& target) override {
    changes.push_back(sheet.Name() + "!" + target.Address());
  }
  void SheetSelectionChange(platform::excel::Worksheet& sheet,
                            const platform::excel::Range& target) override {
    selections.push_back(sheet.Name() + "!" + target.Address());
  }
  std::vector<std::string> changes, selections;
};

// Answers the window's dialogs: a message box by the caption of the button queued for it
// (its default button when the queue is empty); other dialogs by a queued action.
class DialogScript {
 public:
  explicit DialogScript(QtUi& ui) {
    ui.SetDialogHook([this](QWidget& dialog) {
      QTimer::singleShot(0, &dialog, [this, &dialog] { Answer(dialog); });
    });
  }
  void QueueButton(const QString& caption) { buttons_.push_back(caption); }
  void QueueAction(std::function<void(QWidget&)> action) { actions_.push_back(std::move(action)); }
  // "title: text" of every message box shown.
  std::vector<std::string> messages;

 private:
  void Answer(QWidget& dialog) {
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
      messages.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
      QString caption = buttons_.empty() ? QString() : buttons_.front();
      if (!buttons_.empty()) buttons_.pop_front();
      for (QAbstractButton* b : box->buttons()) {
        if (caption.isEmpty() ? b == static_cast<QAbstractButton*>(box->defaultButton())
                              : b->text() == caption) {
          b->click();
          return;
        }
      }
      box->reject();
      return;
    }
    if (actions_.empty()) {
      dialog.close();
      return;
    }
    auto action = std::move(actions_.front());
    actions_.pop_front();
    action(dialog);
  }
  std::deque<QString> buttons_;
  std::deque<std::function<void(QWidget&)>> actions_;
};

// A folder of its own under the build tree with a copy of the example workbook.
class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::string(LUMORA_BINARY_DIR) + "/desktop-test-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    example_ = folder_ + "/report.xlsx";
    std::filesystem::copy_file(std::string(LUMORA_SOURCE_DIR) + "/examples/report.xlsx", example_);
    window_ = std::make_unique<MainWindow>();
    script_ = std::make_unique<DialogScript>(window_->Ui());
    window_->show();
  }
  void TearDown() override {
    window_->App().RemoveEventSink(&events_);
    window_.reset();
    std::filesystem::remove_all(folder_);
  }
  void OpenExample() {
    ASSERT_TRUE(window_->OpenFile(QString::fromStdString(example_)));
    window_->ConnectAddIn();
    window_->App().AddEventSink(&events_);
  }
  // Lets queued work (selection hand-over, commits) run.
  static void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(&window_->Grid(), static_cast<Qt::Key>(key), mods);
    Settle();
  }
  // Types into the active cell as a person does: the first key opens the editor, the rest
  // goes into it, Enter commits. (QTest's key helpers take ASCII only; Cyrillic keys are
  // sent as key events carrying their text.)
  void Type(const QString& text) {
    QKeyEvent first(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.left(1));
    QApplication::sendEvent(&window_->Grid(), &first);
    Settle();
    auto* editor = window_->Grid().findChild<QLineEdit*>("cellEditor");
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    editor->insert(text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
  }
  platform::excel::Worksheet& Sheet() { return *window_->App().ActiveSheet(); }
  std::string Active() {
    auto cell = window_->App().ActiveCell();
    return cell ? cell->Address() : "";
  }

  std::string folder_, example_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<DialogScript> script_;
  EventLog events_;
};

}  // namespace app::desktop::testing
