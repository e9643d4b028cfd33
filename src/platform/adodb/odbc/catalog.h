// The ODBC drivers and data sources the driver manager (unixODBC) knows, for a person choosing
// one while composing a connection string.
#pragma once

#include <string>
#include <vector>

namespace platform::adodb {

struct OdbcCatalogEntry {
  std::string name;         // the driver's or data source's name, as Driver= or DSN= takes it
  std::string description;  // a data source's driver; a driver's description (may be empty)
};

// The installed drivers (SQLGetDrivers), in the driver manager's order. Empty when the driver
// manager cannot be reached or knows none; never throws.
std::vector<OdbcCatalogEntry> OdbcDrivers();
// The user and system data sources (SQLDataSources), in the driver manager's order. Empty when
// none are defined; never throws.
std::vector<OdbcCatalogEntry> OdbcDataSources();

}  // namespace platform::adodb
