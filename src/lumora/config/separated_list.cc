// Splitting of the stored separated lists.
#include "lumora/config/separated_list.h"

namespace lumora::config {

int CountOccurrences(std::string_view separator, std::string_view text) {
  if (separator.empty()) return 0;
  int count = 0;
  for (size_t at = text.find(separator); at != std::string_view::npos;
       at = text.find(separator, at + separator.size())) {
    ++count;
  }
  return count;
}

std::vector<std::string> SplitFields(std::string_view text, std::string_view separator) {
  std::vector<std::string> fields;
  if (separator.empty()) {
    fields.emplace_back(text);
    return fields;
  }
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string_view::npos;
       at = text.find(separator, start)) {
    fields.emplace_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  fields.emplace_back(text.substr(start));
  return fields;
}

std::string ListField(int index, std::string_view text, std::string_view separator) {
  const int field_count = CountOccurrences(separator, text) + 1;
  // A negative index counts from the end; one that reaches below the first field lands on
  // 0 (the count) or on another negative index, which is resolved the same way.
  while (index < 0) index += field_count + 1;
  if (index == 0) return std::to_string(field_count);
  if (index > field_count) return "";
  return SplitFields(text, separator)[static_cast<size_t>(index - 1)];
}

}  // namespace lumora::config
