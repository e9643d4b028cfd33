// JoinEntry: one join between two sources of a visual query, an entry of the Join list.
#pragma once

#include <string>
#include <string_view>

namespace lumora::query {

// Stored as eight fields: all-rows marker and alias of the first source, all-rows marker and
// alias of the second source, field of the first, operator, field of the second, and an
// always empty eighth field, so every stored entry ends with ",".
struct JoinEntry {
  std::string first_all_rows;  // "все" when the join takes every row of the first source
  std::string first_alias;
  std::string second_all_rows;  // "все" when the join takes every row of the second source
  std::string second_alias;
  std::string first_field;   // field name without alias
  std::string op;            // one of the join operators, passed to SQL unchanged
  std::string second_field;  // field name without alias

  // Reads the first seven fields of an entry; missing fields read as "".
  static JoinEntry Parse(std::string_view entry);
  // The eight-field stored form, ending with ",".
  std::string Format() const;
  // A join that takes all rows of either side (any non-empty marker) is an outer join.
  bool IsOuter() const { return !first_all_rows.empty() || !second_all_rows.empty(); }
};

}  // namespace lumora::query
