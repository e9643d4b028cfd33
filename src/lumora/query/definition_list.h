// The list grammar of query definitions: entries joined by ";", the fields of an entry joined
// by ",", no escaping. Used for Sources, Criteria, Columns, Join, SortFields, GroupFields and
// GroupFieldsFunc.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumora::query {

inline constexpr char kEntrySeparator = ';';
inline constexpr char kFieldSeparator = ',';

// The entries of a list; an empty list (the empty text) has none. Entries are not trimmed.
std::vector<std::string> SplitEntries(std::string_view list);
// Joins entries with ";" and no trailing separator; no entries give the empty text.
std::string JoinEntries(const std::vector<std::string>& entries);

// The fields of one entry split at ","; always at least one field.
std::vector<std::string> SplitEntryFields(std::string_view entry);
// Joins fields with ",".
std::string JoinEntryFields(const std::vector<std::string>& fields);
// Field `field` (1-based) of an entry, or "" when the entry has fewer fields: readers never
// fail on short or malformed entries.
std::string EntryField(std::string_view entry, int field);

}  // namespace lumora::query
