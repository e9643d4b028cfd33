// Defined names: validation, lookup in the host's order, and keeping references right when
// sheets are renamed or deleted and rows are deleted.
#include "platform/excel/names.h"

#include <algorithm>

#include "platform/excel/application.h"
#include "platform/excel/host_error.h"
#include "platform/excel/range.h"
#include "platform/excel/unicode.h"
#include "platform/excel/workbook.h"

namespace platform::excel {
namespace {

// Every refusal of a name raises the host's application-defined error with `what` as the text
// shown.
[[noreturn]] void Refuse(const std::string& what) {
  throw HostError(HostErrorCode::ApplicationDefined, what);
}

// Rejects "=Лист 1!$A$1": a reference whose sheet needs quotes but has none.
void CheckReferenceText(std::string_view refers_to) {
  // A reference text must start with "="; an empty text is refused too.
  if (refers_to.empty() || refers_to.front() != '=') {
    Refuse("The reference '" + std::string(refers_to) + "' must start with \"=\"");
  }
  std::string_view body = refers_to.substr(1);
  if (body.empty()) Refuse("The reference '=' is empty");
  if (body.front() == '\'') return;  // quoted: ParseReference checks the rest when used
  size_t bang = body.find('!');
  // Without "!" the text is a constant, a formula or a reference with no sheet, which this check
  // lets through.
  if (bang == std::string_view::npos) return;
  std::string_view sheet = body.substr(0, bang);
  // A formula such as =SUM(Лист1!A1) is not a plain reference; only judge plain ones.
  if (sheet.find_first_of("()\"&+-*/^,;=<>") != std::string_view::npos) return;
  // Only the part before the first "!" is judged; when SheetNameReadsUnquoted rejects it, the text
  // is refused before anything is stored.
  if (!SheetNameReadsUnquoted(sheet)) {
    Refuse("The reference '" + std::string(refers_to) + "' is not valid: the sheet name " +
           std::string(sheet) + " must be enclosed in single quotes");
  }
}

// The reference a name's text holds, or nothing for constants, formulas and broken texts.
std::optional<ParsedReference> TryParseReference(const std::string& refers_to) {
  try {
    // Any HostError from ParseReference means the text is no reference; other exceptions still
    // propagate.
    return ParseReference(refers_to);
  } catch (const HostError&) {
    return std::nullopt;
  }
}

std::string ShiftedReference(const ParsedReference& ref, const Area& area) {
  // The area is passed apart from `ref` so that OnRowsDeleted can write a shifted copy; the sheet
  // is quoted as needed and the address is absolute.
  return "=" + QuoteSheetName(*ref.sheet) + "!" + AbsoluteAddress(area);
}

}  // namespace

bool IsValidName(std::string_view name) {
  // The 255 limit counts UTF-8 bytes, not characters.
  if (name.empty() || name.size() > 255) return false;
  std::u32string cps = DecodeUtf8(name);
  char32_t first = cps[0];
  // The first character must be a letter, "_" or "\"; later ones may also be digits and ".".
  if (!(IsLetter(first) || first == U'_' || first == U'\\')) return false;
  for (char32_t c : cps) {
    bool ok = IsLetter(c) || (c >= U'0' && c <= U'9') || c == U'_' || c == U'.' || c == U'\\';
    if (!ok) return false;
  }
  // Last, a name that reads as a cell address is refused although its characters are allowed.
  return !LooksLikeCellReference(name);
}

Name::Name(Workbook& workbook, Worksheet* scope, std::string local_name, std::string refers_to,
           bool visible)
    : workbook_(&workbook),
      scope_(scope),
      local_name_(std::move(local_name)),
      refers_to_(std::move(refers_to)),
      visible_(visible) {}

std::string Name::GetName() const {
  // A sheet-scoped name reads back as "Sheet!local", quoted as needed; this is also the text that
  // Add and Sort order by.
  return scope_ == nullptr ? local_name_ : QuoteSheetName(scope_->Name()) + "!" + local_name_;
}

void Name::SetRefersTo(std::string refers_to) {
  // Checked before assignment, so a refused text leaves the old one in place; the cached index is
  // dropped because the name's place may move.
  CheckReferenceText(refers_to);
  refers_to_ = std::move(refers_to);
  workbook_->GetNames().Invalidate();
}

std::optional<Name::Location> Name::Locate() const {
  std::optional<ParsedReference> ref = TryParseReference(refers_to_);
  // Constants, formulas and texts that fail to parse have no location.
  if (!ref) return std::nullopt;
  if (ref->sheet) {
    Worksheet* sheet = workbook_->GetWorksheets().Find(*ref->sheet);
    if (sheet == nullptr) return std::nullopt;
    return Location{sheet, ref->area};
  }
  // With no sheet in the reference the name's scope is its sheet; for a workbook-level name that
  // is nullptr, the active sheet at the time of use.
  return Location{scope_, ref->area};
}

Range Name::RefersToRange() const {
  std::optional<Location> where = Locate();
  // Two failures are told apart: a text that is no reference at all, and a reference whose sheet
  // is missing or, for a name following the active sheet, when no sheet is active.
  if (!where) {
    if (!TryParseReference(refers_to_)) {
      Refuse("The name " + GetName() + " does not refer to a range (" + refers_to_ + ")");
    }
  } else if (where->sheet == nullptr) {
    where->sheet = workbook_->ActiveSheet();
  }
  if (!where || where->sheet == nullptr) {
    Refuse("The name " + GetName() + " refers to a sheet that does not exist (" + refers_to_ + ")");
  }
  return Range(*where->sheet, where->area);
}

// Remove erases the owning unique_ptr, so this object is destroyed by the call and must not be
// touched afterwards.
void Name::Delete() { workbook_->GetNames().Remove(*this); }

Name& Names::Item(int index) const {
  // 1-based like the host's collections: Item(1) is the first name in sorted order.
  if (index < 1 || index > Count()) {
    throw HostError(HostErrorCode::SubscriptOutOfRange, "Subscript out of range");
  }
  return *names_[index - 1];
}

Name* Names::Find(std::string_view text) const {
  // The last "!" splits the sheet from the name, and only sheet-scoped names can match; a
  // workbook-level name is never found through a sheet prefix.
  if (size_t bang = text.rfind('!'); bang != std::string_view::npos) {
    // "Лист1!Итого", "'Лист 1'!Итого", and "Q1!Итого" though Q1 reads as a cell.
    std::string sheet = UnquoteSheetName(text.substr(0, bang));
    std::string_view local = text.substr(bang + 1);
    for (const auto& n : names_) {
      if (n->Scope() != nullptr && EqualsIgnoreCase(n->LocalName(), local) &&
          EqualsIgnoreCase(n->Scope()->Name(), sheet)) {
        return n.get();
      }
    }
    return nullptr;
  }
  // Without a sheet, workbook-level names are searched first, so one wins over a name of the same
  // text scoped to the active sheet.
  std::string key = UpperCase(text);
  for (const auto& n : names_) {
    if (n->Scope() == nullptr && UpperCase(n->LocalName()) == key) return n.get();
  }
  Worksheet* active = workbook_->ActiveSheet();
  for (const auto& n : names_) {
    // The Scope() != nullptr test keeps a nullptr active sheet from matching workbook-level names
    // a second time.
    if (n->Scope() != nullptr && n->Scope() == active && UpperCase(n->LocalName()) == key) {
      return n.get();
    }
  }
  return nullptr;
}

Name& Names::Item(std::string_view text) const {
  Name* n = Find(text);
  if (n == nullptr) {
    throw HostError(HostErrorCode::ApplicationDefined,
                    "The name " + std::string(text) + " is not defined");
  }
  return *n;
}

Name& Names::Add(std::string_view name, std::string_view refers_to, bool visible) {
  Worksheet* scope = nullptr;
  std::string local(name);
  // A "Sheet!local" name is scoped to that sheet, which must exist; the sheet part is unquoted
  // before the lookup.
  if (size_t bang = name.rfind('!'); bang != std::string_view::npos) {
    std::string sheet_name = UnquoteSheetName(name.substr(0, bang));
    scope = workbook_->GetWorksheets().Find(sheet_name);
    if (scope == nullptr)
      Refuse("The name " + std::string(name) + " names no sheet of the workbook");
    local = std::string(name.substr(bang + 1));
  }
  if (!IsValidName(local)) {
    Refuse("The name '" + std::string(name) +
           "' is not valid: names start with a letter or \"_\", hold no blanks or symbols and "
           "must not read as a cell reference");
  }
  CheckReferenceText(refers_to);
  // Dropped before any change, so even an update of an existing name rebuilds the index on next
  // use.
  Invalidate();
  // The names stay sorted by their upper-cased text, so one binary search finds an existing
  // name of the same scope or the place of a new one: loading a workbook of thousands of names
  // stays fast.
  std::string key =
      UpperCase(scope == nullptr ? local : QuoteSheetName(scope->Name()) + "!" + local);
  // lower_bound needs names_ sorted by UpperCase(GetName()); Add keeps that by inserting at `it`,
  // and Sort restores it after a rename.
  auto it = std::lower_bound(names_.begin(), names_.end(), key,
                             [](const std::unique_ptr<Name>& n, const std::string& k) {
                               return UpperCase(n->GetName()) < k;
                             });
  // Names with the same upper-cased text sit next to each other; only the one of the same scope is
  // updated, in place, keeping its position and its object.
  for (auto same = it; same != names_.end() && UpperCase((*same)->GetName()) == key; ++same) {
    if ((*same)->Scope() == scope) {
      (*same)->refers_to_ = std::string(refers_to);
      (*same)->visible_ = visible;
      return **same;
    }
  }
  // Inserting at the lower bound keeps the order; every later name's position grows by one, which
  // is why the index was dropped above.
  auto added = names_.insert(
      it, std::make_unique<Name>(*workbook_, scope, local, std::string(refers_to), visible));
  return **added;
}

void Names::Remove(const Name& name) {
  Invalidate();
  auto it = std::find_if(names_.begin(), names_.end(),
                         [&](const std::unique_ptr<Name>& n) { return n.get() == &name; });
  // A name that is not in the collection is ignored.
  if (it != names_.end()) names_.erase(it);
}

void Names::Sort() {
  Invalidate();
  // stable_sort keeps names with equal keys in their current relative order.
  std::stable_sort(names_.begin(), names_.end(), [](const auto& a, const auto& b) {
    return UpperCase(a->GetName()) < UpperCase(b->GetName());
  });
}

void Names::OnSheetRenamed(std::string_view old_name, std::string_view new_name) {
  // Only references naming the old sheet, in any case, are rewritten; constants and formulas keep
  // their text.
  for (auto& n : names_) {
    std::optional<ParsedReference> ref = TryParseReference(n->refers_to_);
    if (ref && ref->sheet && EqualsIgnoreCase(*ref->sheet, old_name)) {
      ref->sheet = std::string(new_name);
      n->refers_to_ = ShiftedReference(*ref, ref->area);
    }
  }
  // Names scoped to the renamed sheet now have a different GetName, so the order is restored; Sort
  // also drops the cached index.
  Sort();
}

void Names::OnSheetDeleted(Worksheet& sheet) {
  Invalidate();
  // Names scoped to the deleted sheet go first, so only names elsewhere are rewritten; the sheet
  // must still carry its name during this call.
  std::erase_if(names_, [&](const std::unique_ptr<Name>& n) { return n->Scope() == &sheet; });
  for (auto& n : names_) {
    std::optional<ParsedReference> ref = TryParseReference(n->refers_to_);
    if (ref && ref->sheet && EqualsIgnoreCase(*ref->sheet, sheet.Name())) {
      // The address is kept after "#REF!" while the sheet is gone.
      n->refers_to_ = "=#REF!" + AbsoluteAddress(ref->area);
    }
  }
}

void Names::OnRowsDeleted(Worksheet& sheet, int first_row, int count) {
  Invalidate();
  // The deleted rows are first_row..last_row inclusive: first_row 5 and count 3 delete rows 5, 6
  // and 7.
  int last_row = first_row + count - 1;
  for (auto& n : names_) {
    std::optional<ParsedReference> ref = TryParseReference(n->refers_to_);
    if (!ref || !ref->sheet || !EqualsIgnoreCase(*ref->sheet, sheet.Name())) continue;
    Area a = ref->area;
    // An area spanning all rows keeps its text, however many rows go.
    if (a.first_row == 1 && a.last_row == kMaxRows) continue;  // whole columns stay
    // An area wholly below the deleted rows moves up by count: rows 10..20 become 7..17 when rows
    // 5..7 go.
    if (a.first_row > last_row) {
      a.first_row -= count;
      a.last_row -= count;
    } else if (a.last_row >= first_row) {
      // Rows of the area that are deleted: for area 3..8 and deleted rows 5..7, removed is
      // min(8,7) - max(3,5) + 1 = 3, so the area becomes 3..5.
      int removed = std::min(a.last_row, last_row) - std::max(a.first_row, first_row) + 1;
      // An area whose every row is deleted loses its address and keeps only the sheet.
      if (removed == a.Rows()) {
        n->refers_to_ = "=" + QuoteSheetName(*ref->sheet) + "!#REF!";
        continue;
      }
      a.first_row = a.first_row < first_row ? a.first_row : first_row;
      a.last_row -= removed;
    } else {
      // Areas wholly above the deleted rows keep their text.
      continue;
    }
    n->refers_to_ = ShiftedReference(*ref, a);
  }
}

const Names::Index& Names::GetIndex() const {
  // Built lazily on first use and kept until Invalidate drops it.
  if (index_ != nullptr) return *index_;
  auto index = std::make_unique<Index>();
  for (size_t i = 0; i < names_.size(); ++i) {
    std::optional<Name::Location> where = names_[i]->Locate();
    if (!where) continue;
    // Positions are 1-based indexes into names_, as Item(int) takes them, and each list fills in
    // ascending order.
    Placed placed{static_cast<int>(i) + 1, where->area};
    if (where->sheet == nullptr) {
      // Workbook-level names whose reference has no sheet follow whichever sheet is active, so
      // they are kept in a list of their own.
      index->following_active.push_back(placed);
    } else {
      index->by_sheet[where->sheet].push_back(placed);
    }
  }
  index_ = std::move(index);
  return *index_;
}

std::vector<int> Names::PositionsMeeting(const Range& target) const {
  const Index& index = GetIndex();
  const Area& t = target.GetArea();
  // Closed-interval overlap on both axes: the areas meet unless one lies wholly above, below, left
  // or right of the other.
  auto meets = [&t](const Area& a) {
    return a.first_row <= t.last_row && t.first_row <= a.last_row &&
           a.first_column <= t.last_column && t.first_column <= a.last_column;
  };
  std::vector<int> positions;
  if (auto it = index.by_sheet.find(&target.GetWorksheet()); it != index.by_sheet.end()) {
    for (const Placed& p : it->second) {
      if (meets(p.area)) positions.push_back(p.position);
    }
  }
  // Names following the active sheet count only when the target is on the active sheet.
  if (&target.GetWorksheet() == workbook_->ActiveSheet() && !index.following_active.empty()) {
    size_t fixed = positions.size();
    for (const Placed& p : index.following_active) {
      if (meets(p.area)) positions.push_back(p.position);
    }
    // Both runs are ascending, so inplace_merge yields one ascending list; it is skipped when
    // either run is empty.
    if (fixed != 0 && positions.size() != fixed) {
      std::inplace_merge(positions.begin(), positions.begin() + static_cast<long>(fixed),
                         positions.end());
    }
  }
  return positions;
}

Names::LoadedKey Names::KeyOf(const Worksheet* scope, std::string_view local) {
  // Workbook scope uses the empty sheet name; the sheet name is kept as it is while the local name
  // is upper-cased.
  return {scope == nullptr ? std::string() : scope->Name(), UpperCase(local)};
}

void Names::MarkLoaded() {
  // A new snapshot drops the cached AllAsLoaded answer.
  all_as_loaded_.reset();
  loaded_.clear();
  for (const auto& name : names_)
    loaded_[KeyOf(name->Scope(), name->LocalName())] = name->RefersTo();
}

bool Names::LoadedAs(const Name& name, const std::string* loaded_refers_to) const {
  // A name matches its snapshot only with the same text, and a name following the active sheet
  // never counts as loaded even then.
  if (loaded_refers_to == nullptr || *loaded_refers_to != name.RefersTo()) return false;
  std::optional<Name::Location> where = name.Locate();
  return !where || where->sheet != nullptr;  // one that follows the active sheet never is
}

bool Names::AsLoaded(const Worksheet* scope, std::string_view local) const {
  auto loaded = loaded_.find(KeyOf(scope, local));
  // Only the first name of this scope and local name, in any case, is judged.
  for (const auto& name : names_) {
    if (name->Scope() != scope || !EqualsIgnoreCase(name->LocalName(), local)) continue;
    return LoadedAs(*name, loaded == loaded_.end() ? nullptr : &loaded->second);
  }
  // With no such name now, it counts as loaded only when the snapshot had none either.
  return loaded == loaded_.end();
}

bool Names::AllAsLoaded() const {
  if (all_as_loaded_) return *all_as_loaded_;
  // Differing counts already mean a name was added or removed since the snapshot; otherwise each
  // name must match its own entry.
  bool as_loaded = names_.size() == loaded_.size();
  for (size_t i = 0; as_loaded && i < names_.size(); ++i) {
    const Name& name = *names_[i];
    auto loaded = loaded_.find(KeyOf(name.Scope(), name.LocalName()));
    as_loaded = LoadedAs(name, loaded == loaded_.end() ? nullptr : &loaded->second);
  }
  // The answer is kept in all_as_loaded_ and returned as is until the cache is reset, as
  // MarkLoaded does.
  all_as_loaded_ = as_loaded;
  return as_loaded;
}

}  // namespace platform::excel
