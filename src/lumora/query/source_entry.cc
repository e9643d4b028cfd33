// Reading and writing source entries.
#include "lumora/query/source_entry.h"

#include "lumora/query/definition_list.h"

namespace lumora::query {

SourceEntry SourceEntry::Parse(std::string_view entry) {
  return SourceEntry{EntryField(entry, 1), EntryField(entry, 2)};
}

// The two fields are joined with ",", so source "[Лист1$]" with alias "t1" gives "[Лист1$],t1".
std::string SourceEntry::Format() const { return source + kFieldSeparator + alias; }

std::string SourceOfAlias(std::string_view sources, std::string_view alias) {
  for (const std::string& entry : SplitEntries(sources)) {
    SourceEntry parsed = SourceEntry::Parse(entry);
    // The comparison is exact and case-sensitive, and the first match returns, so a later entry
    // with the same alias is never reached.
    if (parsed.alias == alias) return parsed.source;
  }
  // This is also the result for an empty list, since SplitEntries gives it no entries.
  return "";
}

}  // namespace lumora::query
