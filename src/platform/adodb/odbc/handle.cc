// OdbcHandle: allocation and release of unixODBC handles, and their diagnostics.
#include "platform/adodb/odbc/handle.h"

#include <sqlext.h>

#include <algorithm>

#include "platform/adodb/ado_error.h"

namespace platform::adodb {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Strips spaces, tabs and line ends from both ends: "  Login failed.\r\n" becomes "Login failed.".
std::string Trim(std::string text) {
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  return text.substr(start);
}

struct DiagRecord {
  std::string state;
  std::string message;
};

// Reads records numbered from 1 until SQLGetDiagRec stops succeeding, which is usually SQL_NO_DATA
// after the last one. A null handle yields no records.
std::vector<DiagRecord> ReadDiagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::vector<DiagRecord> records;
  if (handle == SQL_NULL_HANDLE) return records;
  for (SQLSMALLINT number = 1;; ++number) {
    // Five characters of SQLSTATE plus the terminating zero.
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    std::vector<SQLCHAR> message(1024);
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRec(type, handle, number, state, &native, message.data(),
                                 static_cast<SQLSMALLINT>(message.size()), &length);
    // `length` is the full message length. When it reaches the buffer size the text was cut, so
    // the record is read again into length + 1 bytes.
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
      // The message did not fit: read it again whole.
      message.resize(static_cast<size_t>(length) + 1);
      rc = SQLGetDiagRec(type, handle, number, state, &native, message.data(),
                         static_cast<SQLSMALLINT>(message.size()), &length);
    }
    if (!SQL_SUCCEEDED(rc)) break;
    // A negative length counts as 0, and a length longer than the buffer is cut to what the buffer
    // holds.
    size_t size = std::min(static_cast<size_t>(std::max<SQLSMALLINT>(length, 0)),
                           message.size() - 1);
    records.push_back({reinterpret_cast<const char*>(state),
                       Trim(std::string(reinterpret_cast<const char*>(message.data()), size))});
  }
  return records;
}

}  // namespace

OdbcHandle::OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
  SQLRETURN rc = SQLAllocHandle(type, parent, &handle_);
  if (!SQL_SUCCEEDED(rc)) {
    std::string detail;
    // A failed allocation is explained by its parent's diagnostics: a statement's parent is read
    // as a connection handle, any other as an environment.
    if (parent != SQL_NULL_HANDLE) {
      SQLSMALLINT parent_type = type == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV;
      detail = DiagnosticText(parent_type, parent);
    }
    handle_ = SQL_NULL_HANDLE;
    throw AdoError("The ODBC driver manager could not allocate a handle" +
                   (detail.empty() ? std::string(".") : ": " + detail));
  }
}

OdbcHandle::~OdbcHandle() {
  if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(type_, handle_);
}

// Joins the distinct non-empty messages of all records with single spaces. Two records carrying
// the same message show it once.
std::string DiagnosticText(SQLSMALLINT type, SQLHANDLE handle) {
  std::vector<std::string> seen;
  std::string text;
  for (DiagRecord& record : ReadDiagnostics(type, handle)) {
    if (record.message.empty()) continue;
    if (std::find(seen.begin(), seen.end(), record.message) != seen.end()) continue;
    if (!text.empty()) text += ' ';
    text += record.message;
    seen.push_back(std::move(record.message));
  }
  return text;
}

// Lists the states in record order, with duplicates and records with empty messages kept.
std::vector<std::string> DiagnosticStates(SQLSMALLINT type, SQLHANDLE handle) {
  std::vector<std::string> states;
  for (DiagRecord& record : ReadDiagnostics(type, handle)) states.push_back(record.state);
  return states;
}

}  // namespace platform::adodb
