// Workbook and its sheet collection.
#include "platform/excel/workbook.h"

#include "platform/excel/application.h"
#include "platform/excel/host_error.h"
#include "platform/excel/unicode.h"

namespace platform::excel {

Worksheet& Worksheets::Item(int index) const {
  // After this 1-based check, index - 1 is a valid position in `sheets_`.
  if (index < 1 || index > Count()) {
    throw HostError(
        HostErrorCode::SubscriptOutOfRange,
        "Subscript out of range: the workbook has no sheet number " + std::to_string(index));
  }
  return *sheets_[index - 1];
}

Worksheet* Worksheets::Find(std::string_view name) const {
  for (const auto& s : sheets_) {
    // Returns the first sheet whose name matches ignoring case.
    if (EqualsIgnoreCase(s->Name(), name)) return s.get();
  }
  return nullptr;
}

Worksheet& Worksheets::Item(std::string_view name) const {
  Worksheet* s = Find(name);
  if (s == nullptr) {
    throw HostError(HostErrorCode::SubscriptOutOfRange,
                    "Subscript out of range: the workbook has no sheet " + std::string(name));
  }
  return *s;
}

Worksheet& Worksheets::Add() {
  // Counting starts at Count() + 1 and steps past taken names. With Sheet1 and Sheet3 present,
  // Count is 2 and Sheet3 is taken, so the new sheet becomes Sheet4. Find ignores case, so
  // "sheet3" blocks that number too.
  int n = Count() + 1;
  while (Find("Sheet" + std::to_string(n)) != nullptr) ++n;
  sheets_.push_back(std::make_unique<Worksheet>(*workbook_, "Sheet" + std::to_string(n)));
  workbook_->GetNames().Invalidate();  // a name may refer to a sheet of that name
  workbook_->SetActiveSheet(sheets_.back().get());
  return *sheets_.back();
}

Worksheet& Worksheets::Append(std::string_view name) {
  if (!IsValidSheetName(name)) {
    throw HostError(HostErrorCode::ApplicationDefined,
                    "The sheet name '" + std::string(name) + "' is not valid");
  }
  if (Find(name) != nullptr) {
    throw HostError(HostErrorCode::ApplicationDefined,
                    "The sheet name '" + std::string(name) + "' appears twice");
  }
  sheets_.push_back(std::make_unique<Worksheet>(*workbook_, std::string(name)));
  workbook_->GetNames().Invalidate();
  return *sheets_.back();
}

// `name_` copies `name` before `full_name_` moves from it; this works because `name_` is declared
// first.
Workbook::Workbook(Application& app, std::string name)
    : app_(&app), name_(name), full_name_(std::move(name)), worksheets_(*this), names_(*this) {}

void Workbook::MarkLoaded() {
  for (const auto& sheet : worksheets_.sheets_) sheet->MarkLoaded();
  names_.MarkLoaded();
  // `loaded_sheets_` leaves -1 here, so SheetsAsLoaded can return true from now on.
  loaded_sheets_ = worksheets_.Count();
}

void Workbook::MarkSaved() {
  for (const auto& sheet : worksheets_.sheets_) sheet->MarkSaved();
  // Sheets get MarkSaved rather than MarkLoaded, while names are marked as loaded just as after
  // loading.
  names_.MarkLoaded();
  loaded_sheets_ = worksheets_.Count();
}

bool Workbook::SheetsAsLoaded() const {
  if (loaded_sheets_ != worksheets_.Count()) return false;
  // The loaded names are distinct, so as many sheets each under its own loaded name are
  // exactly the loaded ones.
  for (const auto& sheet : worksheets_.sheets_) {
    // A sheet with an empty loaded name, or one whose current name differs from its loaded name,
    // makes the answer false.
    if (sheet->LoadedName().empty() || sheet->LoadedName() != sheet->Name()) return false;
  }
  return true;
}

void Workbook::SetFullName(std::string_view path) {
  full_name_ = std::string(path);
  // The name is everything after the last '/', and a path without one is its own name:
  // "/tmp/report.xlsx" gives "report.xlsx". Backslashes do not split.
  size_t slash = full_name_.find_last_of('/');
  name_ = slash == std::string::npos ? full_name_ : full_name_.substr(slash + 1);
}

void Workbook::Activate() { app_->SetActiveWorkbook(this); }

}  // namespace platform::excel
