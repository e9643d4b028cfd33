// Parsing and masking of connection strings; see connection_string.h for the rules.
#include "platform/adodb/connection_string.h"

#include <algorithm>

#include "platform/adodb/ado_error.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimView(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// One pair as found in the text: spans are offsets into the scanned text.
struct RawPair {
  ConnectionProperty property;
  size_t pair_begin = 0;   // where the key starts
  size_t pair_end = 0;     // after the value (or the key of a pair without value), blanks excluded
  size_t value_begin = 0;  // raw value span, quotes included
  size_t value_end = 0;
};

struct ScanResult {
  std::vector<RawPair> pairs;
  bool ok = true;
  size_t error_at = 0;  // offset of the problem when !ok
  std::string problem;
};

// Reads pairs until the end of `text`. On a malformed value it stops and reports where.
ScanResult Scan(std::string_view text) {
  ScanResult result;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    while (i < n && IsBlank(text[i])) ++i;
    if (i < n && text[i] == ';') {
      ++i;
      continue;
    }
    if (i >= n) break;
    // Key: up to a single "=" (a doubled "==" belongs to the key) or ";".
    const size_t pair_begin = i;
    std::string key;
    bool has_value = false;
    while (i < n && text[i] != ';') {
      if (text[i] == '=') {
        if (i + 1 < n && text[i + 1] == '=') {
          key += '=';
          i += 2;
          continue;
        }
        has_value = true;
        ++i;
        break;
      }
      key += text[i++];
    }
    RawPair pair;
    pair.pair_begin = pair_begin;
    pair.pair_end = i;
    while (pair.pair_end > pair_begin && IsBlank(text[pair.pair_end - 1])) --pair.pair_end;
    pair.property.key = std::string(TrimView(key));
    pair.property.has_value = has_value;
    if (has_value) {
      while (i < n && IsBlank(text[i])) ++i;
      pair.value_begin = i;
      if (i < n && (text[i] == '\'' || text[i] == '"' || text[i] == '{')) {
        const char open = text[i];
        const char close = open == '{' ? '}' : open;
        size_t start = i++;
        std::string value;
        bool closed = false;
        while (i < n) {
          if (text[i] == close) {
            if (i + 1 < n && text[i + 1] == close) {  // doubled: a literal quote
              value += close;
              i += 2;
              continue;
            }
            ++i;
            closed = true;
            break;
          }
          value += text[i++];
        }
        if (!closed) {
          result.ok = false;
          result.error_at = start;
          result.problem = "the quote opened here is not closed";
          pair.value_end = n;
          result.pairs.push_back(std::move(pair));
          return result;
        }
        pair.value_end = i;
        while (i < n && IsBlank(text[i])) ++i;
        if (i < n && text[i] != ';') {
          result.ok = false;
          result.error_at = i;
          result.problem = "text follows a closing quote";
          result.pairs.push_back(std::move(pair));
          return result;
        }
        pair.property.value = std::move(value);
        pair.pair_end = pair.value_end;
      } else {
        size_t start = i;
        while (i < n && text[i] != ';') ++i;
        pair.value_end = i;
        pair.property.value = std::string(TrimView(text.substr(start, i - start)));
        while (pair.value_end > start && IsBlank(text[pair.value_end - 1])) --pair.value_end;
        pair.pair_end = std::max(pair.value_end, pair.value_begin);
      }
    }
    result.pairs.push_back(std::move(pair));
  }
  return result;
}

}  // namespace

bool IsPasswordKey(std::string_view key) {
  std::string upper = excel::UpperCase(TrimView(key));
  static constexpr std::string_view kPassword = "PASSWORD";
  return upper == "PWD" ||
         (upper.size() >= kPassword.size() &&
          upper.compare(upper.size() - kPassword.size(), kPassword.size(), kPassword) == 0);
}

namespace {

bool MentionsPassword(std::string_view text) {
  std::string upper = excel::UpperCase(text);
  return upper.find("PWD") != std::string::npos || upper.find("PASSWORD") != std::string::npos;
}

}  // namespace

ConnectionString ConnectionString::Parse(std::string_view text) {
  ScanResult scan = Scan(text);
  if (!scan.ok) {
    throw AdoError("The connection string is malformed at position " +
                   std::to_string(scan.error_at + 1) + ": " + scan.problem + ".");
  }
  ConnectionString result;
  result.text_ = std::string(text);
  for (RawPair& pair : scan.pairs) result.properties_.push_back(std::move(pair.property));
  return result;
}

ConnectionStringReading ReadConnectionString(std::string_view text) {
  ScanResult scan = Scan(text);
  ConnectionStringReading reading;
  reading.rest_begin = text.size();
  if (!scan.ok && !scan.pairs.empty()) {
    // The last pair is the malformed one: it and everything after it stay unread.
    reading.rest_begin = scan.pairs.back().pair_begin;
    scan.pairs.pop_back();
  }
  for (RawPair& pair : scan.pairs) {
    reading.pairs.push_back({std::move(pair.property), pair.pair_begin, pair.pair_end});
  }
  return reading;
}

std::optional<std::string> ConnectionString::Get(std::string_view key) const {
  for (auto it = properties_.rbegin(); it != properties_.rend(); ++it) {
    if (it->has_value && excel::EqualsIgnoreCase(it->key, TrimView(key))) return it->value;
  }
  return std::nullopt;
}

bool ConnectionString::Has(std::string_view key) const {
  for (const ConnectionProperty& p : properties_) {
    if (excel::EqualsIgnoreCase(p.key, TrimView(key))) return true;
  }
  return false;
}

std::string MaskPasswords(std::string_view text) {
  if (!MentionsPassword(text)) return std::string(text);
  ScanResult scan = Scan(text);
  std::string out;
  size_t copied = 0;
  for (const RawPair& pair : scan.pairs) {
    if (!pair.property.has_value) continue;
    std::string_view raw = text.substr(pair.value_begin, pair.value_end - pair.value_begin);
    std::string replacement;
    if (IsPasswordKey(pair.property.key)) {
      replacement = "***";
    } else if (MentionsPassword(pair.property.value) &&
               pair.property.value.find('=') != std::string::npos) {
      // A nested list: mask inside it and quote it again the way it was quoted.
      std::string inner = MaskPasswords(pair.property.value);
      if (!raw.empty() && (raw.front() == '\'' || raw.front() == '"' || raw.front() == '{')) {
        const char open = raw.front();
        const char close = open == '{' ? '}' : open;
        replacement = std::string(1, open);
        for (char c : inner) {
          replacement += c;
          if (c == close) replacement += close;
        }
        replacement += close;
      } else {
        replacement = inner;
      }
    } else {
      continue;
    }
    out.append(text.substr(copied, pair.value_begin - copied));
    out += replacement;
    copied = pair.value_end;
  }
  if (!scan.ok) {
    // The rest cannot be read as pairs; it may hold a password, so none of it is shown.
    size_t from = std::max(copied, scan.error_at);
    out.append(text.substr(copied, from - copied));
    if (from < text.size()) out += "***";
    return out;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace platform::adodb
