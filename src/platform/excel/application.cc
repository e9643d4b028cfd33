// Application: workbooks, active objects, Range and Intersect, events and user edits.
#include "platform/excel/application.h"

#include <algorithm>

#include "platform/excel/host_error.h"
#include "platform/excel/range_write.h"
#include "platform/excel/unicode.h"

namespace platform::excel {

Workbook& Workbooks::Item(int index) const {
  // Indexes are 1-based: 1 to Count() are valid, and 0 throws.
  if (index < 1 || index > Count()) {
    throw HostError(HostErrorCode::SubscriptOutOfRange, "Subscript out of range");
  }
  return *books_[index - 1];
}

Workbook* Workbooks::Find(std::string_view name) const {
  for (const auto& b : books_) {
    // Matches without regard to case and returns the first open workbook found.
    if (EqualsIgnoreCase(b->Name(), name)) return b.get();
  }
  return nullptr;
}

Workbook& Workbooks::Add() {
  int n = 1;
  while (Find("Book" + std::to_string(n)) != nullptr) ++n;
  auto book = std::make_unique<Workbook>(*app_, "Book" + std::to_string(n));
  book->GetWorksheets().Add();
  return Adopt(std::move(book));
}

Workbook& Workbooks::Adopt(std::unique_ptr<Workbook> workbook) {
  books_.push_back(std::move(workbook));
  // books_ holds unique_ptrs, so this reference stays valid when the vector grows later.
  Workbook& book = *books_.back();
  if (book.ActiveSheet() == nullptr && book.GetWorksheets().Count() > 0) {
    book.SetActiveSheet(&book.GetWorksheets().Item(1));
  }
  app_->SetActiveWorkbook(&book);
  return book;
}

void Workbooks::Close(Workbook& workbook) {
  // Runs before the workbook is found and erased, so the clipboard never keeps a sheet of a closed
  // workbook. It is cleared even when the workbook is not among the open ones.
  if (auto clip = app_->GetClipboard(); clip && &clip->sheet->Parent() == &workbook) {
    app_->SetClipboard(std::nullopt);
  }
  auto it = std::find_if(books_.begin(), books_.end(),
                         [&](const auto& b) { return b.get() == &workbook; });
  if (it == books_.end()) return;
  bool was_active = app_->ActiveWorkbook() == &workbook;
  books_.erase(it);
  // Only closing the active workbook changes the active one: the most recently added remaining
  // workbook takes its place, or none when the list is empty.
  if (was_active) app_->SetActiveWorkbook(books_.empty() ? nullptr : books_.back().get());
}

// Workbooks only stores the pointer to *this, so passing it before the members are initialised
// does no harm.
Application::Application(UiServices* ui) : workbooks_(*this) {
  if (ui == nullptr) {
    own_ui_ = std::make_unique<ConsoleUi>();
    ui = own_ui_.get();
  }
  ui_ = ui;
}

// nullptr restores own_ui_, which exists only when the constructor received nullptr.
void Application::SetUi(UiServices* ui) { ui_ = ui != nullptr ? ui : own_ui_.get(); }

Worksheet* Application::ActiveSheet() const {
  return active_workbook_ == nullptr ? nullptr : active_workbook_->ActiveSheet();
}

std::optional<Range> Application::ActiveCell() const {
  Worksheet* sheet = ActiveSheet();
  if (sheet == nullptr) return std::nullopt;
  return sheet->Cells(sheet->ActiveCellRow(), sheet->ActiveCellColumn());
}

std::optional<Range> Application::Selection() const {
  Worksheet* sheet = ActiveSheet();
  if (sheet == nullptr) return std::nullopt;
  return sheet->GetRange(sheet->SelectionArea());
}

std::optional<Range> Application::Intersect(const Range& a, const Range& b) const {
  // Ranges are compared by worksheet identity, so two ranges on different sheets never meet, even
  // when their addresses overlap.
  if (&a.GetWorksheet() != &b.GetWorksheet()) return std::nullopt;
  auto common = IntersectAreas(a.GetArea(), b.GetArea());
  if (!common) return std::nullopt;
  return Range(a.GetWorksheet(), *common);
}

Range Application::GetRange(std::string_view text) const {
  Worksheet* sheet = ActiveSheet();
  if (sheet == nullptr) {
    throw HostError(HostErrorCode::ApplicationDefined, "No workbook is open");
  }
  // Sheet-qualified text and workbook names are handled by the active sheet's GetRange; the only
  // check made here is that a sheet is active.
  return sheet->GetRange(text);
}

void Application::AddEventSink(AppEvents* sink) {
  // A sink added twice is kept once, so it is called once per event.
  if (std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) sinks_.push_back(sink);
}

void Application::RemoveEventSink(AppEvents* sink) { std::erase(sinks_, sink); }

void Application::RaiseSheetChange(Worksheet& sheet, const Range& target) {
  if (!enable_events_) return;
  // A sink may unregister while handling; walk a copy.
  std::vector<AppEvents*> sinks = sinks_;
  for (AppEvents* sink : sinks) sink->SheetChange(sheet, target);
}

void Application::RaiseSheetSelectionChange(Worksheet& sheet, const Range& target) {
  if (!enable_events_) return;
  std::vector<AppEvents*> sinks = sinks_;
  for (AppEvents* sink : sinks) sink->SheetSelectionChange(sheet, target);
}

void Application::RaiseSheetCalculate(Worksheet& sheet) {
  if (!enable_events_) return;
  std::vector<AppEvents*> sinks = sinks_;
  for (AppEvents* sink : sinks) sink->SheetCalculate(sheet);
}

void Application::UserEdit(const Range& target, std::string_view typed) {
  // The range is copied because SetValue is called on a non-const range.
  Range(target).SetValue(Variant(typed));  // reads the text as typed and raises SheetChange
}

void Application::UserSelect(const Range& target, int active_row, int active_column) {
  Worksheet& sheet = target.GetWorksheet();
  sheet.Parent().Activate();
  sheet.Activate();
  const Area& area = target.GetArea();
  // The default (0, 0) always lies outside, so Select places the active cell. For B2:D5 with (5,
  // 2), the active cell becomes B5, as when a selection is extended upwards.
  if (active_row < area.first_row || active_row > area.last_row ||
      active_column < area.first_column || active_column > area.last_column) {
    Range(target).Select();
    return;
  }
  sheet.SetSelection(area, active_row, active_column);
  RaiseSheetSelectionChange(sheet, target);
}

}  // namespace platform::excel
