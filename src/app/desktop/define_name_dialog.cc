// The Define Name dialog over the object model's Names.
#include "app/desktop/define_name_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/excel/names.h"
#include "platform/excel/reference.h"
#include "platform/excel/workbook.h"

namespace app::desktop {
namespace excel = platform::excel;

// Keeps the application, the names and the UI services as pointers, so all three must outlive the
// dialog; builds the widgets, wires the buttons and fills the list.
DefineNameDialog::DefineNameDialog(excel::Application& app, excel::Names& names,
                                   excel::UiServices& ui, QWidget* parent)
    : QDialog(parent), app_(&app), names_(&names), ui_(&ui) {
  setObjectName("defineNameDialog");
  setWindowTitle("Присвоение имени");
  name_ = new QLineEdit(this);
  name_->setObjectName("nameEdit");
  refers_to_ = new QLineEdit(this);
  refers_to_->setObjectName("refersToEdit");
  list_ = new QTreeWidget(this);
  list_->setObjectName("namesList");
  list_->setColumnCount(2);
  list_->setHeaderLabels({"Имя", "Формула"});
  list_->setRootIsDecorated(false);
  list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  list_->setMinimumSize(420, 220);

  auto* ok = new QPushButton("ОК", this);
  ok->setObjectName("okButton");
  // As the default button, OK also answers Enter in either field, so Enter runs accept(), which
  // may add the fields' name before closing.
  ok->setDefault(true);
  auto* close = new QPushButton("Закрыть", this);
  close->setObjectName("closeButton");
  auto* add = new QPushButton("Добавить", this);
  add->setObjectName("addButton");
  auto* remove = new QPushButton("Удалить", this);
  remove->setObjectName("deleteButton");
  connect(ok, &QPushButton::clicked, this, &DefineNameDialog::accept);
  connect(close, &QPushButton::clicked, this, &DefineNameDialog::reject);
  // The lambda drops AddFromFields' result: a refused add has already shown its message, and the
  // dialog stays open either way.
  connect(add, &QPushButton::clicked, this, [this] { AddFromFields(); });
  connect(remove, &QPushButton::clicked, this, &DefineNameDialog::DeleteSelected);
  // Picking a row copies its name and formula into the fields, so OK pressed right after adds
  // nothing, since the reference is unchanged.
  connect(list_, &QTreeWidget::currentItemChanged, this, &DefineNameDialog::ShowSelected);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Имя:", this), 0, 0);
  grid->addWidget(name_, 1, 0);
  grid->addWidget(list_, 2, 0, 4, 1);
  grid->addWidget(new QLabel("Формула:", this), 6, 0);
  grid->addWidget(refers_to_, 7, 0);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(close);
  buttons->addSpacing(12);
  buttons->addWidget(add);
  buttons->addWidget(remove);
  buttons->addStretch();
  // The button column spans the grid rows from the name field down to the formula field, beside
  // the list.
  grid->addLayout(buttons, 1, 1, 7, 1);

  // With a selection, the formula field starts as "=", the quoted sheet name, "!" and the range's
  // address; without one it stays empty.
  if (std::optional<excel::Range> selection = app_->Selection()) {
    refers_to_->setText(
        QString::fromStdString("=" + excel::QuoteSheetName(selection->GetWorksheet().Name()) + "!" +
                               selection->Address()));
  }
  Reload({});
}

void DefineNameDialog::Reload(const QString& select) {
  list_->clear();
  excel::Names& names = *names_;
  // Names are indexed from 1 through Count inclusive.
  for (int i = 1; i <= names.Count(); ++i) {
    const excel::Name& name = names.Item(i);
    if (!name.Visible()) continue;  // the host lists hidden names nowhere
    auto* item = new QTreeWidgetItem(
        list_, {QString::fromStdString(name.GetName()), QString::fromStdString(name.RefersTo())});
    // If several names match, the last one becomes current; setting it fires ShowSelected, which
    // rewrites both fields from that row.
    if (item->text(0).compare(select, Qt::CaseInsensitive) == 0) list_->setCurrentItem(item);
  }
}

void DefineNameDialog::ShowSelected() {
  QTreeWidgetItem* item = list_->currentItem();
  if (item == nullptr) return;
  name_->setText(item->text(0));
  refers_to_->setText(item->text(1));
}

bool DefineNameDialog::AddFromFields() {
  std::string name = name_->text().trimmed().toStdString();
  std::string refers_to = refers_to_->text().trimmed().toStdString();
  if (name.empty()) {
    ui_->MsgBox("Введите имя.", excel::msgbox::kExclamation, "Присвоение имени");
    return false;
  }
  // The host completes a reference typed without its "=".
  if (refers_to.empty() || refers_to[0] != '=') refers_to = "=" + refers_to;
  // Any std::exception from Add is shown with its message, and the list is left as it was.
  try {
    (*names_).Add(name, refers_to);
  } catch (const std::exception& e) {
    ui_->MsgBox(std::string("Имя или ссылка не подходят.\n") + e.what(), excel::msgbox::kCritical,
                "Присвоение имени");
    return false;
  }
  // Reloading selects the new name, so the fields then show the reference as the object model
  // stored it.
  Reload(QString::fromStdString(name));
  return true;
}

void DefineNameDialog::DeleteSelected() {
  QTreeWidgetItem* item = list_->currentItem();
  if (item == nullptr) return;
  // If no name is found under the row's text, nothing is deleted, but the list is still reloaded;
  // the formula field keeps its text.
  if (excel::Name* name = (*names_).Find(item->text(0).toStdString())) name->Delete();
  name_->clear();
  Reload({});
}

void DefineNameDialog::accept() {
  // OK with fields that hold a new name or a changed reference adds it first.
  QString name = name_->text().trimmed();
  // An empty name field closes the dialog without adding anything.
  if (!name.isEmpty()) {
    excel::Name* existing = (*names_).Find(name.toStdString());
    QString refers = refers_to_->text().trimmed();
    // Normalized the same way as in AddFromFields, so a field holding Sheet1!$A$1 matches a stored
    // =Sheet1!$A$1 and is not added again.
    if (!refers.startsWith('=')) refers.prepend('=');
    // A refused add returns early, keeping the dialog open with the fields as typed.
    if ((existing == nullptr || QString::fromStdString(existing->RefersTo()) != refers) &&
        !AddFromFields()) {
      return;
    }
  }
  QDialog::accept();
}

}  // namespace app::desktop
