// The catalogue of the host functions as data, read by the translator and the registration.
#include "platform/adodb/sql/host_functions.h"

#include <algorithm>
#include <stdexcept>

namespace platform::adodb {
namespace {

using enum ValueType;

// Sorted by name, for the binary search in FindHostFunction.
constexpr HostFunction kHostFunctions[] = {
    // name, fewest and most arguments, result type [, aggregate, deterministic]
    {"jet_arith", 3, 3, Double},  // + - * / checked as the query runs (+ of a Variant: Variant)
    {"jet_cbool", 1, 1, Boolean},
    {"jet_cdate", 1, 1, Date},
    {"jet_cdbl", 1, 1, Double},
    {"jet_cint", 1, 1, Integer},
    {"jet_clng", 1, 1, Integer},
    {"jet_date", 0, 0, Date, false, false},
    {"jet_dateadd", 3, 3, Date},
    {"jet_datediff", 3, 3, Integer},
    {"jet_datepart", 2, 2, Integer},
    {"jet_dateserial", 3, 3, Date},
    {"jet_datevalue", 1, 1, Date},
    {"jet_first", 1, 1, Variant, true},
    {"jet_fix", 1, 1, Double},  // a Date stays a Date
    {"jet_format", 3, 3, Text},
    {"jet_instr", 3, 3, Integer},
    {"jet_int", 1, 1, Double},  // a Date stays a Date
    {"jet_intdiv", 2, 2, Integer},
    {"jet_last", 1, 1, Variant, true},
    {"jet_left", 2, 2, Text},
    {"jet_like", 2, 2, Boolean},
    {"jet_lower", 1, 1, Text},
    {"jet_mid", 2, 3, Text},
    {"jet_mod", 2, 2, Integer},
    {"jet_now", 0, 0, Date, false, false},
    {"jet_pow", 2, 2, Double},
    {"jet_replace", 3, 3, Text},
    {"jet_right", 2, 2, Text},
    {"jet_round", 1, 2, Double},
    {"jet_sgn", 1, 1, Integer},
    {"jet_space", 1, 1, Text},
    {"jet_sqr", 1, 1, Double},
    {"jet_stdev", 1, 1, Double, true},
    {"jet_strcomp", 2, 2, Integer},
    {"jet_text", 2, 2, Text},
    {"jet_time", 0, 0, Date, false, false},
    {"jet_upper", 1, 1, Text},
    {"jet_val", 1, 1, Double},
    {"jet_var", 1, 1, Double, true},
};

// This is evaluated at compile time by the static_assert below. Requiring each name to be strictly
// less than the next rejects a repeated name as well as one out of order.
constexpr bool SortedByName() {
  for (size_t i = 1; i < std::size(kHostFunctions); ++i) {
    if (!(kHostFunctions[i - 1].name < kHostFunctions[i].name)) return false;
  }
  return true;
}
static_assert(SortedByName(), "the host functions must stay sorted by name, without repeats");

}  // namespace

// The span covers the whole table in its sorted order.
std::span<const HostFunction> HostFunctions() { return kHostFunctions; }

const HostFunction& FindHostFunction(std::string_view name) {
  const HostFunction* end = std::end(kHostFunctions);
  // Binary search by name. The comparator takes an entry and the looked-for name, so no
  // HostFunction is built for the key. lower_bound yields the first entry whose name is not less
  // than `name`, which may be another name or the end.
  const HostFunction* found = std::lower_bound(
      std::begin(kHostFunctions), end, name,
      [](const HostFunction& entry, std::string_view key) { return entry.name < key; });
  // lower_bound gives only an insertion point, so an exact match is checked before the entry is
  // returned.
  if (found == end || found->name != name) {
    throw std::logic_error("No host function " + std::string(name) + " in the catalogue");
  }
  return *found;
}

std::string HostCall(std::string_view name, std::initializer_list<std::string_view> args) {
  const HostFunction& function = FindHostFunction(name);
  const int count = static_cast<int>(args.size());
  // The arity is checked here too, so a call with a wrong count fails while the SQL is being built
  // rather than when SQLite runs it. jet_mid, for example, accepts 2 or 3.
  if (count < function.min_args || count > function.max_args) {
    throw std::logic_error("The host function " + std::string(name) + " called with " +
                           std::to_string(count) + " arguments");
  }
  // The arguments are pasted in as given, separated by ", ": HostCall("jet_left", {"x", "3"})
  // gives jet_left(x, 3).
  std::string sql(name);
  sql += '(';
  bool first = true;
  for (std::string_view arg : args) {
    if (!first) sql += ", ";
    sql += arg;
    first = false;
  }
  return sql + ')';
}

}  // namespace platform::adodb
