// ODBC provider benchmark: opens a connection string and fetches every row of one query
// through Connection and Recordset (the client-side cursor keeps them all); prints the time
// (and the part of it spent connecting), the row count, the memory held per cell, and what the
// rest of the process spends: releasing the records and closing the connection. run.sh runs it
// beside libpq's own client and Python's sqlite3 on the same data.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/common/measure.h"
#include "platform/adodb/ado_error.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s LABEL CONNECTION-STRING SQL\n", argv[0]);
    return 2;
  }
  try {
    long before = bench::ResidentBytes();
    auto start = std::chrono::steady_clock::now();
    platform::adodb::Connection connection;
    connection.Open(argv[2]);
    double connect_seconds = bench::SecondsSince(start);
    platform::adodb::Recordset rs;
    rs.SetCursorLocation(platform::adodb::CursorLocation::Client);
    rs.Open(argv[3], connection);
    double seconds = bench::SecondsSince(start);
    long cells = rs.RecordCount() * rs.FieldCount();
    long held = bench::ResidentBytes() - before;
    const long rows = rs.RecordCount();
    auto released = std::chrono::steady_clock::now();
    rs.Close();
    double release_seconds = bench::SecondsSince(released);
    auto closed = std::chrono::steady_clock::now();
    connection.Close();
    double close_seconds = bench::SecondsSince(closed);
    std::printf(
        "RESULT %s ours_s=%.3f connect_s=%.3f rows=%ld bytes_per_cell=%.0f release_s=%.3f "
        "close_s=%.3f\n",
        argv[1], seconds, connect_seconds, rows,
        cells > 0 ? static_cast<double>(held) / cells : 0.0, release_seconds, close_seconds);
  } catch (const platform::adodb::AdoError& error) {
    std::fprintf(stderr, "odbc_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
