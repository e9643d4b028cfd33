// The connection builder: widgets over two ConnectionStringBuilder models (ODBC, workbook),
// the driver manager's lists, the file chooser and the connection test.
#include "app/desktop/connection_builder_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/adodb/connection.h"
#include "platform/adodb/connection_string.h"
#include "platform/adodb/odbc/catalog.h"
#include "platform/adodb/odbc/connect_options.h"

namespace app::desktop {
namespace adodb = platform::adodb;
namespace msgbox = platform::excel::msgbox;
using adodb::ConnectionField;
using adodb::ConnectionKind;

namespace {

constexpr const char* kTestTitle = "Проверка подключения";
constexpr const char* kTitle = "Свойства связи с данными";

// Both helpers convert through UTF-8, the encoding fromStdString and toStdString use.
QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

// Shows the value of a pair whose key names a password as dots, and edits it unseen.
class PairDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Only the value column is secret, and only when the key in the same row, untrimmed, names a
  // password.
  static bool Secret(const QModelIndex& index) {
    return index.column() == 1 &&
           adodb::IsPasswordKey(S(index.sibling(index.row(), 0).data().toString()));
  }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The default editor is kept; only its echo mode changes, so the typed text stays unseen while
    // it is edited.
    if (auto* line = qobject_cast<QLineEdit*>(editor); line != nullptr && Secret(index)) {
      line->setEchoMode(QLineEdit::Password);
    }
    return editor;
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // Eight bullets whatever the value's length, so the length is not shown either; an empty value
    // stays empty, so an unset password can be seen as unset.
    if (Secret(index) && !option->text.isEmpty()) option->text = QString(8, QChar(0x2022));
  }
};

QLabel* Hint(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setItalic(true);
  label->setFont(font);
  return label;
}

QLineEdit* Line(const char* name, QWidget* parent) {
  auto* line = new QLineEdit(parent);
  line->setObjectName(name);
  return line;
}

QComboBox* Catalog(const char* name, const std::vector<adodb::OdbcCatalogEntry>& entries,
                   QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  // The empty first item lets "none" be chosen again. NoInsert keeps typed text out of the list,
  // so a name that is not listed (a driver library path, say) is used as typed without being
  // added.
  box->addItem(QString());
  for (const adodb::OdbcCatalogEntry& entry : entries) {
    box->addItem(Q(entry.name));
    box->setItemData(box->count() - 1, Q(entry.description), Qt::ToolTipRole);
  }
  return box;
}

}  // namespace

ConnectionBuilderDialog::ConnectionBuilderDialog(const std::optional<std::string>& current,
                                                 platform::excel::UiServices& ui, QWidget* parent)
    : QDialog(parent),
      ui_(&ui),
      odbc_(adodb::ConnectionStringBuilder::NewOdbc()),
      workbook_(adodb::ConnectionStringBuilder::NewWorkbook()),
      shown_kind_(ConnectionKind::Odbc) {
  setObjectName("connectionBuilderDialog");
  setWindowTitle(kTitle);
  // The save box starts checked when the string being edited already holds a password, so OK goes
  // on storing it unless the user unchecks it.
  bool had_password = false;
  if (current && !current->empty()) {
    adodb::ConnectionStringBuilder parsed = adodb::ConnectionStringBuilder::Parse(*current);
    shown_kind_ = parsed.Kind();
    had_password = !parsed.Field(ConnectionField::Password).empty();
    (shown_kind_ == ConnectionKind::Odbc ? odbc_ : workbook_) = std::move(parsed);
  }

  auto* kind_row = new QHBoxLayout;
  kind_row->addWidget(new QLabel("Тип подключения:", this));
  odbc_kind_ = new QRadioButton("ODBC (драйвер или источник данных)", this);
  odbc_kind_->setObjectName("odbcKind");
  workbook_kind_ = new QRadioButton("Другая книга", this);
  workbook_kind_->setObjectName("workbookKind");
  kind_row->addWidget(odbc_kind_);
  kind_row->addWidget(workbook_kind_);
  kind_row->addStretch();

  // The ODBC page.
  auto* odbc_page = odbc_page_ = new QWidget(this);
  auto* odbc_form = new QFormLayout(odbc_page);
  odbc_form->setContentsMargins(0, 0, 0, 0);
  driver_ = Catalog("driverBox", adodb::OdbcDrivers(), odbc_page);
  driver_->setToolTip("Драйвер ODBC из установленных (или путь к его библиотеке)");
  dsn_ = Catalog("dsnBox", adodb::OdbcDataSources(), odbc_page);
  dsn_->setToolTip("Источник данных из odbc.ini; он может хранить сервер, пользователя и пароль");
  server_ = Line("serverEdit", odbc_page);
  port_ = Line("portEdit", odbc_page);
  // Capped at 90 pixels: the server line takes all the other width through its stretch factor of
  // 1.
  port_->setMaximumWidth(90);
  auto* server_row = new QHBoxLayout;
  server_row->addWidget(server_, 1);
  server_row->addWidget(new QLabel("Порт:", odbc_page));
  server_row->addWidget(port_);
  database_ = Line("databaseEdit", odbc_page);
  user_ = Line("userEdit", odbc_page);
  password_ = Line("passwordEdit", odbc_page);
  password_->setEchoMode(QLineEdit::Password);
  save_password_ = new QCheckBox("Разрешить сохранение пароля", odbc_page);
  save_password_->setObjectName("savePasswordCheck");
  save_password_->setChecked(had_password);
  odbc_form->addRow("Драйвер:", driver_);
  odbc_form->addRow("Источник данных (DSN):", dsn_);
  odbc_form->addRow("Сервер:", server_row);
  odbc_form->addRow("База данных:", database_);
  odbc_form->addRow("Пользователь:", user_);
  odbc_form->addRow("Пароль:", password_);
  odbc_form->addRow(QString(), save_password_);
  odbc_form->addRow(QString(), Hint("Строка соединения хранится в книге открытым текстом. Без "
                                    "флажка пароль служит только для проверки подключения; его "
                                    "можно хранить в описании источника данных (DSN).",
                                    odbc_page));

  // The workbook page.
  auto* workbook_page = workbook_page_ = new QWidget(this);
  auto* workbook_form = new QFormLayout(workbook_page);
  workbook_form->setContentsMargins(0, 0, 0, 0);
  file_ = Line("fileEdit", workbook_page);
  auto* browse = new QPushButton("Обзор...", workbook_page);
  browse->setObjectName("browseButton");
  auto* file_row = new QHBoxLayout;
  file_row->addWidget(file_, 1);
  file_row->addWidget(browse);
  header_ = new QCheckBox("Первая строка содержит имена полей", workbook_page);
  header_->setObjectName("headerCheck");
  workbook_form->addRow("Файл книги:", file_row);
  workbook_form->addRow(QString(), header_);
  workbook_form->addRow(QString(), Hint("Запросы читают книгу в том виде, в каком она была "
                                        "сохранена последний раз.",
                                        workbook_page));

  // The further pairs, of whichever kind is shown.
  auto* pairs_box = new QGroupBox("Дополнительные параметры", this);
  pairs_ = new QTableWidget(0, 2, pairs_box);
  pairs_->setObjectName("pairsTable");
  pairs_->setHorizontalHeaderLabels({"Параметр", "Значение"});
  pairs_->horizontalHeader()->setStretchLastSection(true);
  pairs_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
  pairs_->setColumnWidth(0, 180);
  pairs_->verticalHeader()->hide();
  pairs_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The delegate is parented to the table, which therefore deletes it.
  pairs_->setItemDelegate(new PairDelegate(pairs_));
  pairs_->setMinimumHeight(110);
  auto* add_pair = new QPushButton("Добавить", pairs_box);
  add_pair->setObjectName("addPairButton");
  auto* remove_pair = new QPushButton("Удалить", pairs_box);
  remove_pair->setObjectName("removePairButton");
  auto* pair_buttons = new QVBoxLayout;
  pair_buttons->addWidget(add_pair);
  pair_buttons->addWidget(remove_pair);
  pair_buttons->addStretch();
  auto* pairs_layout = new QHBoxLayout(pairs_box);
  pairs_layout->addWidget(pairs_, 1);
  pairs_layout->addLayout(pair_buttons);

  rest_label_ =
      new QLabel("Эту часть строки не удалось разобрать; она сохраняется как есть:", this);
  rest_label_->setWordWrap(true);
  rest_ = Line("restEdit", this);

  // The whole string in sight, wrapped anywhere: it has no blanks to wrap at.
  preview_ = new QPlainTextEdit(this);
  preview_->setObjectName("previewEdit");
  preview_->setReadOnly(true);
  preview_->setWordWrapMode(QTextOption::WrapAnywhere);
  preview_->setToolTip("Строка соединения (пароли скрыты)");
  // Three text lines plus frame and 4 pixels of margin on each side. Example: spacing 16 and frame
  // 1 give 48 + 2 * 5 = 58 pixels.
  preview_->setFixedHeight(preview_->fontMetrics().lineSpacing() * 3 +
                           2 * (preview_->frameWidth() + 4));

  test_ = new QPushButton("Проверить подключение", this);
  test_->setObjectName("testButton");
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton("ОК", QDialogButtonBox::AcceptRole);
  ok->setObjectName("okButton");
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton("Отмена", QDialogButtonBox::RejectRole);
  cancel->setObjectName("cancelButton");
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(test_);
  bottom->addStretch();
  bottom->addWidget(buttons);

  auto* column = new QVBoxLayout(this);
  column->addLayout(kind_row);
  // One page in sight at a time; the hidden one takes no room.
  column->addWidget(odbc_page);
  column->addWidget(workbook_page);
  column->addWidget(pairs_box, 1);
  column->addWidget(rest_label_);
  column->addWidget(rest_);
  column->addWidget(new QLabel("Строка соединения:", this));
  column->addWidget(preview_);
  column->addLayout(bottom);
  // Widgets are filled before any signal is connected, so loading neither refreshes the preview
  // nor re-enters ShowKind through the radio buttons.
  LoadFields();
  ShowKind(shown_kind_);
  resize(580, sizeHint().height());

  // Only the ODBC button's toggled is connected: the two radios share a parent and are exclusive,
  // so checking either one toggles this one, and off means Workbook.
  connect(odbc_kind_, &QRadioButton::toggled, this,
          [this](bool on) { ShowKind(on ? ConnectionKind::Odbc : ConnectionKind::Workbook); });
  // Every edit of any field refreshes the preview, the unread rest included.
  for (QLineEdit* line : {server_, port_, database_, user_, password_, file_, rest_}) {
    connect(line, &QLineEdit::textChanged, this, &ConnectionBuilderDialog::UpdatePreview);
  }
  for (QComboBox* box : {driver_, dsn_}) {
    connect(box, &QComboBox::currentTextChanged, this, &ConnectionBuilderDialog::UpdatePreview);
  }
  for (QCheckBox* check : {save_password_, header_}) {
    connect(check, &QCheckBox::toggled, this, &ConnectionBuilderDialog::UpdatePreview);
  }
  // Editing a cell of the pairs table also refreshes the preview.
  connect(pairs_, &QTableWidget::itemChanged, this, &ConnectionBuilderDialog::UpdatePreview);
  connect(add_pair, &QPushButton::clicked, this, [this] {
    // The new row has no items until something is typed; TablePairs reads missing items as empty
    // and skips rows with both cells empty.
    int row = pairs_->rowCount();
    pairs_->insertRow(row);
    pairs_->setCurrentCell(row, 0);
    pairs_->editItem(pairs_->item(row, 0));
  });
  connect(remove_pair, &QPushButton::clicked, this, [this] {
    if (pairs_->currentRow() < 0) return;
    pairs_->removeRow(pairs_->currentRow());
    // Removing a row changes no item, so itemChanged does not fire and the preview is refreshed
    // here instead.
    UpdatePreview();
  });
  connect(browse, &QPushButton::clicked, this, &ConnectionBuilderDialog::ChooseFile);
  connect(test_, &QPushButton::clicked, this, &ConnectionBuilderDialog::TestConnection);
  connect(ok, &QPushButton::clicked, this, &ConnectionBuilderDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &ConnectionBuilderDialog::reject);
  UpdatePreview();
}

ConnectionBuilderDialog::~ConnectionBuilderDialog() {
  // A std::thread still joinable when destroyed calls std::terminate, so the worker is waited for
  // here.
  if (worker_.joinable()) worker_.join();
  // Closed while a test ran: its outcome is never shown, and the busy cursor goes with it.
  if (testing_) QGuiApplication::restoreOverrideCursor();
}

ConnectionKind ConnectionBuilderDialog::Kind() const {
  // The radio button decides, not shown_kind_, so Builder and accept follow what is checked.
  return workbook_kind_->isChecked() ? ConnectionKind::Workbook : ConnectionKind::Odbc;
}

void ConnectionBuilderDialog::LoadFields() {
  // loading_ makes UpdatePreview return at once on each setter. Both pages are filled from their
  // own models, so switching kind later shows what each model holds.
  loading_ = true;
  driver_->setCurrentText(Q(odbc_.Field(ConnectionField::Driver)));
  dsn_->setCurrentText(Q(odbc_.Field(ConnectionField::Dsn)));
  server_->setText(Q(odbc_.Field(ConnectionField::Server)));
  port_->setText(Q(odbc_.Field(ConnectionField::Port)));
  database_->setText(Q(odbc_.Field(ConnectionField::Database)));
  user_->setText(Q(odbc_.Field(ConnectionField::User)));
  password_->setText(Q(odbc_.Field(ConnectionField::Password)));
  file_->setText(Q(workbook_.Field(ConnectionField::File)));
  header_->setChecked(workbook_.Header());
  loading_ = false;
}

void ConnectionBuilderDialog::ShowKind(ConnectionKind kind) {
  // Skipped when the kind does not change, and while loading, so the table and rest are not saved
  // into the wrong model during the constructor's first call.
  if (!loading_ && kind != shown_kind_) {
    // What the table and the rest hold belongs to the kind shown until now.
    adodb::ConnectionStringBuilder& left = shown_kind_ == ConnectionKind::Odbc ? odbc_ : workbook_;
    left.SetFurtherPairs(TablePairs());
    left.SetUnreadRest(S(rest_->text()));
  }
  shown_kind_ = kind;
  loading_ = true;
  (kind == ConnectionKind::Odbc ? odbc_kind_ : workbook_kind_)->setChecked(true);
  odbc_page_->setVisible(kind == ConnectionKind::Odbc);
  workbook_page_->setVisible(kind == ConnectionKind::Workbook);
  const adodb::ConnectionStringBuilder& shown = kind == ConnectionKind::Odbc ? odbc_ : workbook_;
  LoadPairs(shown);
  rest_->setText(Q(shown.UnreadRest()));
  // An unread rest may hold a password: it is edited unseen when it names one.
  const std::string upper = S(rest_->text().toUpper());
  // A plain substring test on the upper-cased rest. Example: "uid=a;pwd=b" contains PWD, so the
  // line echoes as a password.
  rest_->setEchoMode(upper.find("PWD") != std::string::npos ||
                             upper.find("PASSWORD") != std::string::npos
                         ? QLineEdit::Password
                         : QLineEdit::Normal);
  // The label and the line show only when the shown model has an unread rest.
  rest_label_->setVisible(!shown.UnreadRest().empty());
  rest_->setVisible(!shown.UnreadRest().empty());
  loading_ = false;
  UpdatePreview();
}

void ConnectionBuilderDialog::LoadPairs(const adodb::ConnectionStringBuilder& builder) {
  std::vector<adodb::ConnectionProperty> pairs = builder.FurtherPairs();
  // Setting the count to 0 first drops the items of the kind shown before, so none of them survive
  // into the new rows.
  pairs_->setRowCount(0);
  pairs_->setRowCount(static_cast<int>(pairs.size()));
  for (size_t i = 0; i < pairs.size(); ++i) {
    pairs_->setItem(static_cast<int>(i), 0, new QTableWidgetItem(Q(pairs[i].key)));
    pairs_->setItem(static_cast<int>(i), 1, new QTableWidgetItem(Q(pairs[i].value)));
  }
}

std::vector<adodb::ConnectionProperty> ConnectionBuilderDialog::TablePairs() const {
  std::vector<adodb::ConnectionProperty> pairs;
  for (int row = 0; row < pairs_->rowCount(); ++row) {
    QTableWidgetItem* key = pairs_->item(row, 0);
    QTableWidgetItem* value = pairs_->item(row, 1);
    // Keys are trimmed and values are not; the third field records whether a value was given.
    std::string k = key ? S(key->text().trimmed()) : "";
    std::string v = value ? S(value->text()) : "";
    if (k.empty() && v.empty()) continue;  // a row added and left empty
    pairs.push_back({k, v, !v.empty()});
  }
  return pairs;
}

std::string ConnectionBuilderDialog::PairProblem() const {
  // Returns the first problem in table order, or "" when every key is named and holds no ";".
  // Example: an empty key with value "x" yields the missing-name message.
  for (const adodb::ConnectionProperty& pair : TablePairs()) {
    if (pair.key.empty()) return "У дополнительного параметра со значением нет имени.";
    if (pair.key.find(';') != std::string::npos) {
      return "Имя параметра «" + pair.key + "» содержит «;».";
    }
  }
  return "";
}

adodb::ConnectionStringBuilder ConnectionBuilderDialog::Builder(bool with_password) const {
  const ConnectionKind kind = Kind();
  // A copy of the checked kind's model with the widgets laid over it, so the dialog's models
  // change only in ShowKind.
  adodb::ConnectionStringBuilder builder = kind == ConnectionKind::Odbc ? odbc_ : workbook_;
  builder.SetFurtherPairs(TablePairs());
  builder.SetUnreadRest(S(rest_->text()));
  // For a workbook only the file and the header come from widgets; the ODBC fields of this model
  // are left as they were.
  if (kind == ConnectionKind::Workbook) {
    builder.SetField(ConnectionField::File, S(file_->text().trimmed()));
    builder.SetHeader(header_->isChecked());
    return builder;
  }
  builder.SetField(ConnectionField::Driver, S(driver_->currentText().trimmed()));
  builder.SetField(ConnectionField::Dsn, S(dsn_->currentText().trimmed()));
  builder.SetField(ConnectionField::Server, S(server_->text().trimmed()));
  builder.SetField(ConnectionField::Port, S(port_->text().trimmed()));
  builder.SetField(ConnectionField::Database, S(database_->text().trimmed()));
  builder.SetField(ConnectionField::User, S(user_->text().trimmed()));
  // Without the flag or the save box, the password field is set to empty rather than taken from
  // the widget.
  builder.SetField(ConnectionField::Password,
                   with_password || save_password_->isChecked() ? S(password_->text()) : "");
  return builder;
}

std::string ConnectionBuilderDialog::Composed(bool with_password) const {
  return Builder(with_password).Compose();
}

void ConnectionBuilderDialog::UpdatePreview() {
  if (loading_) return;
  // The preview always hides passwords, whatever Composed includes.
  preview_->setPlainText(Q(adodb::MaskPasswords(Composed())));
}

void ConnectionBuilderDialog::ChooseFile() {
  QFileDialog chooser(this, "Выбор книги");
  chooser.setObjectName("workbookFileDialog");
  // The file starts selected in its folder only when that folder exists; otherwise the dialog's
  // default folder is used.
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  chooser.setFileMode(QFileDialog::ExistingFile);
  chooser.setNameFilters({"Книги (*.xlsx *.xlsm)", "Все файлы (*)"});
  QFileInfo current(file_->text().trimmed());
  if (!file_->text().trimmed().isEmpty() && current.dir().exists()) {
    chooser.setDirectory(current.dir());
    chooser.selectFile(current.fileName());
  }
  if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
  file_->setText(chooser.selectedFiles().front());
}

void ConnectionBuilderDialog::TestConnection() {
  if (testing_) return;
  // Pair problems are reported before any thread starts.
  if (std::string problem = PairProblem(); !problem.empty()) {
    ui_->MsgBox(problem, msgbox::kExclamation, kTestTitle);
    return;
  }
  // The test uses the typed password even when saving it is not allowed. Secrets lists the values
  // that must be blotted out of any error.
  adodb::ConnectionStringBuilder builder = Builder(true);
  std::string text = builder.Compose();
  std::vector<std::string> secrets = builder.Secrets();
  // Any earlier thread must be joined before a new one is assigned, since assigning to a joinable
  // std::thread calls std::terminate.
  if (worker_.joinable()) worker_.join();
  testing_ = true;
  test_->setEnabled(false);
  test_->setText("Проверка...");
  QGuiApplication::setOverrideCursor(Qt::BusyCursor);
  // Connecting may wait for a server (up to its login timeout): the window stays alive.
  worker_ = std::thread([this, text = std::move(text), secrets = std::move(secrets)] {
    std::string error;
    try {
      adodb::Connection connection;
      connection.Open(text);
      connection.Close();
    } catch (const std::exception& e) {
      error = e.what();
      // An exception with an empty message still counts as a failure: only an empty error means
      // success.
      if (error.empty()) error = "Неизвестная ошибка.";
    }
    QMetaObject::invokeMethod(
        this, [this, error, secrets] { FinishTest(error, secrets); }, Qt::QueuedConnection);
  });
}

void ConnectionBuilderDialog::FinishTest(const std::string& error,
                                         const std::vector<std::string>& secrets) {
  // FinishTest is posted just before the thread ends, so this join waits only for those last
  // steps.
  if (worker_.joinable()) worker_.join();
  QGuiApplication::restoreOverrideCursor();
  test_->setText("Проверить подключение");
  test_->setEnabled(true);
  if (error.empty()) {
    ui_->MsgBox("Проверка подключения прошла успешно.", msgbox::kInformation, kTestTitle);
  } else {
    // The providers mask passwords themselves; a driver may still quote one some other way.
    adodb::OdbcConnectOptions hidden;
    hidden.secrets = secrets;
    // The error is passed through HideSecrets with the secrets typed for this test.
    ui_->MsgBox("Не удалось подключиться.\n\n" + adodb::HideSecrets(error, hidden),
                msgbox::kCritical, kTestTitle);
  }
  // testing_ is cleared only after the message, so a click on Test during the message does
  // nothing; TestFinished then reports success as an empty error.
  testing_ = false;
  emit TestFinished(error.empty());
}

void ConnectionBuilderDialog::accept() {
  // The checks run in order and keep the first problem: pairs, then a workbook without a file,
  // then an empty string, then "," or "^". The text is composed without the password unless saving
  // it is allowed.
  std::string problem = PairProblem();
  std::string text = Composed();
  if (problem.empty() && Kind() == ConnectionKind::Workbook && file_->text().trimmed().isEmpty()) {
    problem = "Выберите файл книги.";
  }
  // Example: ODBC with every field and the table empty composes "" and gets this message.
  if (problem.empty() && text.empty()) problem = "Укажите драйвер или источник данных (DSN).";
  if (problem.empty() && text.find_first_of(",^") != std::string::npos) {
    problem =
        "Строка соединения содержит «,» или «^». Список соединений книги разделяет ими "
        "записи, и такая строка была бы прочитана неверно. Уберите эти символы.";
  }
  if (!problem.empty()) {
    ui_->MsgBox(problem, msgbox::kExclamation, kTitle);
    return;
  }
  // Result changes only when every check has passed.
  result_ = std::move(text);
  QDialog::accept();
}

}  // namespace app::desktop
