// The 30-field option writer, the flag texts and the option reader.
#include "lumora/query/query_options.h"

#include <algorithm>
#include <vector>

#include "lumora/config/query_settings.h"
#include "lumora/config/separated_list.h"

namespace lumora::query {

// OptionFlagIsOn accepts only this exact "True", so any other text, "" included, reads as off.
std::string_view OptionFlagText(bool flag) { return flag ? "True" : "False"; }

bool OptionFlagIsOn(std::string_view text) { return text == "True"; }

std::string WithOption(std::string_view options, int field, std::string_view value) {
  if (field < 1) return std::string(options);
  std::vector<std::string> fields =
      config::SplitFields(options, std::string_view(&kOptionSeparator, 1));
  // The list has at least 30 fields, or more when `field` is above 30, and resize never shrinks
  // it. For example, "True;5" with field 3 splits into 2 fields, is padded to 30, gets index 2
  // replaced, and is joined back with 29 separators.
  const size_t wanted = static_cast<size_t>(std::max(kQueryOptionFieldCount, field));
  if (fields.size() < wanted) fields.resize(wanted);
  // `field - 1` turns the 1-based position into an index, and the earlier check keeps it
  // non-negative.
  fields[static_cast<size_t>(field - 1)] = std::string(value);
  std::string result;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) result += kOptionSeparator;
    result += fields[i];
  }
  return result;
}

std::string WithOption(std::string_view options, QueryOptionField field, std::string_view value) {
  return WithOption(options, static_cast<int>(field), value);
}

std::string QueryOption(platform::excel::Application& app, QueryOptionField field, int query,
                        int table) {
  // The enum value is passed as its position number to the configuration reader, which does the
  // actual cell access.
  return config::QueryOption(app, static_cast<int>(field), query, table);
}

bool QueryOptionIsOn(platform::excel::Application& app, QueryOptionField field, int query,
                     int table) {
  // A missing field or any text other than "True" counts as off.
  return OptionFlagIsOn(QueryOption(app, field, query, table));
}

}  // namespace lumora::query
