// Translation of a host connection string into the driver manager's, and the blotting of
// passwords out of driver messages.
#include "platform/adodb/odbc/connect_options.h"

#include <charconv>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/provider.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {
namespace {

bool IsKey(const std::string& key, std::string_view name) {
  return excel::EqualsIgnoreCase(key, name);
}

// True for "PWD" or any key ending in "PASSWORD", case ignored: "Password", "pwd" and
// "ProxyPassword" all count.
bool IsPasswordKey(const std::string& key) {
  std::string upper = excel::UpperCase(key);
  static constexpr std::string_view kPassword = "PASSWORD";
  return upper == "PWD" ||
         (upper.size() >= kPassword.size() &&
          upper.compare(upper.size() - kPassword.size(), kPassword.size(), kPassword) == 0);
}

// from_chars must use up the whole value. "15s" stops short of the end and is rejected. " 15" is
// rejected because from_chars skips no blanks. "-1" parses but falls outside 0 to 86400.
int ParseSeconds(const std::string& key, const std::string& value) {
  int seconds = -1;
  const char* end = value.data() + value.size();
  auto [ptr, ec] = std::from_chars(value.data(), end, seconds);
  if (ec != std::errc() || ptr != end || seconds < 0 || seconds > 86400) {
    throw AdoError(key + " must be a whole number of seconds from 0 to 86400, not '" + value +
                   "'.");
  }
  return seconds;
}

// A value as ODBC reads it: in braces (a closing brace doubled) when it would otherwise end
// early or lose blanks.
std::string OdbcValue(const std::string& value) {
  // An empty value, or one that starts or ends with a blank, is never left plain. For example
  // "a;b" becomes "{a;b}" and "x}y" becomes "{x}}y}".
  bool plain = !value.empty() && value.front() != ' ' && value.back() != ' ';
  for (char c : value) {
    if (c == ';' || c == '{' || c == '}' || c == '=' || c == ' ' || c == '\t') plain = false;
  }
  if (plain) return value;
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  out += '}';
  return out;
}

}  // namespace

OdbcConnectOptions MakeOdbcConnectOptions(const ConnectionString& connection_string) {
  OdbcConnectOptions options;
  std::optional<std::string> provider = connection_string.Get("Provider");
  const bool msdasql = provider && IsProviderName(*provider, "MSDASQL");

  std::vector<ConnectionProperty> pairs;
  for (const ConnectionProperty& property : connection_string.Properties()) {
    if (!property.has_value) continue;  // ODBC knows only key=value pairs
    if (IsKey(property.key, "Provider")) continue;
    if (IsKey(property.key, "Connect Timeout")) {
      options.login_timeout = ParseSeconds(property.key, property.value);
      continue;
    }
    // No continue here: Charset is recorded and still passed on to the driver as a pair.
    if (IsKey(property.key, "Charset")) options.charset = property.value;
    if (IsKey(property.key, "Command Timeout")) {
      options.query_timeout = ParseSeconds(property.key, property.value);
      continue;
    }
    if (msdasql) {
      if (IsKey(property.key, "Extended Properties")) {
        // The nested pairs take the place of the Extended Properties pair, in their own order.
        // They skip the renaming and timeout handling above and go to the driver as written.
        ConnectionString inner = ConnectionString::Parse(property.value);
        for (const ConnectionProperty& nested : inner.Properties()) {
          if (nested.has_value) pairs.push_back(nested);
        }
        continue;
      }
      // Under MSDASQL this host key is dropped. Every other host name is renamed on a copy, and
      // the original property stays untouched.
      if (IsKey(property.key, "Persist Security Info")) continue;
      ConnectionProperty renamed = property;
      if (IsKey(property.key, "Data Source")) renamed.key = "DSN";
      if (IsKey(property.key, "User ID")) renamed.key = "UID";
      if (IsKey(property.key, "Password")) renamed.key = "PWD";
      pairs.push_back(std::move(renamed));
      continue;
    }
    pairs.push_back(property);
  }

  for (const ConnectionProperty& pair : pairs) {
    // Pairs are joined by ';' with no separator before the first or after the last.
    if (!options.driver_text.empty()) options.driver_text += ';';
    options.driver_text += pair.key + "=" + OdbcValue(pair.value);
    // Passwords are collected after flattening, so a PWD inside Extended Properties is blotted
    // too. Empty passwords are not kept.
    if (IsPasswordKey(pair.key) && !pair.value.empty()) options.secrets.push_back(pair.value);
  }
  return options;
}

std::string HideSecrets(const std::string& message, const OdbcConnectOptions& options) {
  std::string text = message;
  for (const std::string& secret : options.secrets) {
    if (secret.size() < 4) continue;
    // The search resumes just past the "***" written at `at`, so the replacement text is not
    // searched again.
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3)) {
      text.replace(at, secret.size(), "***");
    }
  }
  return MaskPasswords(text);
}

}  // namespace platform::adodb
