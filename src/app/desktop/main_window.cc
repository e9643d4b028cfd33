// MainWindow: layout, files, sheet tabs, name box, formula bar, macros and status.
#include "app/desktop/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>

#include "app/desktop/command_bar_menu.h"
#include "lumora/host/refresh_commands.h"
#include "platform/excel/events.h"
#include "platform/excel/names.h"
#include "platform/excel/reference.h"
#include "platform/xlsx/workbook_loader.h"
#include "platform/xlsx/workbook_saver.h"

namespace app::desktop {
namespace excel = platform::excel;
namespace msgbox = platform::excel::msgbox;

// Any change the object model reports makes the workbook unsaved.
class MainWindow::ChangeSink : public excel::AppEvents {
 public:
  explicit ChangeSink(MainWindow& window) : window_(&window) {}
  // SheetChange is the only event this sink overrides. It sets the flag directly, not through
  // SetDirty, so the title's modified mark catches up at the next UpdateTitle, which SyncFromModel
  // calls.
  void SheetChange(excel::Worksheet&, const excel::Range&) override { window_->dirty_ = true; }

 private:
  MainWindow* window_;
};

// The default window owns a fresh Application, and the delegating constructor binds app_ to it.
MainWindow::MainWindow() : MainWindow(std::make_unique<excel::Application>(), nullptr) {}

// Borrows an Application the caller keeps alive, as main does; own_app_ stays empty.
MainWindow::MainWindow(excel::Application& app) : MainWindow(nullptr, &app) {}

// app_ binds to shared_app when it is non-null, else to *own_app_. ui_ and sink_ are built from
// app_ and this, so every later step can reach the object model.
MainWindow::MainWindow(std::unique_ptr<excel::Application> own_app, excel::Application* shared_app)
    : own_app_(std::move(own_app)),
      app_(shared_app != nullptr ? *shared_app : *own_app_),
      ui_(std::make_unique<QtUi>(app_, this)),
      sink_(std::make_unique<ChangeSink>(*this)) {
  setObjectName("mainWindow");
  // From here on the object model's message boxes and dialogs go through ui_; the destructor
  // clears this again.
  app_.SetUi(ui_.get());
  // With the sink registered, every SheetChange the object model raises marks the workbook
  // unsaved.
  app_.AddEventSink(sink_.get());
  // The grid keeps a reference to model_, so the model is created before the grid.
  model_ = new SheetModel(app_, this);
  grid_ = new GridView(*model_, this);

  name_box_ = new QComboBox(this);
  name_box_->setObjectName("nameBox");
  name_box_->setEditable(true);
  name_box_->setInsertPolicy(QComboBox::NoInsert);
  name_box_->setMinimumWidth(150);
  formula_bar_ = new QLineEdit(this);
  formula_bar_->setObjectName("formulaBar");
  // Caps what can be typed in the formula bar at kMaxCellText characters.
  formula_bar_->setMaxLength(kMaxCellText);
  auto* fx = new QLabel("fx", this);
  fx->setStyleSheet("font-style: italic; padding: 0 6px;");
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 2, 4, 2);
  bar->addWidget(name_box_);
  bar->addWidget(fx);
  bar->addWidget(formula_bar_, 1);

  tabs_ = new QTabBar(this);
  tabs_->setObjectName("sheetTabs");
  tabs_->setShape(QTabBar::RoundedSouth);
  tabs_->setExpanding(false);
  tabs_->setDrawBase(false);

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(bar);
  column->addWidget(grid_, 1);
  column->addWidget(tabs_);
  setCentralWidget(central);

  status_text_ = new QLabel("Готово", this);
  status_text_->setObjectName("statusText");
  progress_ = new QProgressBar(this);
  progress_->setMaximumWidth(220);
  progress_->hide();
  statusBar()->addWidget(status_text_, 1);
  statusBar()->addPermanentWidget(progress_);

  // Any user action in the grid that may have changed the object model re-syncs the tabs, name
  // box, formula bar and title.
  connect(grid_, &GridView::Touched, this, &MainWindow::SyncFromModel);
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    // Skips signals raised while RebuildTabs refills the bar. Also skips indexes outside
    // tab_sheets_, such as -1 once the last tab is removed.
    if (rebuilding_tabs_ || index < 0 || index >= static_cast<int>(tab_sheets_.size())) return;
    excel::Worksheet* sheet = tab_sheets_[static_cast<size_t>(index)];
    // Selecting the tab of the sheet that is already active does nothing, so RebuildTabs setting
    // the current index never reactivates a sheet.
    if (sheet == app_.ActiveSheet()) return;
    try {
      // If Activate throws, the error is shown and SyncFromModel still runs, putting the tabs back
      // on the sheet that is really active.
      sheet->Activate();
    } catch (const std::exception& e) {
      app_.Ui().MsgBox(e.what(), msgbox::kCritical, "Lumora");
    }
    SyncFromModel();
  });
  // Enter in the editable box and choosing a name from its list both jump to the typed or chosen
  // text.
  connect(name_box_->lineEdit(), &QLineEdit::returnPressed, this, &MainWindow::JumpToNameBoxText);
  connect(name_box_, &QComboBox::textActivated, this, [this] { JumpToNameBoxText(); });
  connect(formula_bar_, &QLineEdit::returnPressed, this, &MainWindow::CommitFormulaBar);

  // The menu buttons call grid_ and the status widgets, so those must exist first. ShowWorkbook
  // comes last, so the first view matches any workbook already open in a shared Application.
  BuildMenus();
  resize(1100, 700);
  ShowWorkbook();
}

MainWindow::~MainWindow() {
  DisconnectAddIn();
  delete menu_;  // it watches the application's command bars, which go before the children
  menu_ = nullptr;
  // The host drops the temporary controls (the add-in's pop-up) when it closes.
  app_.GetCommandBars().DiscardTemporary();
  // Unregistering the sink and clearing the UI pointer keep an Application that outlives the
  // window from calling into destroyed members.
  app_.RemoveEventSink(sink_.get());
  app_.SetUi(nullptr);
}

const std::vector<std::string>& MainWindow::MacroNames() {
  // Built once on first call. The names serve both as the Macro menu's captions and as the keys
  // RunMacro dispatches on.
  static const std::vector<std::string> names = {
      "RefreshAllTables", "RefreshTable1", "RefreshTable2", "RefreshTable3", "RefreshTable4",
      "RefreshTable5",    "RefreshTable6", "RefreshTable7", "RefreshTable8", "RefreshTable9"};
  return names;
}

void MainWindow::BuildMenus() {
  // The host's own menus are pop-ups of the worksheet menu bar, so that the add-in's pop-up
  // joins them there and the window draws one bar from the object model.
  menu_ = new CommandBarMenu(app_.GetCommandBars(), *menuBar(), this);
  // After any menu click the window re-syncs, since the command may have changed the object model.
  connect(menu_, &CommandBarMenu::Clicked, this, &MainWindow::SyncFromModel);
  auto file = menu_->AddHostPopup("&Файл");
  menu_->AddHostButton(
      *file, "&Открыть...",
      [this] {
        QString path = QFileDialog::getOpenFileName(this, "Открытие документа", {},
                                                    "Книги Excel (*.xlsx);;Все файлы (*)");
        if (!path.isEmpty()) OpenFile(path);
      },
      QKeySequence::Open);
  menu_->AddHostButton(*file, "&Закрыть", [this] { CloseWorkbook(); });
  menu_->AddHostButton(
      *file, "&Сохранить", [this] { Save(); }, QKeySequence::Save, true);
  menu_->AddHostButton(
      *file, "Сохранить &как...", [this] { SaveAs(); }, QKeySequence::SaveAs);
  menu_->AddHostButton(
      *file, "В&ыход", [this] { close(); }, QKeySequence::Quit, true);

  auto edit = menu_->AddHostPopup("&Правка");
  menu_->AddHostButton(
      *edit, "&Копировать", [this] { grid_->CopySelection(); }, QKeySequence::Copy);
  menu_->AddHostButton(
      *edit, "Вст&авить", [this] { grid_->PasteAtSelection(); }, QKeySequence::Paste);
  menu_->AddHostButton(
      *edit, "&Очистить содержимое", [this] { grid_->ClearSelectionContents(); }, {}, true);

  auto insert = menu_->AddHostPopup("&Вставка");
  // The Name popup nests under Insert because Insert's popup is passed as its parent.
  auto names = menu_->AddHostPopup("&Имя", insert.get());
  menu_->AddHostButton(
      *names, "&Присвоить...", [this] { DefineName(); }, QKeySequence(Qt::CTRL | Qt::Key_F3));

  auto tools = menu_->AddHostPopup("&Сервис");
  auto macros = menu_->AddHostPopup("&Макрос", tools.get());
  // Each button's lambda copies name, since the loop reference does not outlive the loop.
  for (const std::string& name : MacroNames()) {
    menu_->AddHostButton(
        *macros, name, [this, name] { RunMacro(name); }, {}, name == "RefreshTable1");
  }
  // The bar is drawn once from the command bars, after every host popup and button exists.
  menu_->Redraw();
}

void MainWindow::ConnectAddIn() {
  // The add-in may add its own pop-up to the command bars, so the bar is redrawn after connecting.
  addin_.AddinInstance_OnConnection(app_);
  menu_->Redraw();
}

void MainWindow::DisconnectAddIn() { addin_.AddinInstance_OnDisconnection(); }

bool MainWindow::OpenFile(const QString& path) {
  // read runs inside this call, before it returns, so capturing path by reference holds for its
  // whole use.
  return OpenFile(path, [&] { return platform::xlsx::ReadWorkbookFile(path.toStdString(), app_); });
}

bool MainWindow::OpenFile(const QString& path,
                          const std::function<std::unique_ptr<excel::Workbook>()>& read) {
  // An open workbook is closed first, which may ask to save. Cancel, or a save that fails, aborts
  // the open and keeps the current book.
  if (app_.ActiveWorkbook() != nullptr && !CloseWorkbook()) return false;
  // Reading and adoption run inside FileStep, so an exception becomes a message box. The window
  // re-syncs even on failure.
  if (!FileStep("Открытие", "Не удаётся открыть файл", path,
                [&] { app_.GetWorkbooks().Adopt(read()); })) {
    SyncFromModel();
    return false;
  }
  // A freshly opened book starts unmodified; SyncFromModel then refreshes the title from dirty_.
  dirty_ = false;
  SyncFromModel();
  return true;
}

bool MainWindow::FileStep(const QString& doing, const std::string& failure, const QString& path,
                          const std::function<void()>& step) {
  // Wait cursor and status text frame the step. The cursor is restored before any message box
  // appears, so the box shows the normal cursor.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  status_text_->setText(doing + " " + QFileInfo(path).fileName() + "...");
  std::string error;
  try {
    step();
  } catch (const std::exception& e) {
    error = e.what();
  }
  QApplication::restoreOverrideCursor();
  status_text_->setText("Готово");
  if (error.empty()) return true;
  // The message is the failure text, the quoted file name, a blank line and the exception text;
  // for /tmp/a.xlsx it quotes "a.xlsx".
  app_.Ui().MsgBox(failure + " \"" + QFileInfo(path).fileName().toStdString() + "\".\n\n" + error,
                   msgbox::kCritical, "Lumora");
  return false;
}

bool MainWindow::Save() {
  excel::Workbook* book = app_.ActiveWorkbook();
  if (book == nullptr) return false;
  // A workbook that was never saved has no path: its full name is its plain name.
  if (book->FullName().find('.') == std::string::npos) return SaveAs();
  return SaveTo(QString::fromStdString(book->FullName()));
}

bool MainWindow::SaveAs() {
  excel::Workbook* book = app_.ActiveWorkbook();
  if (book == nullptr) return false;
  QString path = QFileDialog::getSaveFileName(this, "Сохранение документа",
                                              QString::fromStdString(book->FullName()),
                                              "Книга Excel (*.xlsx)");
  if (path.isEmpty()) return false;
  // "report" becomes "report.xlsx", while "REPORT.XLSX" is kept as typed, because the check
  // ignores case.
  if (!path.endsWith(".xlsx", Qt::CaseInsensitive)) path += ".xlsx";
  return SaveTo(path);
}

bool MainWindow::SaveTo(const QString& path) {
  excel::Workbook* book = app_.ActiveWorkbook();
  if (book == nullptr) return false;
  if (!FileStep("Сохранение", "Не удаётся сохранить файл", path,
                [&] { platform::xlsx::SaveWorkbook(*book, path.toStdString()); })) {
    return false;
  }
  // SetDirty, not the bare flag, so the title's modified mark clears at once.
  SetDirty(false);
  return true;
}

// Returns true when no workbook is open or it was closed. Returns false when the user cancels or
// the chosen save fails, leaving the book open.
bool MainWindow::CloseWorkbook() {
  excel::Workbook* book = app_.ActiveWorkbook();
  if (book == nullptr) return true;
  if (dirty_) {
    int answer = app_.Ui().MsgBox("Сохранить изменения в файле \"" + book->Name() + "\"?",
                                  3 | msgbox::kExclamation, "Lumora");
    if (answer == msgbox::kCancel) return false;
    // Yes runs Save, which may open the Save As dialog; cancelling that dialog returns false and
    // keeps the book. Any other answer except Cancel discards the changes.
    if (answer == msgbox::kYes && !Save()) return false;
  }
  // The model and shown_book_ let go of the book before Close, so neither holds a pointer into it.
  // SyncFromModel then shows the empty window.
  model_->SetSheet(nullptr);
  shown_book_ = nullptr;
  app_.GetWorkbooks().Close(*book);
  dirty_ = false;
  SyncFromModel();
  return true;
}

void MainWindow::RunMacro(const std::string& name) {
  if (app_.ActiveWorkbook() == nullptr) {
    app_.Ui().MsgBox("Нет открытой книги.", msgbox::kExclamation, "Lumora");
    return;
  }
  // Grid repaints pause during the refresh. The progress callback pumps events without user input,
  // so the status and bar repaint but clicks and keys wait.
  grid_->setUpdatesEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  status_text_->setText(QString::fromStdString("Выполняется " + name + "..."));
  // A 0..0 range shows a busy bar until the first progress call sets the real count.
  progress_->setRange(0, 0);
  progress_->show();
  auto progress = [this](int table, int count, const std::string& table_name) {
    progress_->setRange(0, count);
    // table is 1-based, so table 3 of 5 shows the bar at 2 of 5, counting the tables already
    // finished.
    progress_->setValue(table - 1);
    status_text_->setText(QString("Обновление таблицы %1 из %2: %3")
                              .arg(table)
                              .arg(count)
                              .arg(QString::fromStdString(table_name)));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  try {
    if (name == "RefreshAllTables") {
      lumora::host::RefreshAllTables(app_, progress);
    } else if (name.rfind("RefreshTable", 0) == 0 && name.size() == 13 && name[12] >= '1' &&
               name[12] <= '9') {
      // Lets the status text and busy bar paint before a single-table refresh, which gets no
      // progress callback.
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      lumora::host::RefreshTableNumber(app_, name[12] - '0');
    } else {
      app_.Ui().MsgBox("Макрос \"" + name + "\" не найден.", msgbox::kExclamation, "Lumora");
    }
  } catch (const std::exception& e) {
    app_.Ui().MsgBox(e.what(), msgbox::kCritical, "Lumora");
  }
  // A refresh writes with events off; it counts as a change of the workbook.
  SetDirty(true);
  progress_->hide();
  QApplication::restoreOverrideCursor();
  status_text_->setText("Готово");
  grid_->setUpdatesEnabled(true);
  SyncFromModel();
}

std::string MainWindow::NamesSnapshot() const {
  // Each name is followed by its RefersTo, one per line, so comparing two snapshots shows whether
  // the dialog added, removed or redirected any name.
  std::string out;
  if (excel::Workbook* book = app_.ActiveWorkbook()) {
    excel::Names& names = book->GetNames();
    for (int i = 1; i <= names.Count(); ++i)
      out += names.Item(i).GetName() + names.Item(i).RefersTo() + "\n";
  }
  return out;
}

void MainWindow::DefineName() {
  if (app_.ActiveWorkbook() == nullptr) return;
  std::string before = NamesSnapshot();
  app_.Ui().ShowDialog(excel::kDialogDefineName);
  if (NamesSnapshot() != before) SetDirty(true);
  SyncFromModel();
}

void MainWindow::ShowWorkbook() {
  excel::Workbook* book = app_.ActiveWorkbook();
  shown_book_ = book;
  // With no workbook the model gets a null sheet and the grid is disabled.
  model_->SetSheet(book == nullptr ? nullptr : book->ActiveSheet());
  grid_->ShowSheet();
  grid_->setEnabled(book != nullptr);
  RebuildTabs();
}

void MainWindow::SyncFromModel() {
  excel::Workbook* book = app_.ActiveWorkbook();
  // A different workbook rebuilds everything. Another sheet of the same book re-points the model.
  // Otherwise FollowModel only updates what changed in the current sheet.
  if (book != shown_book_) {
    ShowWorkbook();
  } else if (book != nullptr && book->ActiveSheet() != model_->Sheet()) {
    model_->SetSheet(book->ActiveSheet());
    grid_->ShowSheet();
  } else {
    grid_->FollowModel();
  }
  // This runs even after ShowWorkbook rebuilt the tabs. RebuildTabs replaces tabs only when the
  // list changed, so here it mostly moves the current index.
  RebuildTabs();
  UpdateNameBox();
  std::optional<excel::Range> cell = app_.ActiveCell();
  formula_bar_->setEnabled(cell.has_value());
  formula_bar_->setText(cell ? QString::fromStdString(model_->EditText(cell->Row(), cell->Column()))
                             : QString());
  // Puts the cursor at the start, so a long formula shows its beginning.
  formula_bar_->setCursorPosition(0);
  UpdateTitle();
}

void MainWindow::RebuildTabs() {
  std::vector<excel::Worksheet*> sheets;
  std::vector<std::string> names;
  if (excel::Workbook* book = app_.ActiveWorkbook()) {
    excel::Worksheets& all = book->GetWorksheets();
    for (int i = 1; i <= all.Count(); ++i) {
      excel::Worksheet& sheet = all.Item(i);
      if (sheet.Visible() != excel::SheetVisibility::Visible) continue;  // hidden, very hidden
      sheets.push_back(&sheet);
      names.push_back(sheet.Name());
    }
  }
  // Removing and adding tabs emit currentChanged. The flag makes the handler ignore them instead
  // of activating sheets mid-rebuild.
  rebuilding_tabs_ = true;
  // Comparing names as well as pointers catches a renamed sheet, besides added, removed or
  // reordered ones.
  if (sheets != tab_sheets_ || names != tab_names_) {
    while (tabs_->count() > 0) tabs_->removeTab(0);
    for (const std::string& name : names) tabs_->addTab(QString::fromStdString(name));
    tab_sheets_ = sheets;
    tab_names_ = names;
  }
  for (size_t i = 0; i < tab_sheets_.size(); ++i) {
    // If the active sheet has no visible tab, the current index stays where it was.
    if (tab_sheets_[i] == app_.ActiveSheet()) tabs_->setCurrentIndex(static_cast<int>(i));
  }
  rebuilding_tabs_ = false;
}

void MainWindow::UpdateNameBox() {
  QString shown;
  QStringList items;
  // Every visible name is listed. The box shows the first one whose range equals the selection
  // exactly, else the active cell's address: a name for A1:B2 shows when exactly A1:B2 is
  // selected.
  std::optional<excel::Range> selection = app_.Selection();
  if (excel::Workbook* book = app_.ActiveWorkbook(); book != nullptr && selection) {
    excel::Names& names = book->GetNames();
    for (int i = 1; i <= names.Count(); ++i) {
      excel::Name& name = names.Item(i);
      if (!name.Visible()) continue;
      items << QString::fromStdString(name.GetName());
      if (!shown.isEmpty()) continue;
      try {
        excel::Range range = name.RefersToRange();
        if (range == *selection) shown = QString::fromStdString(name.GetName());
      } catch (const std::exception&) {
        // A name of a constant or formula covers no cells.
      }
    }
    if (shown.isEmpty()) {
      std::optional<excel::Range> cell = app_.ActiveCell();
      shown = QString::fromStdString(excel::RelativeAddress(cell->GetArea()));
    }
  }
  // Refilling the box and setting its text emit no signals back into the window while blocked.
  QSignalBlocker block(name_box_);
  name_box_->clear();
  name_box_->addItems(items);
  name_box_->setEditText(shown);
}

void MainWindow::JumpToNameBoxText() {
  excel::Workbook* book = app_.ActiveWorkbook();
  std::string text = name_box_->currentText().trimmed().toStdString();
  if (book == nullptr || text.empty()) return;
  try {
    // A defined name wins over an address. Other text is parsed by GetRange, and any exception
    // from either path brings the invalid-reference message.
    excel::Name* name = book->GetNames().Find(text);
    excel::Range target = name != nullptr ? name->RefersToRange() : app_.GetRange(text);
    app_.UserSelect(target);
  } catch (const std::exception&) {
    app_.Ui().MsgBox("Ссылка указана неверно.", msgbox::kCritical, "Lumora");
  }
  SyncFromModel();
  grid_->setFocus();
}

void MainWindow::CommitFormulaBar() {
  std::optional<excel::Range> cell = app_.ActiveCell();
  if (!cell) return;
  // Writes the bar's text as the user's own edit of the active cell, then returns focus to the
  // grid.
  model_->UserEdit(cell->Row(), cell->Column(), formula_bar_->text().toStdString());
  grid_->setFocus();
}

void MainWindow::SetDirty(bool dirty) {
  dirty_ = dirty;
  UpdateTitle();
}

void MainWindow::UpdateTitle() {
  excel::Workbook* book = app_.ActiveWorkbook();
  setWindowTitle(book == nullptr ? QString("Lumora")
                                 : QString::fromStdString(book->Name()) + "[*] — Lumora");
  setWindowModified(dirty_);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // If the user cancels saving the workbook, or the save fails, the window stays open. The add-in
  // is disconnected only once closing is certain.
  if (!CloseWorkbook()) {
    event->ignore();
    return;
  }
  DisconnectAddIn();
  event->accept();
}

}  // namespace app::desktop
