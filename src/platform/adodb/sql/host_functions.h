// The catalogue of the host functions: the functions translated SQL calls on SQLite beyond
// SQLite's own (jet_left, jet_datediff, jet_first...), with their arities and result types.
// The translator emits calls only through it, and the registration on a SQLite connection
// (sql/functions) installs exactly these names, each with one implementation.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/adodb/sql/value_type.h"

namespace platform::adodb {

// The collation that makes text comparison, grouping and sorting ignore case.
inline constexpr std::string_view kTextCollation = "TEXT_CI";

struct HostFunction {
  std::string_view name;
  int min_args;
  int max_args;
  // The type of the result. Variant where the arguments decide it (FIRST and LAST keep their
  // argument's type; the translator says so at the call).
  ValueType result;
  bool aggregate = false;     // one value per group (step and final), not per record
  bool deterministic = true;  // false for the clock (Now, Date, Time)
};

// Every host function, sorted by name.
std::span<const HostFunction> HostFunctions();

// The entry called `name`. Throws std::logic_error when there is none: the translator names
// host functions only from this catalogue, so a miss is a programming error.
const HostFunction& FindHostFunction(std::string_view name);

// The SQLite text of a call of the host function `name` on arguments already in SQLite
// text. Throws std::logic_error for a name the catalogue lacks or a count of arguments
// outside its arity.
std::string HostCall(std::string_view name, std::initializer_list<std::string_view> args);

}  // namespace platform::adodb
