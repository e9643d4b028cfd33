// ConnectionStringBuilder: a connection string taken apart into the fields a person fills in
// (ODBC driver or data source, server, port, database, user, password; or another workbook
// file with its header option) and the further pairs, and composed back without losing a pair.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adodb/connection_string.h"

namespace platform::adodb {

// What a string connects to: an ODBC driver or data source (any string that does not name a
// workbook provider, other providers included: their pairs are further pairs), or a workbook
// file through the Jet or ACE provider.
enum class ConnectionKind { Odbc, Workbook };

// The named fields. Driver to Password belong to ODBC strings, File to workbook strings.
enum class ConnectionField { Driver, Dsn, Server, Port, Database, User, Password, File };

class ConnectionStringBuilder {
 public:
  // An empty ODBC string.
  static ConnectionStringBuilder NewOdbc();
  // The host's workbook template: Provider='Microsoft.ACE.OLEDB.12.0';Data Source='';
  // Extended Properties='Excel 12.0;HDR=Yes;IMEX=1'; (a file still to be chosen).
  static ConnectionStringBuilder NewWorkbook();
  // Takes `text` apart; never fails. Pairs are read up to the first malformed one (a quote
  // or brace left open, text after a closing quote); that pair and everything after it are
  // kept verbatim as the unread rest. Each field takes the last pair whose key is one of its
  // names (without regard to case): Driver; DSN; Server or Servername; Port; Database; UID,
  // User or Username; PWD or Password; under Provider=MSDASQL also Data Source (the DSN) and
  // User ID. Data Source is the file of a workbook string.
  static ConnectionStringBuilder Parse(std::string_view text);

  ConnectionKind Kind() const { return kind_; }

  // The field's value; "" when the string has none.
  std::string Field(ConnectionField field) const;
  // Sets the field: changes the value of its pair (keeping the key's spelling and its quotes),
  // adds a pair when there is none (after the pairs of the fields before it), removes the pair
  // when `value` is empty. Setting the value a field already has changes nothing.
  void SetField(ConnectionField field, std::string_view value);

  // A workbook string's header option (HDR inside Extended Properties); the host's default,
  // true, when the string says nothing. Only ever changed by SetHeader.
  bool Header() const;
  void SetHeader(bool header);

  // The pairs that are neither a field nor held by the kind (the Provider that selects it, a
  // workbook string's Extended Properties), in their order. A pair written without "=" has
  // has_value false.
  std::vector<ConnectionProperty> FurtherPairs() const;
  // Replaces the further pairs: the k-th pair given takes the place of the k-th further pair,
  // surplus ones are removed, extra ones added at the end. A pair equal to the one it replaces
  // (same key and value) keeps its original text. Keys must not be empty or hold ";".
  void SetFurtherPairs(const std::vector<ConnectionProperty>& pairs);

  // The text from the first malformed pair on, as it was given ("" when all was read).
  const std::string& UnreadRest() const { return rest_; }
  void SetUnreadRest(std::string rest) { rest_ = std::move(rest); }

  // The password values of the string (the Password field and every pair whose key is a
  // password key, nested lists included), to be blotted out of messages.
  std::vector<std::string> Secrets() const;

  // The string: every pair in order, unchanged pairs as they were written, changed and new
  // ones quoted where the host's syntax needs it (braces for ODBC values holding ";", braces,
  // "=", blanks or a leading quote; single quotes, doubled inside, for workbook values; a
  // changed value keeps the quotes it had), joined by ";", then the unread rest verbatim.
  std::string Compose() const;

 private:
  // Which part a pair plays.
  enum class Role { Further, Field, Provider, ExtendedProperties };
  struct Pair {
    ConnectionProperty property;
    std::string raw;  // the pair's original text; empty for a new or changed pair
    char quote = 0;   // the quote its value was written with ('\'', '"', '{'); 0: none
    Role role = Role::Further;
    ConnectionField field = ConnectionField::Driver;  // when role is Field
  };

  int IndexOf(Role role, ConnectionField field = ConnectionField::Driver) const;
  std::string Written(const Pair& pair) const;

  ConnectionKind kind_ = ConnectionKind::Odbc;
  bool msdasql_ = false;
  std::vector<Pair> pairs_;
  std::string rest_;
  bool trailing_separator_ = false;  // the text ended in ";" (the workbook templates do)
};

}  // namespace platform::adodb
