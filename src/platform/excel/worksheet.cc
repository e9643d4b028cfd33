// Worksheet: naming, visibility, activation, deletion and the sheet-wide ranges.
#include "platform/excel/worksheet.h"

#include <algorithm>
#include <map>

#include "platform/excel/application.h"
#include "platform/excel/host_error.h"
#include "platform/excel/range.h"
#include "platform/excel/unicode.h"
#include "platform/excel/workbook.h"

namespace platform::excel {
namespace {

[[noreturn]] void Refuse(const std::string& what) {
  throw HostError(HostErrorCode::ApplicationDefined, what);
}

// Moves an area's rows up after rows first..first+count-1 were deleted; nothing when the
// area lay inside them.
std::optional<Area> AreaAfterRowDelete(Area a, int first, int count) {
  // There are four cases. An area below the deleted rows moves up by `count`; one above stays; one
  // entirely inside vanishes; one that overlaps shrinks. For rows 3-8 with rows 5-6 deleted,
  // removed = min(8,6) - max(3,5) + 1 = 2, giving rows 3-6. For rows 5-9 with rows 3-6 deleted,
  // removed = 2 and first_row becomes 3, giving rows 3-7.
  int last = first + count - 1;
  if (a.first_row > last) {
    a.first_row -= count;
    a.last_row -= count;
    return a;
  }
  if (a.last_row < first) return a;
  int removed = std::min(a.last_row, last) - std::max(a.first_row, first) + 1;
  if (removed == a.Rows()) return std::nullopt;
  a.first_row = std::min(a.first_row, first);
  a.last_row -= removed;
  return a;
}

}  // namespace

// Length is counted in code points, so 31 Cyrillic letters (62 bytes) pass. An empty name is
// refused first, so front() and back() below always have a character. The forbidden characters are
// ASCII, so no byte inside a multi-byte character matches them.
bool IsValidSheetName(std::string_view name) {
  if (name.empty() || DecodeUtf8(name).size() > 31) return false;
  if (name.find_first_of(":\\/?*[]") != std::string_view::npos) return false;
  return name.front() != '\'' && name.back() != '\'';
}

Worksheet::Worksheet(Workbook& workbook, std::string name)
    : workbook_(&workbook), name_(std::move(name)) {}

Application& Worksheet::App() const { return workbook_->App(); }

void Worksheet::SetName(std::string_view name) {
  if (!IsValidSheetName(name)) {
    Refuse("The sheet name '" + std::string(name) +
           "' is not valid: 1 to 31 characters, none of : \\ / ? * [ ], not starting or ending "
           "with an apostrophe");
  }
  // Find ignores case, so a case-only rename finds this same sheet and is allowed; a different
  // sheet with that name ignoring case refuses it.
  Worksheet* other = workbook_->GetWorksheets().Find(name);
  if (other != nullptr && other != this) {
    Refuse("The sheet name '" + std::string(name) + "' is already taken");
  }
  std::string old = name_;
  name_ = std::string(name);
  // Names are notified only when the text changed, and a case-only rename counts as changed.
  if (old != name_) workbook_->GetNames().OnSheetRenamed(old, name_);
}

int Worksheet::Index() const {
  const auto& sheets = workbook_->GetWorksheets().sheets_;
  for (size_t i = 0; i < sheets.size(); ++i) {
    if (sheets[i].get() == this) return static_cast<int>(i) + 1;
  }
  // Returns 0 for a sheet not in its workbook's collection.
  return 0;
}

void Worksheet::SetVisible(SheetVisibility visibility) {
  if (visibility == visible_) return;
  // Only hiding the last visible sheet is refused; a change between two non-visible states is
  // never refused.
  if (visibility != SheetVisibility::Visible) {
    int visible = 0;
    for (const auto& s : workbook_->GetWorksheets().sheets_) {
      if (s->visible_ == SheetVisibility::Visible) ++visible;
    }
    if (visible_ == SheetVisibility::Visible && visible <= 1) {
      Refuse("A workbook must keep at least one visible sheet: " + name_ + " cannot be hidden");
    }
  }
  // Visibility is set before the search, so this sheet cannot be picked as the next one.
  visible_ = visibility;
  if (visibility != SheetVisibility::Visible && workbook_->ActiveSheet() == this) {
    // The host moves to the next visible sheet, or the previous one at the end.
    const auto& sheets = workbook_->GetWorksheets().sheets_;
    int index = Index() - 1;
    Worksheet* next = nullptr;
    for (size_t i = index + 1; i < sheets.size() && next == nullptr; ++i) {
      if (sheets[i]->visible_ == SheetVisibility::Visible) next = sheets[i].get();
    }
    for (int i = index - 1; i >= 0 && next == nullptr; --i) {
      if (sheets[i]->visible_ == SheetVisibility::Visible) next = sheets[i].get();
    }
    workbook_->SetActiveSheet(next);
  }
}

void Worksheet::Activate() {
  if (visible_ != SheetVisibility::Visible) {
    Refuse("The sheet " + name_ + " is hidden and cannot be activated");
  }
  workbook_->SetActiveSheet(this);
}

// Refusals come first, then the optional confirmation, then cleanup while *this is still valid.
// The erase comes last because it destroys this sheet, so no member may be touched afterwards.
void Worksheet::Delete() {
  auto& sheets = workbook_->GetWorksheets().sheets_;
  if (sheets.size() <= 1)
    Refuse("A workbook must contain at least one sheet: " + name_ + " cannot be deleted");
  if (visible_ == SheetVisibility::Visible) {
    int visible = 0;
    for (const auto& s : sheets) visible += s->visible_ == SheetVisibility::Visible;
    if (visible <= 1) {
      Refuse("A workbook must keep at least one visible sheet: " + name_ + " cannot be deleted");
    }
  }
  Application& app = App();
  // Confirmation is asked only when alerts are on and the store has any cells; any answer other
  // than kOk cancels the delete silently.
  if (app.DisplayAlerts() && store_.Bounds().has_value()) {
    int answer = app.Ui().MsgBox("The sheet " + name_ + " may contain data. Delete it?",
                                 msgbox::kOkCancel | msgbox::kExclamation, "Delete sheet");
    if (answer != msgbox::kOk) return;
  }
  // A clipboard pointing at this sheet is cleared, since the pointer would dangle after the erase.
  if (auto clip = app.GetClipboard(); clip && clip->sheet == this) app.SetClipboard(std::nullopt);
  if (workbook_->ActiveSheet() == this) {
    // SetVisible moves the active sheet to the next visible sheet, or the previous one at the end.
    SetVisible(SheetVisibility::Hidden);  // moves the active sheet on
  }
  // Names are told before the erase, while *this still exists.
  workbook_->GetNames().OnSheetDeleted(*this);
  auto it =
      std::find_if(sheets.begin(), sheets.end(), [this](const auto& s) { return s.get() == this; });
  sheets.erase(it);  // destroys *this
}

Range Worksheet::Cells(int row, int column) { return GetRange(Area{row, column, row, column}); }

Range Worksheet::AllCells() { return Range(*this, Area{1, 1, kMaxRows, kMaxColumns}); }

// A reference naming another sheet resolves there; Item throws SubscriptOutOfRange when that sheet
// is missing. Failing that, a sheet-qualified name "Sheet!text" is tried before the plain name,
// after stripping a leading '='.
Range Worksheet::GetRange(std::string_view reference) {
  std::optional<ParsedReference> ref = ParseReference(reference);
  if (ref) {
    if (ref->sheet && !EqualsIgnoreCase(*ref->sheet, name_)) {
      return Range(workbook_->GetWorksheets().Item(*ref->sheet), ref->area);
    }
    return Range(*this, ref->area);
  }
  std::string_view text = reference;
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  if (excel::Name* name = workbook_->GetNames().Find(name_ + "!" + std::string(text))) {
    return name->RefersToRange();
  }
  if (excel::Name* name = workbook_->GetNames().Find(text)) return name->RefersToRange();
  Refuse("'" + std::string(reference) + "' is neither a cell reference nor a defined name");
}

Range Worksheet::GetRange(const Area& area) { return Range(*this, area); }

Range Worksheet::Rows(int row) { return GetRange(Area{row, 1, row, kMaxColumns}); }

Range Worksheet::Columns(int column) { return GetRange(Area{1, column, kMaxRows, column}); }

// An empty store gives A1.
Range Worksheet::UsedRange() { return Range(*this, store_.Bounds().value_or(Area{1, 1, 1, 1})); }

void Worksheet::SetAutoFilterMode(bool on) {
  changed_ = true;
  // Switching on only marks the sheet changed.
  if (on) return;  // the host only lets this be switched off
  autofilter_.reset();
  // The loop walks down from Count because Delete removes an item and shifts later indices down;
  // indices not yet visited stay valid.
  for (int i = workbook_->GetNames().Count(); i >= 1; --i) {
    excel::Name& n = workbook_->GetNames().Item(i);
    if (n.Scope() == this && EqualsIgnoreCase(n.LocalName(), "_FilterDatabase")) n.Delete();
  }
}

void Worksheet::SetAutoFilterArea(const Area& area) {
  autofilter_ = area;
  changed_ = true;
}

std::optional<Area> Worksheet::MergedAreaAt(int row, int column) const {
  for (const Area& a : merged_) {
    if (a.Contains(row, column)) return a;
  }
  return std::nullopt;
}

// Each existing merged area is checked in turn; AddMergedAreas handles many areas in one sweep.
void Worksheet::AddMergedArea(const Area& area) {
  changed_ = true;
  for (const Area& a : merged_) {
    if (IntersectAreas(a, area)) {
      Refuse("Cannot merge " + AbsoluteAddress(area) + ": it overlaps the merged block " +
             AbsoluteAddress(a));
    }
  }
  merged_.push_back(area);
}

void Worksheet::AddMergedAreas(const std::vector<Area>& areas) {
  changed_ = true;
  // `all` holds the existing areas and then the new ones, so an index at or above merged_.size()
  // marks a new area. The stable sort by first row keeps the list order within a row.
  std::vector<Area> all = merged_;
  all.insert(all.end(), areas.begin(), areas.end());
  std::vector<size_t> order(all.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return all[a].first_row < all[b].first_row; });
  // Sweep down the rows. The areas still open at the sweep row hold disjoint column ranges,
  // kept by first column; a new area can only meet the one starting closest before its end.
  std::map<int, size_t> open;  // first column -> index into all
  for (size_t index : order) {
    const Area& area = all[index];
    for (;;) {
      // Stepping back from upper_bound gives the open area with the largest first column at or
      // left of this area's last column. For example, open B1:C3 and new C2:D2 (columns 3-4): the
      // entry at column 2 is found, its last row 3 ≥ 2 and last column 3 ≥ 3, so the two overlap.
      auto it = open.upper_bound(area.last_column);
      if (it == open.begin()) break;
      --it;
      const Area& other = all[it->second];
      // Areas that ended above the sweep row are removed lazily, and the search repeats.
      if (other.last_row < area.first_row) {  // closed above the sweep row
        open.erase(it);
        continue;
      }
      if (other.last_column >= area.first_column) {
        // The higher index was listed later, so a clash between an existing area and a new one
        // names the new one as the area being merged.
        const Area& later = index > it->second ? area : other;
        const Area& earlier = index > it->second ? other : area;
        Refuse("Cannot merge " + AbsoluteAddress(later) + ": it overlaps the merged block " +
               AbsoluteAddress(earlier));
      }
      // Open areas hold disjoint columns, so no area starting further left can reach this one.
      break;
    }
    open[area.first_column] = index;
  }
  // Nothing is appended until the whole sweep passes, so a refusal leaves `merged_` as it was,
  // though `changed_` is already set.
  merged_.insert(merged_.end(), areas.begin(), areas.end());
}

void Worksheet::RemoveMergedAreasIn(const Area& area) {
  changed_ = true;
  // Every merged area touching `area`, even by one cell, is removed whole; none is cut.
  std::erase_if(merged_, [&](const Area& a) { return IntersectAreas(a, area).has_value(); });
}

void Worksheet::SetSelection(const Area& area, int active_row, int active_column) {
  changed_ = true;
  selection_ = area;
  active_row_ = active_row;
  active_column_ = active_column;
}

// Cells, merged areas, validations and the autofilter shift together through AreaAfterRowDelete.
// Anything lying entirely in the deleted rows vanishes, and the autofilter becomes empty in that
// case. Names are updated last.
void Worksheet::DeleteRows(int first_row, int count) {
  changed_ = true;
  store_.DeleteRows(first_row, count);
  std::vector<Area> merged;
  for (const Area& a : merged_) {
    if (auto moved = AreaAfterRowDelete(a, first_row, count)) merged.push_back(*moved);
  }
  merged_ = std::move(merged);
  std::vector<ListValidation> validations;
  for (const ListValidation& v : validations_) {
    if (auto moved = AreaAfterRowDelete(v.area, first_row, count)) {
      validations.push_back({*moved, v.formula1});
    }
  }
  validations_ = std::move(validations);
  if (autofilter_) autofilter_ = AreaAfterRowDelete(*autofilter_, first_row, count);
  workbook_->GetNames().OnRowsDeleted(*this, first_row, count);
}

}  // namespace platform::excel
