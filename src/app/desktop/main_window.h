// MainWindow: the workbench window hosting Lumora: the menu bar, name box and formula bar,
// the cell grid with its sheet tabs, the status bar; opening, saving and closing workbooks
// through the .xlsx loader and atomic saver; the refresh commands as the host's macros.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop/command_bar_menu.h"
#include "app/desktop/grid_view.h"
#include "app/desktop/qt_ui.h"
#include "app/desktop/sheet_model.h"
#include "lumora/host/add_in_lumora.h"
#include "platform/excel/application.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTabBar;

namespace app::desktop {

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // A window with an application of its own.
  MainWindow();
  // A window over `app`, which must outlive it (the program builds the application first, so
  // that its first workbook can be read while the window is built).
  explicit MainWindow(platform::excel::Application& app);
  ~MainWindow() override;

  platform::excel::Application& App() { return app_; }
  QtUi& Ui() { return *ui_; }
  GridView& Grid() { return *grid_; }
  QTabBar& SheetTabs() { return *tabs_; }
  QComboBox& NameBox() { return *name_box_; }
  QLineEdit& FormulaBar() { return *formula_bar_; }
  QLabel& StatusText() { return *status_text_; }

  // Opens a workbook in place of the current one (asking to save that first). A file that
  // cannot be read is refused with a message; the window keeps what it showed. Returns true
  // when the file was opened.
  bool OpenFile(const QString& path);
  // The same for a workbook of this window's application that `read` gives: the reading of
  // `path`, which may have started earlier (see StartWorkbench). Its errors are shown as
  // OpenFile shows them.
  bool OpenFile(const QString& path,
                const std::function<std::unique_ptr<platform::excel::Workbook>()>& read);
  // Saves to the workbook's file, or asks for one when it has none. False after a message
  // when saving failed or the user cancelled.
  bool Save();
  bool SaveTo(const QString& path);
  // Closes the workbook, asking to save unsaved changes. False when the user cancelled.
  bool CloseWorkbook();
  // Runs one of the host's macros (the refresh commands) by name, with the busy cursor and
  // progress in the status bar. Unknown names show a message.
  void RunMacro(const std::string& name);
  // The host's macros this window offers, in menu order.
  static const std::vector<std::string>& MacroNames();
  // Shows the Define Name dialog (the host's dialog 61) through the UI services.
  void DefineName();
  // Brings every part of the window up to the object model after it may have changed.
  void SyncFromModel();
  // Connects the add-in (AddinInstance_OnConnection with this window's application), which
  // builds its menu from the workbook active now; the window calls it once at start, after
  // opening the file it was given. The add-in disconnects when the window closes.
  void ConnectAddIn();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  class ChangeSink;

  MainWindow(std::unique_ptr<platform::excel::Application> own_app,
             platform::excel::Application* shared_app);

  void BuildMenus();
  void DisconnectAddIn();
  void ShowWorkbook();
  void RebuildTabs();
  void UpdateNameBox();
  void UpdateTitle();
  void SetDirty(bool dirty);
  void JumpToNameBoxText();
  void CommitFormulaBar();
  bool SaveAs();
  // Runs a file operation under the busy cursor, with "<doing> <file>..." in the status bar;
  // when it throws, shows "<failure> "<file>"." and the reason. Returns true on success.
  bool FileStep(const QString& doing, const std::string& failure, const QString& path,
                const std::function<void()>& step);
  std::string NamesSnapshot() const;

  std::unique_ptr<platform::excel::Application> own_app_;  // none when the application is shared
  platform::excel::Application& app_;
  lumora::host::AddInLumora addin_;
  std::unique_ptr<QtUi> ui_;
  std::unique_ptr<ChangeSink> sink_;
  CommandBarMenu* menu_ = nullptr;
  SheetModel* model_;
  GridView* grid_;
  QTabBar* tabs_;
  QComboBox* name_box_;
  QLineEdit* formula_bar_;
  QLabel* status_text_;
  QProgressBar* progress_;
  platform::excel::Workbook* shown_book_ = nullptr;
  std::vector<platform::excel::Worksheet*> tab_sheets_;
  std::vector<std::string> tab_names_;
  bool dirty_ = false;
  bool rebuilding_tabs_ = false;
};

}  // namespace app::desktop
