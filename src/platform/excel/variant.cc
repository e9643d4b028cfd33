// Error texts of the host's cell error values.
#include "platform/excel/variant.h"

#include <array>
#include <utility>

namespace platform::excel {
namespace {

constexpr std::array<std::pair<CellError, std::string_view>, 10> kErrorTexts = {{
    {CellError::Null, "#NULL!"},
    {CellError::Div0, "#DIV/0!"},
    {CellError::Value, "#VALUE!"},
    {CellError::Ref, "#REF!"},
    {CellError::Name, "#NAME?"},
    {CellError::Num, "#NUM!"},
    {CellError::NA, "#N/A"},
    {CellError::GettingData, "#GETTING_DATA"},
    {CellError::Spill, "#SPILL!"},
    {CellError::Calc, "#CALC!"},
}};

}  // namespace

// A linear search over the ten entries; a code missing from the table falls back to "#VALUE!".
std::string_view ErrorText(CellError e) {
  for (const auto& [code, text] : kErrorTexts) {
    if (code == e) return text;
  }
  return "#VALUE!";
}

// The match is exact and case-sensitive; `*out` is written only on success.
bool ParseErrorText(std::string_view text, CellError* out) {
  for (const auto& [code, t] : kErrorTexts) {
    if (t == text) {
      *out = code;
      return true;
    }
  }
  return false;
}

}  // namespace platform::excel
