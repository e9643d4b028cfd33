// Range.Validation: list validations on a sheet's cells.
#include <algorithm>

#include "platform/excel/host_error.h"
#include "platform/excel/range.h"
#include "platform/excel/workbook.h"
#include "platform/excel/worksheet.h"

namespace platform::excel {
namespace {

// Add accepts only this type.
constexpr int kValidateList = 3;
constexpr size_t kMaxListFormula = 255;

// The parts of `a` outside `cut`: up to four rectangles.
std::vector<Area> Subtract(const Area& a, const Area& cut) {
  // The top and bottom bands span the full width of `a`; the side strips cover only the common
  // rows, so no pieces overlap. For a = rows 1-5 × columns 1-5 and cut = rows 2-3 × columns 2-3,
  // the pieces are {1,1,1,5}, {4,1,5,5}, {2,1,3,1} and {2,4,3,5}.
  auto common = IntersectAreas(a, cut);
  if (!common) return {a};
  std::vector<Area> out;
  if (a.first_row < common->first_row) {
    out.push_back({a.first_row, a.first_column, common->first_row - 1, a.last_column});
  }
  if (common->last_row < a.last_row) {
    out.push_back({common->last_row + 1, a.first_column, a.last_row, a.last_column});
  }
  if (a.first_column < common->first_column) {
    out.push_back({common->first_row, a.first_column, common->last_row, common->first_column - 1});
  }
  if (common->last_column < a.last_column) {
    out.push_back({common->first_row, common->last_column + 1, common->last_row, a.last_column});
  }
  return out;
}

[[noreturn]] void Refuse(const std::string& why) {
  throw HostError(HostErrorCode::ApplicationDefined, "The validation cannot be added: " + why);
}

}  // namespace

Validation::Validation(const Range& range)
    : sheet_(&range.GetWorksheet()), area_(range.GetArea()) {}

// Every validation keeps the parts outside `area_` with its formula, so one validation can split
// into up to four.
void Validation::Delete() {
  std::vector<ListValidation> kept;
  for (const ListValidation& v : sheet_->Validations()) {
    for (const Area& piece : Subtract(v.area, area_)) kept.push_back({piece, v.formula1});
  }
  sheet_->MutableValidations() = std::move(kept);
}

// Type, emptiness, source and overlap are all checked before anything is stored, so a refusal
// leaves the sheet unchanged.
void Validation::Add(int type, std::string_view formula1) {
  if (type != kValidateList) {
    Refuse("only list validations (type 3) are supported, not type " + std::to_string(type));
  }
  if (formula1.empty()) Refuse("the list formula is empty");
  if (formula1.front() == '=') {
    std::string_view target = formula1.substr(1);
    std::optional<Area> source;
    // A defined name is looked up first, so a name that would also parse as a reference is taken
    // as the name.
    const Name* name = sheet_->Parent().GetNames().Find(target);
    bool known = name != nullptr;
    if (known) {
      // When the name's reference is no range, `source` stays empty but `known` stays true, so the
      // shape check below is skipped.
      try {
        source = name->RefersToRange().GetArea();
      } catch (const HostError&) {
        // A name for a constant list is a valid source.
      }
    } else {
      try {
        // A reference that parses to nothing and one that throws both count as unknown.
        std::optional<ParsedReference> ref = ParseReference(target);
        known = ref.has_value();
        if (ref) source = ref->area;
      } catch (const HostError&) {
        known = false;
      }
    }
    if (!known) {
      Refuse("'" + std::string(formula1) + "' names neither a defined name nor a range");
    }
    // Only a source with more than one row and more than one column is refused: A1:A10 passes,
    // A1:B2 does not.
    if (source && source->Rows() > 1 && source->Columns() > 1) {
      Refuse("the list source " + std::string(formula1) + " must be a single row or column");
    }
  } else if (formula1.size() > kMaxListFormula) {
    Refuse("a list of entries may hold at most 255 characters");
  }
  // Any overlap refuses, even a single shared cell.
  for (const ListValidation& v : sheet_->Validations()) {
    if (IntersectAreas(v.area, area_)) {
      Refuse(AbsoluteAddress(area_) + " already has a validation; delete it first");
    }
  }
  sheet_->MutableValidations().push_back({area_, std::string(formula1)});
}

// Only the top-left cell of the area is looked up; the first validation containing it wins, and ""
// means none does.
std::string Validation::Formula1() const {
  for (const ListValidation& v : sheet_->Validations()) {
    if (v.area.Contains(area_.first_row, area_.first_column)) return v.formula1;
  }
  return "";
}

}  // namespace platform::excel
