// The name quoting rule; names are UTF-8, and "[", "]", "$" and the blank are single bytes.
#include "lumora/query/name_quoting.h"

namespace lumora::query {

std::string QuoteName(std::string_view name) {
  const bool needs_brackets = name.find_first_of(" $") != std::string_view::npos;
  if (!needs_brackets || name.starts_with('[')) return std::string(name);
  std::string quoted;
  quoted.reserve(name.size() + 2);
  quoted += '[';
  quoted += name;
  quoted += ']';
  return quoted;
}

std::string UnquoteName(std::string_view name) {
  if (!name.starts_with('[')) return std::string(name);
  // Takes off the last character whatever it is, as the stored form always ends in "]".
  if (name.size() < 2) return "";
  return std::string(name.substr(1, name.size() - 2));
}

}  // namespace lumora::query
