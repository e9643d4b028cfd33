// The drivers and data sources the driver manager offers to a person composing a string.
#include "platform/adodb/odbc/catalog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/platform/adodb/odbc/test_servers.h"

namespace platform::adodb::testing {
namespace {

bool Lists(const std::vector<OdbcCatalogEntry>& entries, const std::string& name) {
  return std::any_of(entries.begin(), entries.end(),
                     [&](const OdbcCatalogEntry& e) { return e.name == name; });
}

TEST(OdbcCatalogTest, ListsTheRegisteredDriversAndTheTestDataSource) {
  std::vector<OdbcCatalogEntry> drivers = OdbcDrivers();
  if (drivers.empty() && !InCi()) GTEST_SKIP() << "No ODBC driver is registered here.";
  EXPECT_TRUE(Lists(drivers, kPostgresDriver));
  for (const OdbcCatalogEntry& driver : drivers) {
    EXPECT_FALSE(driver.name.empty());
    EXPECT_EQ(driver.description.find("Description="), std::string::npos);
  }
  std::optional<PostgresServer> server = FindPostgresServer();
  if (!server || server->dsn.empty()) return;  // the data source comes with the test server
  std::vector<OdbcCatalogEntry> sources = OdbcDataSources();
  auto it = std::find_if(sources.begin(), sources.end(),
                         [&](const OdbcCatalogEntry& e) { return e.name == server->dsn; });
  ASSERT_NE(it, sources.end());
  EXPECT_EQ(it->description, kPostgresDriver);
}

}  // namespace
}  // namespace platform::adodb::testing
