// HostError: the exception the object model raises where the host raises a run-time error.
#pragma once

#include <stdexcept>
#include <string>

namespace platform::excel {

// The host's run-time error numbers that callers may tell apart.
enum class HostErrorCode : int {
  Overflow = 6,
  SubscriptOutOfRange = 9,
  TypeMismatch = 13,
  InvalidUseOfNull = 94,
  ApplicationDefined = 1004,
};

// A failed host operation. what() is the description shown to the user.
class HostError : public std::runtime_error {
 public:
  HostError(HostErrorCode code, const std::string& description)
      : std::runtime_error(description), code_(code) {}
  HostErrorCode Code() const { return code_; }

 private:
  HostErrorCode code_;
};

}  // namespace platform::excel
