// SourceEntry: one data source of a visual query, the entry "source,alias" of Sources.
#pragma once

#include <string>
#include <string_view>

namespace lumora::query {

struct SourceEntry {
  // A table name as the query's connection lists it, after the name quoting rule.
  std::string source;
  // The name columns, criteria and joins use for the source; a new source gets its own name.
  std::string alias;

  // The first two fields of an entry; further fields are ignored, missing ones read as "".
  static SourceEntry Parse(std::string_view entry);
  // "source,alias".
  std::string Format() const;
};

// The source of the first entry of `sources` (a Sources list) whose alias equals `alias`
// exactly, or "" when no entry bears that alias.
std::string SourceOfAlias(std::string_view sources, std::string_view alias);

}  // namespace lumora::query
