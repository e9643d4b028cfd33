// Listing drivers and data sources through an environment handle of the driver manager.
#include "platform/adodb/odbc/catalog.h"

#include <sqlext.h>

#include "platform/adodb/odbc/handle.h"

namespace platform::adodb {
namespace {

std::string Text(const SQLCHAR* text) { return reinterpret_cast<const char*>(text); }

// Calls `next(environment, direction, name, description)` until it stops succeeding.
template <typename Next>
std::vector<OdbcCatalogEntry> List(Next next) {
  std::vector<OdbcCatalogEntry> out;
  try {
    OdbcHandle environment(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    SQLSetEnvAttr(environment.Get(), SQL_ATTR_ODBC_VERSION,
                  reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR name[512];
    SQLCHAR description[1024];
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(next(environment.Get(), direction, name, sizeof name, description,
                              sizeof description))) {
      out.push_back({Text(name), Text(description)});
      direction = SQL_FETCH_NEXT;
    }
  } catch (const std::exception&) {
    // No driver manager environment: nothing to offer; the person can still type a name.
  }
  return out;
}

}  // namespace

std::vector<OdbcCatalogEntry> OdbcDrivers() {
  std::vector<OdbcCatalogEntry> drivers =
      List([](SQLHENV env, SQLUSMALLINT direction, SQLCHAR* name, SQLSMALLINT name_size,
              SQLCHAR* attributes, SQLSMALLINT attributes_size) {
        SQLSMALLINT name_length = 0, attributes_length = 0;
        return SQLDrivers(env, direction, name, name_size, &name_length, attributes,
                          attributes_size, &attributes_length);
      });
  // The attributes come as "Key=Value" texts separated by NULs; the description is the one
  // worth showing.
  for (OdbcCatalogEntry& driver : drivers) {
    const std::string& first = driver.description;
    driver.description = first.rfind("Description=", 0) == 0 ? first.substr(12) : "";
  }
  return drivers;
}

std::vector<OdbcCatalogEntry> OdbcDataSources() {
  return List([](SQLHENV env, SQLUSMALLINT direction, SQLCHAR* name, SQLSMALLINT name_size,
                 SQLCHAR* description, SQLSMALLINT description_size) {
    SQLSMALLINT name_length = 0, description_length = 0;
    return SQLDataSources(env, direction, name, name_size, &name_length, description,
                          description_size, &description_length);
  });
}

}  // namespace platform::adodb
