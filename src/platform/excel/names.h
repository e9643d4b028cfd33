// Name and Names: the workbook's defined names, workbook- or sheet-scoped, each referring to
// a range, a constant or a formula through its reference text.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/excel/reference.h"

namespace platform::excel {

class Range;
class Workbook;
class Worksheet;

class Name {
 public:
  Name(Workbook& workbook, Worksheet* scope, std::string local_name, std::string refers_to,
       bool visible);

  // The name as the host reports it: "Итого", or "Лист1!Итого" for a sheet-scoped name.
  std::string GetName() const;
  const std::string& LocalName() const { return local_name_; }
  // The sheet a sheet-scoped name belongs to; nullptr for a workbook-wide name.
  Worksheet* Scope() const { return scope_; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  // The reference text, starting with "=": "=Лист1!$A$1:$B$5", "='Лист 1'!$A$1", "=0.5".
  const std::string& RefersTo() const { return refers_to_; }
  // Validates the text as Names::Add does.
  void SetRefersTo(std::string refers_to);
  // The range the name refers to. Throws HostError when it refers to no range (a constant,
  // a formula, a deleted sheet).
  Range RefersToRange() const;
  // Removes the name from its workbook; the object is destroyed.
  void Delete();

 private:
  friend class Names;
  // Where RefersToRange points: the sheet (nullptr for a reference without sheet on a
  // workbook-wide name, which follows the active sheet) and the area. Nothing when the
  // reference is no range or names a sheet that does not exist.
  struct Location {
    Worksheet* sheet;
    Area area;
  };
  std::optional<Location> Locate() const;
  Workbook* workbook_;
  Worksheet* scope_;
  std::string local_name_;
  std::string refers_to_;
  bool visible_;
};

// The workbook's names, kept in the host's order: sorted by their text without regard to case.
class Names {
 public:
  explicit Names(Workbook& workbook) : workbook_(&workbook) {}

  int Count() const { return static_cast<int>(names_.size()); }
  // 1-based. Throws HostError(SubscriptOutOfRange) outside 1..Count.
  Name& Item(int index) const;
  // By text, without regard to case: "Лист1!Итого" finds a sheet-scoped name; a plain text
  // finds a workbook-wide name first, then one scoped to the active sheet. nullptr if none.
  Name* Find(std::string_view text) const;
  // Like Find, but throws HostError when missing.
  Name& Item(std::string_view text) const;
  // Adds a name, or changes the reference of an existing one of the same scope. `name` may be
  // "Sheet!Local" for a sheet-scoped name. Throws HostError for a name the host refuses (empty,
  // blanks, a leading digit, a cell-like name such as A1 or R1C1, characters other than
  // letters, digits, "_", "." and "\") and for a reference text that does not start with "="
  // or names an unquoted sheet that needs quotes ("=Лист 1!$A$1").
  Name& Add(std::string_view name, std::string_view refers_to, bool visible = true);
  // Removes a name; `name` must belong to this collection.
  void Remove(const Name& name);

  // The 1-based positions, in collection order, of the names whose range (as RefersToRange
  // gives it at the time of the call) lies on `target`'s sheet and meets `target`. Names that
  // refer to no range are passed over. Served from an index of the names' areas by sheet, so
  // a call scans compact areas of one sheet instead of parsing every reference; the index is
  // rebuilt at the first call after any change of the names or the workbook's sheets.
  std::vector<int> PositionsMeeting(const Range& target) const;
  // Drops the index and the remembered AllAsLoaded; every change of the names calls it, and
  // the sheet collection when sheets are added.
  void Invalidate() {
    index_.reset();
    all_as_loaded_.reset();
  }

  // Records the names as the file layer loaded or saved them (Workbook::MarkLoaded and
  // Workbook::MarkSaved call it).
  void MarkLoaded();
  // True when the names of one key (scope and local name, without regard to case) are what
  // was loaded: none then and none now, or one with the same reference text both times. A
  // name whose reference has no sheet follows the active sheet, and so never counts as
  // loaded. Meaningful only while the sheets keep their loaded names (Workbook::SheetsAsLoaded).
  bool AsLoaded(const Worksheet* scope, std::string_view local) const;
  // True when every name is as loaded and none was added or removed since. Remembered until
  // the next change (the editor's table listings ask at every table shown).
  bool AllAsLoaded() const;

  // Keeps references right when a sheet is renamed or deleted, or rows are deleted.
  void OnSheetRenamed(std::string_view old_name, std::string_view new_name);
  void OnSheetDeleted(Worksheet& sheet);
  void OnRowsDeleted(Worksheet& sheet, int first_row, int count);

 private:
  void Sort();
  struct Placed {
    int position;  // 1-based
    Area area;
  };
  struct Index {
    std::unordered_map<const Worksheet*, std::vector<Placed>> by_sheet;
    std::vector<Placed> following_active;  // workbook-wide names without a sheet
  };
  const Index& GetIndex() const;

  Workbook* workbook_;
  std::vector<std::unique_ptr<Name>> names_;
  mutable std::unique_ptr<Index> index_;
  // The names as loaded: (scope sheet name or "", upper-cased local name) -> reference text.
  using LoadedKey = std::pair<std::string, std::string>;
  static LoadedKey KeyOf(const Worksheet* scope, std::string_view local);
  bool LoadedAs(const Name& name, const std::string* loaded_refers_to) const;
  std::map<LoadedKey, std::string> loaded_;
  mutable std::optional<bool> all_as_loaded_;
};

// True when the text is a name the host accepts (see Names::Add).
bool IsValidName(std::string_view name);

}  // namespace platform::excel
