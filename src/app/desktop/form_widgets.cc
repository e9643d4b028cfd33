// The views of the control kinds: Label, Frame, TextBox, CheckBox, OptionButton,
// CommandButton, MultiPage with its Pages, TabStrip (lists: form_list_views.cc).
#include "app/desktop/form_widgets.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "app/desktop/form_dialog.h"
#include "app/desktop/form_list_views.h"
#include "platform/forms/check_box.h"
#include "platform/forms/multi_page.h"
#include "platform/forms/static_controls.h"
#include "platform/forms/tab_strip.h"
#include "platform/forms/text_box.h"

namespace app::desktop {
namespace {

namespace forms = platform::forms;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Calls `on_focus_out` when the watched widget loses the focus: a multi-line box commits its
// edit then, as a single-line one does on editingFinished.
class FocusOutFilter : public QObject {
 public:
  FocusOutFilter(QObject* parent, std::function<void()> on_focus_out)
      : QObject(parent), on_focus_out_(std::move(on_focus_out)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) on_focus_out_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> on_focus_out_;
};

// A caption, or a thin separator line when it has no caption and about one point of height.
class LabelView : public ControlView {
 public:
  LabelView(forms::Control& control, FormDialog& dialog, QWidget* area)
      : ControlView(control, dialog) {
    if (control.Caption().empty() && control.Height() <= 2) {
      auto* line = new QFrame(area);
      line->setFrameShape(QFrame::HLine);
      line->setFrameShadow(QFrame::Sunken);
      widget_ = line;
    } else {
      label_ = new QLabel(area);
      label_->setWordWrap(true);  // the host's labels wrap their caption
      label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      widget_ = label_;
    }
  }
  QWidget* Widget() const override { return widget_; }

 protected:
  void SyncFrame() override {
    ControlView::SyncFrame();
    // A separator keeps the height of its line, whatever its own height in points.
    if (label_ == nullptr) widget_->setFixedHeight(2);
  }
  void SyncValue() override {
    if (label_ != nullptr) label_->setText(Q(control_.Caption()));
  }

 private:
  QWidget* widget_;
  QLabel* label_ = nullptr;
};

// A group box; its controls are placed inside the border, below the caption.
class FrameView : public ControlView {
 public:
  FrameView(forms::Control& control, FormDialog& dialog, QWidget* area)
      : ControlView(control, dialog), box_(new QGroupBox(area)), inside_(new QWidget(box_)) {}
  QWidget* Widget() const override { return box_; }
  QWidget* ChildArea() const override { return inside_; }

 protected:
  void SyncFrame() override {
    ControlView::SyncFrame();
    // The host draws the caption on the top border and starts the inside just below it;
    // the controls' positions count from there.
    int top = box_->fontMetrics().height();
    inside_->setGeometry(2, top, std::max(box_->width() - 4, 0),
                         std::max(box_->height() - top - 2, 0));
  }
  void SyncValue() override { box_->setTitle(Q(control_.Caption())); }

 private:
  QGroupBox* box_;
  QWidget* inside_;
};

class CommandButtonView : public ControlView {
 public:
  CommandButtonView(forms::Control& control, FormDialog& dialog, QWidget* area)
      : ControlView(control, dialog), button_(new QPushButton(area)) {
    button_->setAutoDefault(false);  // Enter in a text box commits it and presses nothing
    QObject::connect(button_, &QPushButton::clicked,
                     [this] { Act([this](forms::UserActions& a) { a.Click(control_.Name()); }); });
  }
  QWidget* Widget() const override { return button_; }

 protected:
  void SyncValue() override { button_->setText(Q(control_.Caption())); }

 private:
  QPushButton* button_;
};

// CheckBox and OptionButton. The model decides the value: a radio button is not exclusive
// by itself (the model's group is), and a refused or reverted click is drawn back.
class ToggleView : public ControlView {
 public:
  ToggleView(forms::Control& control, FormDialog& dialog, QWidget* area)
      : ControlView(control, dialog) {
    if (control.Kind() == forms::ControlKind::OptionButton) {
      auto* radio = new QRadioButton(area);
      radio->setAutoExclusive(false);
      button_ = radio;
    } else {
      button_ = new QCheckBox(area);
    }
    QObject::connect(button_, &QAbstractButton::clicked,
                     [this] { Act([this](forms::UserActions& a) { a.Click(control_.Name()); }); });
  }
  QWidget* Widget() const override { return button_; }

 protected:
  void SyncValue() override {
    button_->setText(Q(control_.Caption()));
    button_->setChecked(static_cast<forms::ToggleControl&>(control_).Value());
  }

 private:
  QAbstractButton* button_;
};

// A single-line box is a line edit; a multi-line one a plain text editor with the model's
// scroll bars (no wrapping when there is a horizontal one). Every keystroke is typed into
// the model (Change); leaving the box or Enter in a single-line one commits (AfterUpdate).
class TextBoxView : public ControlView {
 public:
  TextBoxView(forms::Control& control, FormDialog& dialog, QWidget* area)
      : ControlView(control, dialog), box_(static_cast<forms::TextBox&>(control)) {
    if (box_.MultiLine()) {
      plain_ = new QPlainTextEdit(area);
      plain_->setTabChangesFocus(true);
      QObject::connect(plain_, &QPlainTextEdit::textChanged, [this] {
        if (Quiet()) return;
        Typed(plain_->toPlainText());
      });
      plain_->installEventFilter(new FocusOutFilter(plain_, [this] { Commit(); }));
    } else {
      line_ = new QLineEdit(area);
      // The host's boxes hold any length; a line edit would cut the text at 32,767.
      line_->setMaxLength(std::numeric_limits<int>::max());
      QObject::connect(line_, &QLineEdit::textEdited, [this](const QString& text) { Typed(text); });
      QObject::connect(line_, &QLineEdit::editingFinished, [this] { Commit(); });
    }
  }
  QWidget* Widget() const override {
    return plain_ != nullptr ? static_cast<QWidget*>(plain_) : static_cast<QWidget*>(line_);
  }

 protected:
  void SyncValue() override {
    if (plain_ != nullptr) {
      plain_->setReadOnly(box_.Locked());
      auto bars = static_cast<int>(box_.GetScrollBars());
      bool horizontal = (bars & static_cast<int>(forms::ScrollBars::Horizontal)) != 0;
      bool vertical = (bars & static_cast<int>(forms::ScrollBars::Vertical)) != 0;
      plain_->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded
                                                      : Qt::ScrollBarAlwaysOff);
      plain_->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
      plain_->setLineWrapMode(horizontal ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    } else {
      line_->setReadOnly(box_.Locked());
    }
    // The widget is told only what it does not show already: a keystroke's own text coming
    // back must not move the cursor or cost a second copy of a long text.
    if (box_.Text() == shown_) return;
    shown_ = box_.Text();
    if (plain_ != nullptr) {
      plain_->setPlainText(Q(shown_));
    } else {
      line_->setText(Q(shown_));
      line_->setCursorPosition(0);
    }
  }

 private:
  void Typed(const QString& text) {
    shown_ = text.toStdString();
    Act([this](forms::UserActions& a) { a.Type(control_.Name(), shown_); });
  }
  void Commit() {
    Act([](forms::UserActions& a) { a.Commit(); });
  }

  forms::TextBox& box_;
  QLineEdit* line_ = nullptr;
  QPlainTextEdit* plain_ = nullptr;
  std::string shown_;
};

class MultiPageView : public ControlView {
 public:
  MultiPageView(forms::Control& control, FormDialog& dialog, QWidget* area)
      : ControlView(control, dialog), tabs_(new QTabWidget(area)) {
    tabs_->tabBar()->setUsesScrollButtons(true);
    QObject::connect(tabs_, &QTabWidget::currentChanged, [this](int index) {
      if (index < 0) return;
      Act([this, index](forms::UserActions& a) { a.ChooseTab(control_.Name(), index); });
    });
  }
  QWidget* Widget() const override { return tabs_; }
  QTabWidget* Tabs() const { return tabs_; }
  void ShowChosenPage() {
    int value = static_cast<forms::MultiPage&>(control_).Value();
    if (value >= 0 && value < tabs_->count()) tabs_->setCurrentIndex(value);
  }

 protected:
  void SyncValue() override { ShowChosenPage(); }

 private:
  QTabWidget* tabs_;
};

// A page is a tab of its container: its caption, visibility and enabled flag are the tab's.
class PageView : public ControlView {
 public:
  PageView(forms::Control& control, FormDialog& dialog, MultiPageView& pages)
      : ControlView(control, dialog), pages_(pages), page_(new QWidget) {
    index_ = pages.Tabs()->addTab(page_, Q(control.Caption()));
  }
  QWidget* Widget() const override { return page_; }

 protected:
  void SyncFrame() override {
    QTabWidget* tabs = pages_.Tabs();
    tabs->setTabVisible(index_, control_.Visible());
    tabs->setTabEnabled(index_, control_.Enabled());
    tabs->setTabToolTip(index_, Q(control_.ControlTipText()));
    // A page shown again may be the chosen one, which a hidden tab could not be.
    pages_.ShowChosenPage();
  }
  void SyncValue() override { pages_.Tabs()->setTabText(index_, Q(control_.Caption())); }

 private:
  MultiPageView& pages_;
  QWidget* page_;
  int index_;
};

// A row of tabs without pages; the button style draws each tab as a push button.
class TabStripView : public ControlView {
 public:
  TabStripView(forms::Control& control, FormDialog& dialog, QWidget* area)
      : ControlView(control, dialog),
        strip_(static_cast<forms::TabStrip&>(control)),
        bar_(new QTabBar(area)) {
    bar_->setUsesScrollButtons(true);
    bar_->setExpanding(false);
    bar_->setDrawBase(false);
    bar_->setElideMode(Qt::ElideNone);
    if (strip_.Style() == forms::TabStyle::Buttons) {
      bar_->setStyleSheet(
          "QTabBar::tab { border: 1px solid #8a8a8a; border-radius: 2px; padding: 1px 5px;"
          " margin: 0 2px 0 0; background: #ececec; }"
          " QTabBar::tab:selected { background: #c9d7ea; border-color: #4a6fa5; }"
          " QTabBar::tab:hover { background: #f6f6f6; }");
    }
    QObject::connect(bar_, &QTabBar::currentChanged, [this](int index) {
      if (index < 0) return;
      Act([this, index](forms::UserActions& a) { a.ChooseTab(control_.Name(), index); });
    });
  }
  QWidget* Widget() const override { return bar_; }

 protected:
  void SyncValue() override {
    std::vector<std::string> captions;
    for (int i = 0; i < strip_.TabCount(); ++i) captions.push_back(strip_.TabCaption(i));
    if (captions != shown_) {
      while (bar_->count() > static_cast<int>(captions.size())) bar_->removeTab(bar_->count() - 1);
      for (size_t i = 0; i < captions.size(); ++i) {
        if (static_cast<int>(i) < bar_->count()) {
          bar_->setTabText(static_cast<int>(i), Q(captions[i]));
        } else {
          bar_->addTab(Q(captions[i]));
        }
      }
      shown_ = std::move(captions);
    }
    if (strip_.Value() >= 0) bar_->setCurrentIndex(strip_.Value());
  }

 private:
  forms::TabStrip& strip_;
  QTabBar* bar_;
  std::vector<std::string> shown_;
};

}  // namespace

void ControlView::Sync(bool force) {
  if (!force && drawn_ == control_.Revision()) return;
  drawn_ = control_.Revision();
  SyncValue();
  SyncFrame();
}

void ControlView::SyncFrame() {
  QWidget* widget = Widget();
  widget->setGeometry(dialog_.Px(control_.Left()), dialog_.Px(control_.Top()),
                      dialog_.Px(control_.Width()), dialog_.Px(control_.Height()));
  widget->setEnabled(control_.Enabled());
  widget->setToolTip(Q(control_.ControlTipText()));
  widget->setVisible(control_.Visible());
}

void ControlView::Act(const std::function<void(forms::UserActions&)>& action) {
  dialog_.Act(action, &control_);
}

bool ControlView::Quiet() const { return dialog_.Quiet(); }

std::unique_ptr<ControlView> MakeControlView(forms::Control& control, ControlView* parent,
                                             FormDialog& dialog) {
  QWidget* area = parent != nullptr ? parent->ChildArea() : &dialog;
  switch (control.Kind()) {
    case forms::ControlKind::Label:
      return std::make_unique<LabelView>(control, dialog, area);
    case forms::ControlKind::Frame:
      return std::make_unique<FrameView>(control, dialog, area);
    case forms::ControlKind::TextBox:
      return std::make_unique<TextBoxView>(control, dialog, area);
    case forms::ControlKind::CheckBox:
    case forms::ControlKind::OptionButton:
      return std::make_unique<ToggleView>(control, dialog, area);
    case forms::ControlKind::CommandButton:
      return std::make_unique<CommandButtonView>(control, dialog, area);
    case forms::ControlKind::ListBox:
      return MakeListBoxView(control, dialog, area);
    case forms::ControlKind::ComboBox:
      return MakeComboBoxView(control, dialog, area);
    case forms::ControlKind::MultiPage:
      return std::make_unique<MultiPageView>(control, dialog, area);
    case forms::ControlKind::Page:
      return std::make_unique<PageView>(control, dialog, static_cast<MultiPageView&>(*parent));
    case forms::ControlKind::TabStrip:
      return std::make_unique<TabStripView>(control, dialog, area);
    case forms::ControlKind::UserForm:
      break;
  }
  return nullptr;  // a form inside a form does not occur: forms are roots
}

QFont FormFont(const forms::Font& font) {
  QFont qfont;
  if (QFontDatabase::hasFamily(Q(font.name))) {
    qfont.setFamily(Q(font.name));
  } else {
    // Tahoma is narrow; of the fonts a Linux desktop has, these come closest in width.
    for (const char* family : {"Liberation Sans Narrow", "Liberation Sans", "DejaVu Sans"}) {
      if (QFontDatabase::hasFamily(family)) {
        qfont.setFamily(family);
        break;
      }
    }
    // DejaVu Sans is as wide as Verdana; its condensed face is about Tahoma's width.
    if (qfont.family() == "DejaVu Sans") qfont.setStretch(QFont::SemiCondensed);
  }
  qfont.setPointSizeF(font.size);
  return qfont;
}

}  // namespace app::desktop
