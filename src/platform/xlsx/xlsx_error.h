// XlsxError: the exception raised when a workbook file cannot be read or written; its message
// names the file and, where one is at fault, the part inside the package.
#pragma once

#include <stdexcept>
#include <string>

namespace platform::xlsx {

class XlsxError : public std::runtime_error {
 public:
  // what() reads "<file>: <part>: <reason>", or "<file>: <reason>" without a part.
  XlsxError(const std::string& file, const std::string& part, const std::string& reason)
      : std::runtime_error(Compose(file, part, reason)), part_(part), reason_(reason) {}
  const std::string& Part() const { return part_; }
  const std::string& Reason() const { return reason_; }

 private:
  static std::string Compose(const std::string& file, const std::string& part,
                             const std::string& reason) {
    return part.empty() ? file + ": " + reason : file + ": " + part + ": " + reason;
  }
  std::string part_;
  std::string reason_;
};

// Raised by the lower layers (package, XML) without knowing the file name; the loader and
// saver turn it into an XlsxError that names the file.
class PartError : public std::runtime_error {
 public:
  PartError(const std::string& part, const std::string& reason)
      : std::runtime_error(reason), part_(part) {}
  const std::string& Part() const { return part_; }

 private:
  std::string part_;
};

}  // namespace platform::xlsx
