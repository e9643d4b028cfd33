// The name quoting rule for source names, aliases and field names inside query definitions.
#pragma once

#include <string>
#include <string_view>

namespace lumora::query {

// The name enclosed in "[" and "]" when it contains a blank or "$" and does not already
// begin with "["; any other name unchanged. Applying it twice changes nothing more.
std::string QuoteName(std::string_view name);

// A name that begins with "[" without its first and last character; any other name
// unchanged. A lone "[" gives the empty text.
std::string UnquoteName(std::string_view name);

}  // namespace lumora::query
