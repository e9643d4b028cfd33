// OdbcHandle: ownership of one unixODBC handle (environment, connection or statement), and
// the reading of a handle's diagnostic records into one message.
#pragma once

#include <sql.h>

#include <string>
#include <vector>

namespace platform::adodb {

class OdbcHandle {
 public:
  // Allocates a handle of `type` (SQL_HANDLE_ENV, SQL_HANDLE_DBC or SQL_HANDLE_STMT) under
  // `parent` (SQL_NULL_HANDLE for an environment). Throws AdoError when the driver manager
  // refuses, with its diagnostic when it gives one.
  OdbcHandle(SQLSMALLINT type, SQLHANDLE parent);
  // Frees the handle. A connection handle must have been disconnected by its owner first.
  ~OdbcHandle();
  OdbcHandle(const OdbcHandle&) = delete;
  OdbcHandle& operator=(const OdbcHandle&) = delete;

  SQLHANDLE Get() const { return handle_; }
  SQLSMALLINT Type() const { return type_; }

 private:
  SQLSMALLINT type_;
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

// The diagnostic records of `handle` (SQLGetDiagRec), each message trimmed, joined with
// " "; repeated messages appear once. Empty when the handle holds none.
std::string DiagnosticText(SQLSMALLINT type, SQLHANDLE handle);
// The SQLSTATEs of the diagnostic records of `handle`, in record order.
std::vector<std::string> DiagnosticStates(SQLSMALLINT type, SQLHANDLE handle);

}  // namespace platform::adodb
