// Separated lists: the stored texts split at a one-character separator with no escaping
// ("," and "^" in the connection list, ";" in options and active-area lists).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumora::config {

// Number of non-overlapping, case-sensitive occurrences of `separator` in `text`, scanning
// from the first character. An empty separator occurs nowhere (0).
int CountOccurrences(std::string_view separator, std::string_view text);

// Field `index` of `text` split at `separator`. With n = CountOccurrences + 1 fields:
//   index 0      -> n written in decimal digits;
//   index < 0    -> counted from the end, field n + index + 1, resolved again by these rules
//                   (-1 is the last field; indexes below -n wrap round to 0 or further);
//   index > n    -> "";
//   otherwise    -> the index-th field (1-based), which may be empty.
// An empty text has one, empty, field. Fields are not trimmed.
std::string ListField(int index, std::string_view text, std::string_view separator);

// All fields of `text` split at `separator`, in order; always at least one (an empty text
// gives one empty field), so ListField(i) == SplitFields(...)[i - 1] for 1 <= i <= n.
std::vector<std::string> SplitFields(std::string_view text, std::string_view separator);

}  // namespace lumora::config
