// Application: the host itself: its settings, open workbooks, the active objects, the sheet
// events, the clipboard and the user-facing edits that the command line and workbench replay.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/excel/command_bars.h"
#include "platform/excel/events.h"
#include "platform/excel/range.h"
#include "platform/excel/ui_services.h"
#include "platform/excel/workbook.h"

namespace platform::excel {

class Application;

// The open workbooks.
class Workbooks {
 public:
  explicit Workbooks(Application& app) : app_(&app) {}
  int Count() const { return static_cast<int>(books_.size()); }
  Workbook& Item(int index) const;  // 1-based; throws HostError
  // Without regard to case; nullptr when not open.
  Workbook* Find(std::string_view name) const;
  // A new workbook "Book<n>" with one sheet, made active.
  Workbook& Add();
  // Takes a workbook built elsewhere (a loaded file) and makes it active.
  Workbook& Adopt(std::unique_ptr<Workbook> workbook);
  // Closes a workbook without saving.
  void Close(Workbook& workbook);

 private:
  Application* app_;
  std::vector<std::unique_ptr<Workbook>> books_;
};

class Application {
 public:
  // `ui` must outlive the application; nullptr uses a ConsoleUi.
  explicit Application(UiServices* ui = nullptr);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  bool ScreenUpdating() const { return screen_updating_; }
  void SetScreenUpdating(bool on) { screen_updating_ = on; }
  bool EnableEvents() const { return enable_events_; }
  void SetEnableEvents(bool on) { enable_events_ = on; }
  bool DisplayAlerts() const { return display_alerts_; }
  void SetDisplayAlerts(bool on) { display_alerts_ = on; }
  // The host's version text ("16.0"); its numeric value chooses the workbook provider.
  const std::string& Version() const { return version_; }
  void SetVersion(std::string version) { version_ = std::move(version); }

  Workbooks& GetWorkbooks() { return workbooks_; }
  Workbook* ActiveWorkbook() const { return active_workbook_; }
  void SetActiveWorkbook(Workbook* workbook) { active_workbook_ = workbook; }
  Worksheet* ActiveSheet() const;
  // The active sheet's active cell and selection; nothing without a workbook.
  std::optional<Range> ActiveCell() const;
  std::optional<Range> Selection() const;
  // The common cells of two ranges; nothing when they do not meet or lie on different sheets.
  std::optional<Range> Intersect(const Range& a, const Range& b) const;
  // Application.Range: a reference ("A1", "Лист1!$A$1:$B$2") on the active sheet or named
  // sheet, or a name of the active workbook. Throws HostError when it resolves to no range.
  Range GetRange(std::string_view text) const;

  // The host's menu bars; the add-in builds its menu here.
  CommandBars& GetCommandBars() { return command_bars_; }

  UiServices& Ui() const { return *ui_; }
  void SetUi(UiServices* ui);

  // Sheet events: sinks are not owned and must unregister before they die.
  void AddEventSink(AppEvents* sink);
  void RemoveEventSink(AppEvents* sink);
  void RaiseSheetChange(Worksheet& sheet, const Range& target);
  void RaiseSheetSelectionChange(Worksheet& sheet, const Range& target);
  void RaiseSheetCalculate(Worksheet& sheet);

  // What the user does in the host window: typing a text into cells (read as typed input)
  // and selecting a range (its sheet becomes active). Both raise the events a user's action
  // raises. A selection's active cell is its top-left one unless (active_row, active_column)
  // names another cell inside it, as when the user extends a selection upwards.
  void UserEdit(const Range& target, std::string_view typed);
  void UserSelect(const Range& target, int active_row = 0, int active_column = 0);

  // The clipboard of Range::Copy() without destination.
  struct Clipboard {
    Worksheet* sheet = nullptr;
    Area area;
  };
  const std::optional<Clipboard>& GetClipboard() const { return clipboard_; }
  void SetClipboard(std::optional<Clipboard> clip) { clipboard_ = std::move(clip); }

 private:
  bool screen_updating_ = true;
  bool enable_events_ = true;
  bool display_alerts_ = true;
  std::string version_ = "16.0";
  Workbooks workbooks_;
  Workbook* active_workbook_ = nullptr;
  std::unique_ptr<ConsoleUi> own_ui_;
  UiServices* ui_;
  std::vector<AppEvents*> sinks_;
  std::optional<Clipboard> clipboard_;
  CommandBars command_bars_;
};

}  // namespace platform::excel
