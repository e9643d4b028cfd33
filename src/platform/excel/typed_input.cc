// How the host reads a text assigned to a cell or typed by the user.
#include "platform/excel/conversions.h"
#include "platform/excel/range.h"
#include "platform/excel/unicode.h"

namespace platform::excel {

TypedInput ReadTypedInput(std::string_view text) {
  TypedInput input;
  if (text.empty()) return input;
  if (text.front() == '=' && text.size() > 1) {
    input.formula = std::string(text.substr(1));
    return input;
  }
  if (text.front() == '\'') {
    input.value = Variant(text.substr(1));
    input.quote_prefix = true;
    return input;
  }
  double number;
  if (ParseNumber(text, &number)) {
    input.value = Variant(number);
    return input;
  }
  DateSerial date;
  if (ParseDate(text, &date)) {
    input.value = Variant(date);
    return input;
  }
  // Only short texts can read as TRUE or FALSE; skip the Unicode comparison for the rest.
  if (text.size() <= 16 && EqualsIgnoreCase(text, "TRUE")) {
    input.value = Variant(true);
  } else if (text.size() <= 16 && EqualsIgnoreCase(text, "FALSE")) {
    input.value = Variant(false);
  } else {
    input.value = Variant(text);
  }
  return input;
}

}  // namespace platform::excel
