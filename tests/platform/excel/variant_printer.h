// Readable values in test failures: Text("Город"), Number(15), Date(25.12.2013)...
#pragma once

#include <ostream>

#include "platform/excel/conversions.h"
#include "platform/excel/variant.h"

namespace platform::excel {

inline void PrintTo(const Variant& v, std::ostream* os) {
  static const char* kKinds[] = {"Empty", "Null", "Text", "Number", "Boolean", "Date", "Error"};
  *os << kKinds[static_cast<int>(v.Kind())];
  if (!v.IsEmpty() && !v.IsNull()) *os << "(" << ToText(v) << ")";
}

}  // namespace platform::excel
