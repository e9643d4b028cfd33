// ValueType: the type the dialect gives a value, shared by the translator, the functions it
// calls on SQLite and the provider that reads the results back.
#pragma once

namespace platform::adodb {

// The numbers are stable: translated SQL hands a type to the host functions as its number
// (jet_text(x, 5) writes a date), and the functions read it back with ValueTypeFromCode.
enum class ValueType {
  Null = 0,
  Text = 1,
  Double = 2,
  Integer = 3,
  Boolean = 4,
  Date = 5,
  Variant = 6
};

// The type a translated call passes as `code`; Variant for any number that is no type.
constexpr ValueType ValueTypeFromCode(long long code) {
  return code >= 0 && code <= static_cast<long long>(ValueType::Variant)
             ? static_cast<ValueType>(code)
             : ValueType::Variant;
}

}  // namespace platform::adodb
