// Connection strings in the host's syntax: "key=value" pairs separated by ";", values
// quoted with ' or " or braces, keys without regard to case, nested property lists such as
// Extended Properties='Excel 12.0;HDR=Yes;IMEX=1'; and the masking of passwords.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::adodb {

// One "key=value" pair. A pair written without "=" ("Excel 12.0" inside Extended
// Properties) has the whole text as key and no value.
struct ConnectionProperty {
  std::string key;    // trimmed, "==" read as "="
  std::string value;  // trimmed and unquoted
  bool has_value = false;
};

class ConnectionString {
 public:
  ConnectionString() = default;
  // Parses `text`. Empty pairs (";;") are skipped. Throws AdoError for an unterminated
  // quote or text after a closing quote; the message never shows a password.
  static ConnectionString Parse(std::string_view text);

  // The value of the last pair whose key equals `key` without regard to case (the host's
  // rule for repeated keys); nothing when absent.
  std::optional<std::string> Get(std::string_view key) const;
  // True when a pair has this key (with or without value).
  bool Has(std::string_view key) const;
  const std::vector<ConnectionProperty>& Properties() const { return properties_; }
  // The text as it was given.
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  std::vector<ConnectionProperty> properties_;
};

// A reading of `text` that never fails: the pairs before the first malformed one, each with
// the span of its text (key to end of value, blanks around it excluded), and the offset where
// the unreadable rest begins (the malformed pair's key; text.size() when every pair was read).
struct ConnectionPairSpan {
  ConnectionProperty property;
  size_t begin = 0;
  size_t end = 0;
};
struct ConnectionStringReading {
  std::vector<ConnectionPairSpan> pairs;
  size_t rest_begin = 0;
};
ConnectionStringReading ReadConnectionString(std::string_view text);

// True for the keys whose value is a password: "Pwd", and keys ending in "Password" ("Password",
// "Jet OLEDB:Database Password"), without regard to case.
bool IsPasswordKey(std::string_view key);

// `text` with the value of every password pair ("Pwd", "Password", and keys ending in
// "Password", nested lists included) replaced by "***". Never fails: a malformed text is
// masked as far as it can be read, and an unreadable rest is masked whole.
std::string MaskPasswords(std::string_view text);

}  // namespace platform::adodb
