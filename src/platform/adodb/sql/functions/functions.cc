// Registration of the host functions: each entry of the catalogue installed on a SQLite
// connection with its one implementation, which runs guarded so that no C++ exception
// unwinds through SQLite.
#include "platform/adodb/sql/functions/functions.h"

#include <algorithm>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/sql/functions/function_parts.h"
#include "platform/adodb/sql/host_functions.h"

namespace platform::adodb {
namespace {

// The functions a registration calls, kept as SQLite's user data of the function.
struct Callbacks {
  void (*step)(sqlite3_context*, int, sqlite3_value**) = nullptr;
  void (*final)(sqlite3_context*) = nullptr;
};

// A C++ exception must not unwind through SQLite's C frames: what escapes a host function
// ends its statement with an error instead, said in the user's terms.
template <typename Call>
void Guarded(sqlite3_context* ctx, Call call) {
  try {
    call();
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  } catch (const std::length_error&) {
    sqlite3_result_error_toobig(ctx);
  } catch (const std::exception& e) {
    ResultError(ctx, e.what());
  }
}

void GuardedStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* callbacks = static_cast<Callbacks*>(sqlite3_user_data(ctx));
  Guarded(ctx, [&] { callbacks->step(ctx, argc, argv); });
}

void GuardedFinal(sqlite3_context* ctx) {
  auto* callbacks = static_cast<Callbacks*>(sqlite3_user_data(ctx));
  Guarded(ctx, [&] { callbacks->final(ctx); });
}

void DeleteCallbacks(void* callbacks) { delete static_cast<Callbacks*>(callbacks); }

void Register(sqlite3* db, const std::string& name, int args, int flags, Callbacks callbacks) {
  // SQLite calls DeleteCallbacks itself, also when the registration fails.
  auto* owned = new Callbacks(callbacks);
  const bool aggregate = callbacks.final != nullptr;
  if (sqlite3_create_function_v2(
          db, name.c_str(), args, flags, owned, aggregate ? nullptr : GuardedStep,
          aggregate ? GuardedStep : nullptr, aggregate ? GuardedFinal : nullptr,
          DeleteCallbacks) != SQLITE_OK) {
    throw AdoError("Cannot register the SQL function " + name + ".");
  }
}

// The implementations of every category, checked against the catalogue once: a mismatch is
// a programming error, reported by every registration rather than by a query that calls
// the missing function.
struct CheckedImplementations {
  std::vector<Implementation> all;
  std::map<std::string_view, const Implementation*> by_name;
  std::string faults;
};

const CheckedImplementations& Checked() {
  static const CheckedImplementations checked = [] {
    CheckedImplementations c;
    for (auto category : {NumberFunctions(), TextFunctions(), DateFunctions(), FormatFunctions(),
                          AggregateFunctions()}) {
      c.all.insert(c.all.end(), category.begin(), category.end());
    }
    for (const Implementation& implementation : c.all) {
      c.by_name.emplace(implementation.name, &implementation);
    }
    for (const std::string& fault : CheckImplementations(HostFunctions(), c.all)) {
      c.faults += (c.faults.empty() ? "" : " ") + fault;
    }
    return c;
  }();
  return checked;
}

}  // namespace

std::vector<std::string> CheckImplementations(std::span<const HostFunction> catalogue,
                                              std::span<const Implementation> implementations) {
  std::vector<std::string> faults;
  std::map<std::string_view, std::vector<const Implementation*>> by_name;
  for (const Implementation& implementation : implementations) {
    by_name[implementation.name].push_back(&implementation);
  }
  for (const HostFunction& function : catalogue) {
    const std::string name(function.name);
    auto found = by_name.find(function.name);
    if (found == by_name.end()) {
      faults.push_back(name + " has no implementation.");
      continue;
    }
    if (found->second.size() > 1) {
      faults.push_back(name + " has " + std::to_string(found->second.size()) + " implementations.");
    }
    const bool aggregate = found->second.front()->final != nullptr;
    if (aggregate != function.aggregate) {
      faults.push_back(name + (function.aggregate
                                   ? " is an aggregate implemented as a scalar function."
                                   : " is a scalar function implemented as an aggregate."));
    }
  }
  for (const auto& [name, implemented] : by_name) {
    const bool listed = std::any_of(catalogue.begin(), catalogue.end(),
                                    [&](const HostFunction& f) { return f.name == name; });
    if (!listed) faults.push_back(std::string(name) + " is implemented but not in the catalogue.");
  }
  return faults;
}

std::span<const Implementation> AllImplementations() { return Checked().all; }

void RegisterHostFunctions(sqlite3* db) {
  const CheckedImplementations& checked = Checked();
  if (!checked.faults.empty()) {
    throw AdoError("The SQL functions do not match their catalogue: " + checked.faults);
  }
  RegisterTextCollation(db);
  for (const HostFunction& function : HostFunctions()) {
    const Implementation& implementation = *checked.by_name.at(function.name);
    const std::string name(function.name);
    const int flags =
        SQLITE_UTF8 | (function.deterministic && !function.aggregate ? SQLITE_DETERMINISTIC : 0);
    for (int args = function.min_args; args <= function.max_args; ++args) {
      Register(db, name, args, flags, Callbacks{implementation.step, implementation.final});
    }
  }
}

}  // namespace platform::adodb
