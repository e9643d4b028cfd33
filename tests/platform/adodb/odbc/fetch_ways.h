// The ways the ODBC provider fetches rows, for tests that check every way gives the same
// records: blocks sized by the row's width, small blocks that put a result's rows on both
// sides of a block's edge, one row a fetch with every column bound, and one row a fetch with
// character columns read apart (a driver that cannot finish a bound value).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/adodb/connection.h"
#include "platform/adodb/odbc/open_odbc_provider.h"

namespace platform::adodb::testing {

struct FetchWay {
  std::string name;
  OdbcConnectOptions::Fetch fetch;
};

// The ways above, with a block of each of `block_rows` rows.
inline std::vector<FetchWay> FetchWays(std::vector<size_t> block_rows) {
  std::vector<FetchWay> ways = {{"blocks sized by the row", {}}};
  for (size_t rows : block_rows) {
    ways.push_back({"blocks of " + std::to_string(rows) + " rows", {rows, true, true}});
  }
  ways.push_back({"one row a fetch", {0, false, true}});
  ways.push_back({"one row a fetch, character columns apart", {0, false, false}});
  return ways;
}

// A connection opened on `connection_string` that fetches as `way` says.
inline std::unique_ptr<Connection> OpenFetching(const std::string& connection_string,
                                                const FetchWay& way) {
  OdbcConnectOptions options = MakeOdbcConnectOptions(ConnectionString::Parse(connection_string));
  options.fetch = way.fetch;
  auto connection = std::make_unique<Connection>();
  connection->OpenWith(OpenOdbcProvider(std::move(options)), connection_string);
  return connection;
}

}  // namespace platform::adodb::testing
