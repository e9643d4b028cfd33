// Taking a connection string apart into fields and further pairs, and composing it back.
#include "platform/adodb/connection_string_builder.h"

#include <array>

#include "platform/adodb/provider.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {
namespace {

// NewWorkbook parses this like any text. The Provider pair makes the kind Workbook, the empty Data
// Source becomes the File field, the Extended Properties pair carries HDR=Yes, and the final ";"
// sets trailing_separator_.
constexpr std::string_view kWorkbookTemplate =
    "Provider='Microsoft.ACE.OLEDB.12.0';Data Source='';"
    "Extended Properties='Excel 12.0;HDR=Yes;IMEX=1';";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool KeyIs(const std::string& key, std::string_view name) {
  return excel::EqualsIgnoreCase(key, name);
}

// The key a new pair of the field gets.
std::string_view NewKey(ConnectionField field) {
  // Indexed by the numeric value of the field, so these keys must stay in the order of the
  // ConnectionField values; File gets "Data Source".
  static constexpr std::array<std::string_view, 8> kKeys = {
      "Driver", "DSN", "Server", "Port", "Database", "Uid", "Pwd", "Data Source"};
  return kKeys[static_cast<size_t>(field)];
}

// Under MSDASQL, "Data Source" also names the DSN and "User ID" the user. A key can match Dsn and
// File, but File is claimed only for the Workbook kind and Dsn only for the other kind.
bool IsFieldKey(ConnectionField field, const std::string& key, bool msdasql) {
  switch (field) {
    case ConnectionField::Driver:
      return KeyIs(key, "Driver");
    case ConnectionField::Dsn:
      return KeyIs(key, "DSN") || (msdasql && KeyIs(key, "Data Source"));
    case ConnectionField::Server:
      return KeyIs(key, "Server") || KeyIs(key, "Servername");
    case ConnectionField::Port:
      return KeyIs(key, "Port");
    case ConnectionField::Database:
      return KeyIs(key, "Database");
    case ConnectionField::User:
      return KeyIs(key, "UID") || KeyIs(key, "User") || KeyIs(key, "Username") ||
             (msdasql && KeyIs(key, "User ID"));
    case ConnectionField::Password:
      return KeyIs(key, "PWD") || KeyIs(key, "Password");
    case ConnectionField::File:
      return KeyIs(key, "Data Source");
  }
  return false;
}

// The quote a pair's value was written with ('\'', '"' or '{'), or 0 for a plain value.
char QuoteOf(std::string_view raw) {
  // Skips the key, where "==" stands for "=", up to the first single "=". i then points past it,
  // or past the end for a pair without "=", which gives 0. "Pwd = 'x'" gives '\''.
  size_t i = 0;
  while (i < raw.size()) {
    if (raw[i] == '=') {
      if (i + 1 < raw.size() && raw[i + 1] == '=') {  // "==" is a "=" of the key
        i += 2;
        continue;
      }
      break;
    }
    ++i;
  }
  ++i;
  while (i < raw.size() && IsBlank(raw[i])) ++i;
  if (i < raw.size() && (raw[i] == '\'' || raw[i] == '"' || raw[i] == '{')) return raw[i];
  return 0;
}

// Each closing character inside is doubled, as Scan reads a doubled one as a literal:
// Quoted("a}b", '{') gives "{a}}b}".
std::string Quoted(std::string_view value, char open) {
  const char close = open == '{' ? '}' : open;
  std::string out(1, open);
  for (char c : value) {
    out += c;
    if (c == close) out += close;
  }
  out += close;
  return out;
}

// A value in ODBC's manner: plain when the host's syntax and the driver read it back as it
// is, else in braces.
std::string OdbcStyle(std::string_view value) {
  // A value stays plain only if it has no blank and no ; { } = and does not begin with a quote.
  // "db1" stays as it is; "my db" becomes "{my db}".
  bool plain = value.empty() || (!IsBlank(value.front()) && !IsBlank(value.back()) &&
                                 value.front() != '\'' && value.front() != '"');
  for (char c : value) {
    if (c == ';' || c == '{' || c == '}' || c == '=' || IsBlank(c)) plain = false;
  }
  return plain ? std::string(value) : Quoted(value, '{');
}

}  // namespace

ConnectionStringBuilder ConnectionStringBuilder::NewOdbc() { return ConnectionStringBuilder(); }

ConnectionStringBuilder ConnectionStringBuilder::NewWorkbook() { return Parse(kWorkbookTemplate); }

ConnectionStringBuilder ConnectionStringBuilder::Parse(std::string_view text) {
  ConnectionStringBuilder builder;
  ConnectionStringReading reading = ReadConnectionString(text);
  // An unreadable rest is kept without its leading blanks, and Compose writes it after every pair.
  std::string_view rest = text.substr(reading.rest_begin);
  size_t first = rest.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos) builder.rest_ = std::string(rest.substr(first));
  size_t last = text.find_last_not_of(" \t\r\n");
  builder.trailing_separator_ = last != std::string_view::npos && text[last] == ';';
  for (ConnectionPairSpan& span : reading.pairs) {
    Pair pair;
    // raw holds the pair's exact text, so Compose writes an untouched pair back unchanged.
    pair.raw = std::string(text.substr(span.begin, span.end - span.begin));
    pair.quote = QuoteOf(pair.raw);
    pair.property = std::move(span.property);
    builder.pairs_.push_back(std::move(pair));
  }

  // The provider that decides the kind is the last one, as the host reads repeated keys.
  int provider = -1;
  // The last Provider pair with a value decides, so an earlier one stays a further pair.
  for (size_t i = 0; i < builder.pairs_.size(); ++i) {
    const ConnectionProperty& p = builder.pairs_[i].property;
    if (p.has_value && KeyIs(p.key, "Provider")) provider = static_cast<int>(i);
  }
  if (provider >= 0) {
    const std::string& name = builder.pairs_[static_cast<size_t>(provider)].property.value;
    // Either workbook provider name gives the Workbook kind. MSDASQL keeps the ODBC kind but
    // widens the keys of Dsn and User.
    if (IsProviderName(name, "Microsoft.Jet.OLEDB") ||
        IsProviderName(name, "Microsoft.ACE.OLEDB")) {
      builder.kind_ = ConnectionKind::Workbook;
    } else if (IsProviderName(name, "MSDASQL")) {
      builder.msdasql_ = true;
    }
    // Only a recognized provider gets Role::Provider. Any other provider pair stays among
    // FurtherPairs and is written back there.
    if (builder.kind_ == ConnectionKind::Workbook || builder.msdasql_) {
      builder.pairs_[static_cast<size_t>(provider)].role = Role::Provider;
    }
  }

  // Scans from the end, so the last unclaimed matching pair with a value takes the role, as the
  // host reads repeated keys. Earlier duplicates remain further pairs.
  auto claim_last = [&](auto matches, Role role, ConnectionField field) {
    for (size_t i = builder.pairs_.size(); i-- > 0;) {
      Pair& pair = builder.pairs_[i];
      if (pair.role != Role::Further || !pair.property.has_value) continue;
      if (!matches(pair.property.key)) continue;
      pair.role = role;
      pair.field = field;
      return;
    }
  };
  if (builder.kind_ == ConnectionKind::Workbook) {
    claim_last([](const std::string& key) { return KeyIs(key, "Data Source"); }, Role::Field,
               ConnectionField::File);
    // The field given here is never looked at, since IndexOf compares fields only for Role::Field.
    claim_last([](const std::string& key) { return KeyIs(key, "Extended Properties"); },
               Role::ExtendedProperties, ConnectionField::Driver);
  } else {
    for (ConnectionField field :
         {ConnectionField::Driver, ConnectionField::Dsn, ConnectionField::Server,
          ConnectionField::Port, ConnectionField::Database, ConnectionField::User,
          ConnectionField::Password}) {
      const bool msdasql = builder.msdasql_;
      claim_last([&](const std::string& key) { return IsFieldKey(field, key, msdasql); },
                 Role::Field, field);
    }
  }
  return builder;
}

// For roles other than Field, the first pair with that role is returned and `field` is ignored.
int ConnectionStringBuilder::IndexOf(Role role, ConnectionField field) const {
  for (size_t i = 0; i < pairs_.size(); ++i) {
    if (pairs_[i].role == role && (role != Role::Field || pairs_[i].field == field)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string ConnectionStringBuilder::Field(ConnectionField field) const {
  int index = IndexOf(Role::Field, field);
  // An absent field and an empty value both read as "".
  return index < 0 ? "" : pairs_[static_cast<size_t>(index)].property.value;
}

void ConnectionStringBuilder::SetField(ConnectionField field, std::string_view value) {
  int index = IndexOf(Role::Field, field);
  if (index >= 0) {
    Pair& pair = pairs_[static_cast<size_t>(index)];
    // An unchanged value keeps its raw text, quoting included.
    if (pair.property.value == value) return;
    // Emptying a field removes its pair, except File, which stays as an empty Data Source, as in
    // the template.
    if (value.empty() && field != ConnectionField::File) {
      pairs_.erase(pairs_.begin() + index);
      return;
    }
    pair.property.value = std::string(value);
    // With raw cleared, Written rebuilds the pair and keeps the quote it was written with.
    pair.raw.clear();
    return;
  }
  if (value.empty()) return;
  // After the provider and the fields that come before this one, so the string reads in the
  // usual order whatever order the fields are filled in.
  size_t at = 0;
  // With "Driver=x;Uid=u", setting Server gives at 1, because only Driver comes before Server. The
  // result is "Driver=x;Server=…;Uid=u". Comparing with `<` relies on the fields' numeric order.
  for (size_t i = 0; i < pairs_.size(); ++i) {
    if (pairs_[i].role == Role::Provider ||
        (pairs_[i].role == Role::Field && pairs_[i].field < field)) {
      at = i + 1;
    }
  }
  Pair pair;
  pair.property = {std::string(NewKey(field)), std::string(value), true};
  pair.role = Role::Field;
  pair.field = field;
  pairs_.insert(pairs_.begin() + static_cast<std::ptrdiff_t>(at), std::move(pair));
}

bool ConnectionStringBuilder::Header() const {
  int index = IndexOf(Role::ExtendedProperties);
  if (index < 0) return true;
  // The property list is parsed as a builder of its own. HDR is no field key there, so it is found
  // among FurtherPairs.
  ConnectionStringBuilder inner = Parse(pairs_[static_cast<size_t>(index)].property.value);
  std::optional<bool> header;
  for (const ConnectionProperty& p : inner.FurtherPairs()) {
    if (p.has_value && KeyIs(p.key, "HDR")) {
      // Anything but No or False reads as the default; the provider reports a wrong value.
      header = !(KeyIs(p.value, "No") || KeyIs(p.value, "False"));
    }
  }
  // With no Extended Properties or no HDR, the header counts as present. With several HDR pairs,
  // the last one decides.
  return header.value_or(true);
}

void ConnectionStringBuilder::SetHeader(bool header) {
  // Returning early keeps the text untouched. Setting true on a string without HDR adds nothing.
  if (Header() == header) return;
  const std::string hdr = header ? "Yes" : "No";
  int index = IndexOf(Role::ExtendedProperties);
  // With no property list, a new one is inserted after the provider and every field pair.
  if (index < 0) {
    size_t at = 0;
    for (size_t i = 0; i < pairs_.size(); ++i) {
      if (pairs_[i].role == Role::Provider || pairs_[i].role == Role::Field) at = i + 1;
    }
    Pair pair;
    pair.property = {"Extended Properties", "Excel 12.0;HDR=" + hdr + ";IMEX=1", true};
    pair.role = Role::ExtendedProperties;
    pairs_.insert(pairs_.begin() + static_cast<std::ptrdiff_t>(at), std::move(pair));
    return;
  }
  Pair& pair = pairs_[static_cast<size_t>(index)];
  ConnectionStringBuilder inner = Parse(pair.property.value);
  std::vector<ConnectionProperty> inner_pairs = inner.FurtherPairs();
  ConnectionProperty* last_hdr = nullptr;
  for (ConnectionProperty& p : inner_pairs) {
    // Only the last HDR is changed, matching the one Header reads. Earlier HDR pairs keep their
    // values.
    if (p.has_value && KeyIs(p.key, "HDR")) last_hdr = &p;
  }
  if (last_hdr != nullptr) {
    last_hdr->value = hdr;
  } else {
    inner_pairs.push_back({"HDR", hdr, true});
  }
  // The inner pairs that did not change keep their raw text. Clearing the outer raw lets Written
  // quote the new list again with its old quote, doubling any quote inside it.
  inner.SetFurtherPairs(inner_pairs);
  pair.property.value = inner.Compose();
  pair.raw.clear();
}

std::vector<ConnectionProperty> ConnectionStringBuilder::FurtherPairs() const {
  std::vector<ConnectionProperty> out;
  for (const Pair& pair : pairs_) {
    if (pair.role == Role::Further) out.push_back(pair.property);
  }
  return out;
}

void ConnectionStringBuilder::SetFurtherPairs(const std::vector<ConnectionProperty>& pairs) {
  // The given pairs fill the further slots in order, wherever those slots sit among the provider
  // and fields. Leftover slots are erased and extra pairs are appended after the last pair.
  size_t k = 0;
  for (size_t i = 0; i < pairs_.size();) {
    Pair& slot = pairs_[i];
    if (slot.role != Role::Further) {
      ++i;
      continue;
    }
    if (k >= pairs.size()) {
      pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    const ConnectionProperty& given = pairs[k++];
    // A slot is kept with its raw text when key and value match and has_value matches, or when the
    // value is empty. {"Excel 12.0", "", false} therefore keeps "Excel 12.0".
    const bool same = given.key == slot.property.key && given.value == slot.property.value &&
                      (given.has_value == slot.property.has_value || given.value.empty());
    if (!same) {
      slot.property = given;
      slot.raw.clear();
    }
    ++i;
  }
  for (; k < pairs.size(); ++k) {
    Pair pair;
    pair.property = pairs[k];
    pairs_.push_back(std::move(pair));
  }
}

// Collects the value of every password key or Password field. A value that holds "=" is parsed as
// a nested list and searched too, so a Pwd inside Extended Properties is found.
std::vector<std::string> ConnectionStringBuilder::Secrets() const {
  std::vector<std::string> out;
  for (const Pair& pair : pairs_) {
    const ConnectionProperty& p = pair.property;
    if (!p.has_value || p.value.empty()) continue;
    if (IsPasswordKey(p.key) ||
        (pair.role == Role::Field && pair.field == ConnectionField::Password)) {
      out.push_back(p.value);
    } else if (p.value.find('=') != std::string::npos) {
      std::vector<std::string> inner = Parse(p.value).Secrets();
      out.insert(out.end(), inner.begin(), inner.end());
    }
  }
  return out;
}

std::string ConnectionStringBuilder::Written(const Pair& pair) const {
  // An untouched pair is written exactly as it was read.
  if (!pair.raw.empty()) return pair.raw;
  std::string key;
  for (char c : pair.property.key) {
    key += c;
    // The key is written with each "=" doubled, which Scan reads back as a single "=".
    if (c == '=') key += '=';  // a "=" of the key is written doubled
  }
  if (!pair.property.has_value) return key;
  // A changed value keeps the quotes it had; new and plain ones follow the kind's manner.
  const std::string& value = pair.property.value;
  // A changed value keeps its old quote. A new or plain value is quoted with "'" for the Workbook
  // kind and in the ODBC manner otherwise.
  if (pair.quote != 0) return key + "=" + Quoted(value, pair.quote);
  if (kind_ == ConnectionKind::Workbook) return key + "=" + Quoted(value, '\'');
  return key + "=" + OdbcStyle(value);
}

std::string ConnectionStringBuilder::Compose() const {
  std::string out;
  for (size_t i = 0; i < pairs_.size(); ++i) {
    // Pairs are joined by ";" and the rest follows after one. A final ";" is added only when there
    // is no rest and the parsed text ended with one.
    if (i > 0) out += ';';
    out += Written(pairs_[i]);
  }
  if (!rest_.empty()) {
    if (!out.empty()) out += ';';
    out += rest_;
  } else if (trailing_separator_ && !out.empty()) {
    out += ';';
  }
  return out;
}

}  // namespace platform::adodb
