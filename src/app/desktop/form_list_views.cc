// ListBox and ComboBox drawn over their rows (FormListModel), input through the dialog.
#include "app/desktop/form_list_views.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <algorithm>
#include <string>

#include "app/desktop/form_dialog.h"
#include "app/desktop/form_list_model.h"
#include "platform/forms/combo_box.h"
#include "platform/forms/list_box.h"

namespace app::desktop {
namespace {

namespace forms = platform::forms;

// Columns share the width; each is at least wide enough to read, a scroll bar shows the rest.
void SetColumnWidths(QTreeView& view, int columns) {
  // The widget's own width: the viewport is laid out only once the view is shown.
  int width = view.width() - 2 * view.frameWidth() - view.verticalScrollBar()->sizeHint().width();
  int each = std::max(width / std::max(columns, 1), 60);
  for (int c = 0; c + 1 < columns; ++c) view.header()->resizeSection(c, each);
}

class ListBoxView : public ControlView {
 public:
  ListBoxView(forms::Control& control, FormDialog& dialog, QWidget* area)
      : ControlView(control, dialog),
        list_(static_cast<forms::ListBox&>(control)),
        view_(new FormListView(area)),
        model_(new FormListModel(list_, view_)) {
    view_->setModel(model_);
    view_->RowPressed = [this](int row, Qt::KeyboardModifiers mods, bool toggle) {
      Pressed(row, mods, toggle);
    };
  }
  QWidget* Widget() const override { return view_; }

 protected:
  void SyncFrame() override {
    ControlView::SyncFrame();
    SetColumnWidths(*view_, list_.ColumnCount());
  }
  void SyncValue() override {
    if (list_.RowsRevision() != rows_drawn_) {
      rows_drawn_ = list_.RowsRevision();
      // Handlers refill lists after most clicks: the view keeps its scroll position.
      int scrolled = view_->verticalScrollBar()->value();
      model_->Reload();
      SetColumnWidths(*view_, list_.ColumnCount());
      view_->verticalScrollBar()->setValue(scrolled);
    }
    model_->ChecksChanged();
    QItemSelection selection;
    int rows = list_.ListCount();
    int columns = model_->columnCount() - 1;
    if (list_.GetMultiSelect() == forms::MultiSelect::Single) {
      if (list_.ListIndex() >= 0)
        selection.select(model_->index(list_.ListIndex(), 0),
                         model_->index(list_.ListIndex(), columns));
    } else {
      for (int r = 0; r < rows; ++r) {
        if (!list_.Selected(r)) continue;
        int last = r;
        while (last + 1 < rows && list_.Selected(last + 1)) ++last;
        selection.select(model_->index(r, 0), model_->index(last, columns));
        r = last;
      }
    }
    // Ticked rows show their check box; they are not painted as selected as well.
    if (list_.GetListStyle() == forms::ListStyle::Option) selection.clear();
    view_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    int index = list_.ListIndex();
    QModelIndex current = index >= 0 && index < rows ? model_->index(index, 0) : QModelIndex();
    view_->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    if (index != index_drawn_ && current.isValid()) view_->scrollTo(current);
    index_drawn_ = index;
  }

 private:
  void Pressed(int row, Qt::KeyboardModifiers mods, bool toggle) {
    std::string name = control_.Name();
    forms::MultiSelect mode = list_.GetMultiSelect();
    if (mode == forms::MultiSelect::Single) {
      Act([&](forms::UserActions& a) { a.SelectItem(name, row); });
    } else if (toggle || mode == forms::MultiSelect::Multi || (mods & Qt::ControlModifier)) {
      Act([&](forms::UserActions& a) { a.Tick(name, row, !list_.Selected(row)); });
    } else if ((mods & Qt::ShiftModifier) && list_.ListIndex() >= 0) {
      // A range: every row from the focus row to this one is ticked, the focus row last.
      int from = list_.ListIndex();
      Act([&](forms::UserActions& a) {
        int step = row >= from ? 1 : -1;
        for (int r = row; r != from - step; r -= step) a.Tick(name, r, true);
      });
    } else {
      Act([&](forms::UserActions& a) { a.SelectItem(name, row); });
    }
  }

  forms::ListBox& list_;
  FormListView* view_;
  FormListModel* model_;
  uint64_t rows_drawn_ = UINT64_MAX;
  int index_drawn_ = -2;
};

// An editable drop-down (typing is typed into the model, leaving it commits) or a drop-down
// list; choosing a row selects it in the model. A text no row bears shows as the list's
// placeholder.
class ComboBoxView : public ControlView {
 public:
  ComboBoxView(forms::Control& control, FormDialog& dialog, QWidget* area)
      : ControlView(control, dialog),
        combo_box_(static_cast<forms::ComboBox&>(control)),
        combo_(new QComboBox(area)),
        model_(new FormListModel(combo_box_, combo_)) {
    combo_->setModel(model_);
    combo_->setModelColumn(0);
    combo_->setMaxVisibleItems(16);
    if (combo_box_.Style() == forms::ComboStyle::DropDownCombo) {
      combo_->setEditable(true);
      combo_->setInsertPolicy(QComboBox::NoInsert);
      combo_->setCompleter(nullptr);  // what the person types is what the model gets
      QObject::connect(combo_->lineEdit(), &QLineEdit::textEdited, [this](const QString& text) {
        shown_ = text.toStdString();
        Act([this](forms::UserActions& a) { a.Type(control_.Name(), shown_); });
      });
      QObject::connect(combo_->lineEdit(), &QLineEdit::editingFinished,
                       [this] { Act([](forms::UserActions& a) { a.Commit(); }); });
    }
    QObject::connect(combo_, &QComboBox::activated, [this](int row) {
      Act([this, row](forms::UserActions& a) { a.SelectItem(control_.Name(), row); });
    });
  }
  QWidget* Widget() const override { return combo_; }

 protected:
  void SyncValue() override {
    if (combo_box_.RowsRevision() != rows_drawn_) {
      rows_drawn_ = combo_box_.RowsRevision();
      model_->Reload();
    }
    combo_->setCurrentIndex(combo_box_.ListIndex());
    if (combo_->isEditable()) {
      if (combo_->lineEdit()->text().toStdString() != combo_box_.Text()) {
        combo_->setEditText(QString::fromStdString(combo_box_.Text()));
      }
      shown_ = combo_box_.Text();
    } else {
      combo_->setPlaceholderText(
          combo_box_.ListIndex() < 0 ? QString::fromStdString(combo_box_.Text()) : QString());
    }
  }

 private:
  forms::ComboBox& combo_box_;
  QComboBox* combo_;
  FormListModel* model_;
  uint64_t rows_drawn_ = UINT64_MAX;
  std::string shown_;
};

}  // namespace

std::unique_ptr<ControlView> MakeListBoxView(forms::Control& control, FormDialog& dialog,
                                             QWidget* area) {
  return std::make_unique<ListBoxView>(control, dialog, area);
}

std::unique_ptr<ControlView> MakeComboBoxView(forms::Control& control, FormDialog& dialog,
                                              QWidget* area) {
  return std::make_unique<ComboBoxView>(control, dialog, area);
}

}  // namespace app::desktop
