// Workbook and its Worksheets collection: sheets in order, the active sheet, names and styles.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/excel/names.h"
#include "platform/excel/style.h"
#include "platform/excel/worksheet.h"

namespace platform::excel {

class Application;

// Data the file layer keeps about a workbook it loaded (parts it does not model).
class WorkbookFileState {
 public:
  virtual ~WorkbookFileState() = default;
};

class Workbook;

// The workbook's sheets in tab order.
class Worksheets {
 public:
  explicit Worksheets(Workbook& workbook) : workbook_(&workbook) {}
  int Count() const { return static_cast<int>(sheets_.size()); }
  // 1-based. Throws HostError(SubscriptOutOfRange).
  Worksheet& Item(int index) const;
  // Without regard to case. Throws HostError(SubscriptOutOfRange) for a missing name.
  Worksheet& Item(std::string_view name) const;
  Worksheet* Find(std::string_view name) const;
  // Adds a sheet after the last one, named "Sheet<n>" with the first free n, and makes it
  // the active sheet.
  Worksheet& Add();
  // Adds a sheet with the given name at the end without activating it (file loading).
  // Throws HostError for an invalid or duplicate name.
  Worksheet& Append(std::string_view name);

 private:
  friend class Worksheet;
  friend class Workbook;
  Workbook* workbook_;
  std::vector<std::unique_ptr<Worksheet>> sheets_;
};

class Workbook {
 public:
  Workbook(Application& app, std::string name);
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  Application& App() const { return *app_; }
  // The file name ("report.xlsx"), or "Book1" before the first save.
  const std::string& Name() const { return name_; }
  // The path and file name once saved or opened; the plain name before.
  const std::string& FullName() const { return full_name_; }
  // Records where the workbook lives; Name becomes the file name part.
  void SetFullName(std::string_view path);

  Worksheets& GetWorksheets() { return worksheets_; }
  const Worksheets& GetWorksheets() const { return worksheets_; }
  Names& GetNames() { return names_; }
  const Names& GetNames() const { return names_; }
  StyleTable& Styles() { return styles_; }
  const StyleTable& Styles() const { return styles_; }

  // The active sheet; nullptr only for a workbook without sheets (while loading).
  Worksheet* ActiveSheet() const { return active_sheet_; }
  void SetActiveSheet(Worksheet* sheet) { active_sheet_ = sheet; }
  // Makes this the application's active workbook.
  void Activate();

  // The file layer calls this once it has loaded the workbook: every sheet and name as it is
  // now is what the file holds (Worksheet::CellsChangedSinceLoad, Names::AsLoaded).
  void MarkLoaded();
  // The file layer calls this once it has saved the workbook: every sheet and name as it is
  // now is what the file holds, and the members below, CellsChangedSinceLoad and
  // Names::AsLoaded answer as of this save (ChangedSinceLoad still answers as of the load: the
  // file layer copies from the loaded file the parts of the sheets unchanged since then).
  void MarkSaved();
  // True when the workbook has the sheets it was loaded with (or saved with, since the last
  // save), each under that name: none added, deleted or renamed since (order and visibility
  // do not count). False for a workbook that was never loaded or saved.
  bool SheetsAsLoaded() const;
  // Expires when the workbook is destroyed: lets a reader that outlives its caller's hold on
  // the workbook (an open connection) tell whether it may still read it.
  std::weak_ptr<const void> Lifetime() const { return alive_; }

  WorkbookFileState* FileState() const { return file_state_.get(); }
  void SetFileState(std::unique_ptr<WorkbookFileState> state) { file_state_ = std::move(state); }

 private:
  friend class Worksheet;
  Application* app_;
  std::string name_;
  std::string full_name_;
  Worksheets worksheets_;
  Names names_;
  StyleTable styles_;
  Worksheet* active_sheet_ = nullptr;
  std::unique_ptr<WorkbookFileState> file_state_;
  int loaded_sheets_ = -1;  // sheets at MarkLoaded or MarkSaved; -1 before
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace platform::excel
