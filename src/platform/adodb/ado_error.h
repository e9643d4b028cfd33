// AdoError: the exception the data-access layer raises, carrying the description a user sees
// and, for SQL syntax errors, where in the text the error lies.
#pragma once

#include <stdexcept>
#include <string>

namespace platform::adodb {

class AdoError : public std::runtime_error {
 public:
  // `description` is shown to the user as it is; it must never hold a password.
  explicit AdoError(const std::string& description) : std::runtime_error(description) {}
  // A syntax error at `line` and `column` (both 1-based, columns counted in characters).
  AdoError(const std::string& description, int line, int column)
      : std::runtime_error(description), line_(line), column_(column) {}

  // 0 when the error has no position in a text.
  int Line() const { return line_; }
  int Column() const { return column_; }

 private:
  int line_ = 0;
  int column_ = 0;
};

}  // namespace platform::adodb
