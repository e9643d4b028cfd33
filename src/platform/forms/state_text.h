// Quoting of values in control listings, so empty texts, blanks and line breaks stay visible.
#pragma once

#include <string>
#include <string_view>

namespace platform::forms {

// The text in double quotes, with \, " and line breaks escaped (\\, \", \n, \r, \t).
std::string Quoted(std::string_view text);

}  // namespace platform::forms
