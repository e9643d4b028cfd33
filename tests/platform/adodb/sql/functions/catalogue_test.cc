// The host functions against their catalogue: every entry has exactly one implementation of
// its kind and is installed on a connection with each arity it allows, and the check finds
// each kind of mismatch.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <string>
#include <utility>

#include "platform/adodb/sql/functions/function_parts.h"
#include "platform/adodb/sql/functions/functions.h"
#include "platform/adodb/sql/host_functions.h"

namespace platform::adodb::testing {
namespace {

// Step and Final do nothing when called; the expected messages below treat an implementation with
// Final as an aggregate and one with Step alone as a scalar function.
void Step(sqlite3_context*, int, sqlite3_value**) {}
void Final(sqlite3_context*) {}

TEST(CatalogueTest, EveryEntryHasOneImplementation) {
  EXPECT_EQ(CheckImplementations(HostFunctions(), AllImplementations()),
            std::vector<std::string>{});
}

TEST(CatalogueTest, MismatchesAreNamed) {
  // Each entry provokes one kind of mismatch: f_twice gets two implementations, f_aggregate only a
  // step, f_scalar a final too, f_missing none, and f_unlisted is implemented but absent here.
  const HostFunction catalogue[] = {
      {"f_twice", 1, 1, ValueType::Text},
      {"f_aggregate", 1, 1, ValueType::Double, /*aggregate=*/true},
      {"f_scalar", 1, 1, ValueType::Double},
      {"f_missing", 0, 0, ValueType::Date},
  };
  const Implementation implementations[] = {
      {"f_twice", Step},         {"f_twice", Step},    {"f_aggregate", Step},
      {"f_scalar", Step, Final}, {"f_unlisted", Step},
  };
  // The messages follow the catalogue's order, and the implementation missing from the catalogue
  // comes last.
  EXPECT_EQ(CheckImplementations(catalogue, implementations),
            (std::vector<std::string>{
                "f_twice has 2 implementations.",
                "f_aggregate is an aggregate implemented as a scalar function.",
                "f_scalar is a scalar function implemented as an aggregate.",
                "f_missing has no implementation.",
                "f_unlisted is implemented but not in the catalogue.",
            }));
}

TEST(CatalogueTest, RegistrationInstallsEachArity) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  RegisterHostFunctions(db);
  std::set<std::pair<std::string, int>> installed;
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT name, narg FROM pragma_function_list", -1, &statement,
                               nullptr),
            SQLITE_OK);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    installed.emplace(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                      sqlite3_column_int(statement, 1));
  }
  // The statement is finalized before closing because sqlite3_close refuses with SQLITE_BUSY while
  // a prepared statement is still open.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  for (const HostFunction& function : HostFunctions()) {
    // Bounds are inclusive: an entry with min_args 1 and max_args 3 needs (name, 1), (name, 2) and
    // (name, 3).
    for (int args = function.min_args; args <= function.max_args; ++args) {
      EXPECT_TRUE(installed.count({std::string(function.name), args}))
          << function.name << " with " << args << " arguments";
    }
  }
}

TEST(CatalogueTest, TranslatorCallsOnlyCatalogueEntries) {
  EXPECT_EQ(HostCall("jet_mid", {"'abc'", "2"}), "jet_mid('abc', 2)");
  // One argument lies outside jet_mid's allowed arity, and jet_nothing is not in the catalogue;
  // both throw instead of producing SQL.
  EXPECT_THROW(HostCall("jet_mid", {"'abc'"}), std::logic_error);
  EXPECT_THROW(HostCall("jet_nothing", {}), std::logic_error);
}

}  // namespace
}  // namespace platform::adodb::testing
