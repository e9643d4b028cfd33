// Splitting and joining of definition lists.
#include "lumora/query/definition_list.h"

#include "lumora/config/separated_list.h"

namespace lumora::query {
namespace {
// A one-character view of the separator, because config::SplitFields and config::ListField take
// their separator as text.
constexpr std::string_view kEntrySeparatorText(&kEntrySeparator, 1);
constexpr std::string_view kFieldSeparatorText(&kFieldSeparator, 1);
}  // namespace

std::vector<std::string> SplitEntries(std::string_view list) {
  // The empty text gives no entries, where SplitFields would give one empty field, so
  // JoinEntries({}) gives "" and "" splits back to {}.
  if (list.empty()) return {};
  return config::SplitFields(list, kEntrySeparatorText);
}

std::string JoinEntries(const std::vector<std::string>& entries) {
  std::string list;
  for (size_t i = 0; i < entries.size(); ++i) {
    // The separator goes before every entry but the first, so {"a","b"} gives "a;b" with no
    // trailing ";".
    if (i > 0) list += kEntrySeparator;
    list += entries[i];
  }
  return list;
}

std::vector<std::string> SplitEntryFields(std::string_view entry) {
  // There is no empty check here, so an empty entry gives one empty field.
  return config::SplitFields(entry, kFieldSeparatorText);
}

std::string JoinEntryFields(const std::vector<std::string>& fields) {
  std::string entry;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) entry += kFieldSeparator;
    entry += fields[i];
  }
  return entry;
}

std::string EntryField(std::string_view entry, int field) {
  // Field numbers below 1 give "" without reaching ListField; for example, field 2 of "t,a" is "a"
  // and field 3 is "".
  if (field < 1) return "";
  return config::ListField(field, entry, kFieldSeparatorText);
}

}  // namespace lumora::query
