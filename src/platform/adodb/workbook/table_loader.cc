// Loading of workbook tables into SQLite; see table_loader.h for the naming and typing rules.
#include "platform/adodb/workbook/table_loader.h"

#include <sqlite3.h>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/sql/sql_names.h"
#include "platform/adodb/workbook/sqlite_statement.h"
#include "platform/excel/conversions.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {
namespace {

// Replaces single bytes, so a multi-byte UTF-8 character, whose bytes are all above 0x7F, passes
// through unchanged.
std::string FieldNameFromHeader(const excel::Variant& value) {
  std::string name = excel::ToText(value);
  for (char& c : name) {
    if (c == '.')
      c = '#';
    else if (c == '!' || c == '`')
      c = '_';
    else if (c == '[')
      c = '(';
    else if (c == ']')
      c = ')';
  }
  return name;
}

// An empty text is blank too (find_first_not_of gives npos), so a header cell holding nothing or
// only spaces and tabs ends up as F<n>.
bool Blank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

// Throws AdoError saying, in the user's terms, why the query engine refused the table.
void Check(sqlite3* db, int rc) {
  // SQLITE_DONE and SQLITE_ROW are the successful results of sqlite3_step, so the same check wraps
  // exec, prepare and step.
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
  switch (rc) {
    case SQLITE_NOMEM:
    // The database lives in memory, so a full database is reported as a lack of memory.
    case SQLITE_FULL:
      throw AdoError("there is not enough memory for it.");
    case SQLITE_TOOBIG:
      throw AdoError("a cell holds a text longer than a query can read.");
    default:
      throw AdoError(std::string("the query engine refused it (") + sqlite3_errmsg(db) + ").");
  }
}

// Each column ORs in one bit per kind it meets; only a column whose bits are exactly one of
// kNumber, kDate or kBoolean gets that type.
enum KindBits : unsigned { kNumber = 1, kDate = 2, kBoolean = 4, kOther = 8 };

}  // namespace

std::vector<std::string> DecideFieldNames(const TableData& data, bool header) {
  const int columns = data.Columns();
  // Names start empty: header cells that are missing (skipped by ReadRow) or absent because there
  // are no rows stay empty and become F<n> below.
  std::vector<std::string> names(static_cast<size_t>(columns));
  if (header && data.Rows() > 0) {
    data.ReadRow(0, [&](int column, const excel::Variant& value) {
      names[static_cast<size_t>(column)] = FieldNameFromHeader(value);
    });
  }
  for (int c = 0; c < columns; ++c) {
    std::string& name = names[static_cast<size_t>(c)];
    if (Blank(name)) name = "F" + std::to_string(c + 1);
  }
  // A repeated name gets the lowest number that makes it unique.
  for (size_t c = 0; c < names.size(); ++c) {
    // Checks every other name, later ones included, so a new name cannot collide with a header
    // further right.
    auto taken = [&](const std::string& candidate) {
      for (size_t k = 0; k < names.size(); ++k) {
        if (k != c && excel::EqualsIgnoreCase(names[k], candidate)) return true;
      }
      return false;
    };
    // Only a name equal to an earlier one is renamed, so the first occurrence keeps its text. For
    // "A", "a", "A1": at c = 1 the candidate "a1" is taken by "A1" regardless of case, so it
    // becomes "a2".
    bool repeated = false;
    for (size_t k = 0; k < c; ++k)
      repeated = repeated || excel::EqualsIgnoreCase(names[k], names[c]);
    if (!repeated) continue;
    for (int n = 1;; ++n) {
      std::string candidate = names[c] + std::to_string(n);
      if (!taken(candidate)) {
        names[c] = candidate;
        break;
      }
    }
  }
  return names;
}

std::vector<ValueType> DecideFieldTypes(const TableData& data, bool header) {
  std::vector<unsigned> kinds(static_cast<size_t>(data.Columns()), 0);
  // The header row is skipped; a table holding only a header leaves every kinds entry at 0.
  for (int row = header ? 1 : 0; row < data.Rows(); ++row) {
    data.ReadRowKinds(row, [&](int column, excel::VariantKind kind) {
      unsigned bit = kind == excel::VariantKind::Number    ? kNumber
                     : kind == excel::VariantKind::Date    ? kDate
                     : kind == excel::VariantKind::Boolean ? kBoolean
                                                           : kOther;
      kinds[static_cast<size_t>(column)] |= bit;
    });
  }
  std::vector<ValueType> types;
  for (unsigned k : kinds) {
    // A zero entry (no values) and any mix of bits, such as numbers with dates, both fall through
    // to Text.
    types.push_back(k == kNumber    ? ValueType::Double
                    : k == kDate    ? ValueType::Date
                    : k == kBoolean ? ValueType::Boolean
                                    : ValueType::Text);
  }
  return types;
}

SourceTable LoadTable(sqlite3* db, const TableData& data, bool header,
                      const std::string& sql_name) {
  SourceTable table;
  table.sql_name = sql_name;
  table.field_names = DecideFieldNames(data, header);
  table.field_types = DecideFieldTypes(data, header);
  const int columns = data.Columns();

  // Columns are named by position through QuotedColumnName, so header texts never appear in the
  // SQL; the field names are kept in the SourceTable.
  std::string create = "CREATE TABLE \"" + sql_name + "\" (";
  std::string insert = "INSERT INTO \"" + sql_name + "\" VALUES (";
  for (int c = 0; c < columns; ++c) {
    ValueType type = table.field_types[static_cast<size_t>(c)];
    create += (c ? ", " : "") + QuotedColumnName(static_cast<size_t>(c)) + " " +
              (type == ValueType::Text      ? "TEXT COLLATE TEXT_CI"
               : type == ValueType::Boolean ? "INTEGER"
                                            : "REAL");
    // One placeholder per column; column c binds to parameter c + 1.
    insert += c ? ", ?" : "?";
  }
  if (columns == 0) create += "\"c0\" TEXT";  // SQLite needs a column; it is never selected
  create += ")";
  insert += ")";

  // One transaction from the creation on: a failure anywhere takes the table back whole.
  Check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
  SqliteStatement prepared;
  try {
    Check(db, sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr));
    // With no columns no insert is prepared, and the row loop below never runs.
    if (columns > 0) Check(db, sqlite3_prepare_v2(db, insert.c_str(), -1, prepared.Out(), nullptr));
    sqlite3_stmt* statement = prepared.get();
    std::string text;
    // `text` lives outside the lambda and is bound with SQLITE_TRANSIENT, so SQLite copies it and
    // the buffer can be reused for the next cell.
    auto bind_value = [&](int column, const excel::Variant& value) {
      int index = column + 1;
      switch (table.field_types[static_cast<size_t>(column)]) {
        case ValueType::Double:
          sqlite3_bind_double(statement, index, value.AsNumber());
          break;
        case ValueType::Date:
          sqlite3_bind_double(statement, index, value.AsDate().serial);
          break;
        case ValueType::Boolean:
          // True is stored as -1 and false as 0.
          sqlite3_bind_int(statement, index, value.AsBoolean() ? -1 : 0);
          break;
        default:
          if (value.IsText()) {
            const std::string& t = value.AsText();
            sqlite3_bind_text(statement, index, t.data(), static_cast<int>(t.size()),
                              SQLITE_TRANSIENT);
          } else {
            text = excel::ToText(value);
            sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
          }
          break;
      }
    };
    // Stored cells outlive the insert, so their texts are bound in place (SQLITE_STATIC)
    // instead of being copied twice, into a Variant and into SQLite.
    auto bind_cell = [&](int column, const excel::Cell& cell) {
      const int index = column + 1;
      const ValueType type = table.field_types[static_cast<size_t>(column)];
      // Only a cell whose kind matches the column's type is bound directly; any other, such as a
      // number in a text column, goes through bind_value's conversion.
      if ((type == ValueType::Double && cell.Kind() == excel::VariantKind::Number) ||
          (type == ValueType::Date && cell.Kind() == excel::VariantKind::Date)) {
        sqlite3_bind_double(statement, index, cell.Number());
      } else if (type == ValueType::Text && cell.Kind() == excel::VariantKind::Text) {
        std::string_view t = cell.TextView();
        sqlite3_bind_text(statement, index, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
      } else {
        bind_value(column, cell.Value());
      }
    };
    for (int row = header ? 1 : 0; columns > 0 && row < data.Rows(); ++row) {
      // The visitors skip empty cells, so clearing makes those parameters Null instead of leaving
      // the previous row's values bound.
      sqlite3_clear_bindings(statement);
      // ReadRowCells visits nothing when it returns false, so the row is never bound twice.
      if (!data.ReadRowCells(row, bind_cell)) data.ReadRow(row, bind_value);
      Check(db, sqlite3_step(statement));
      // Reset lets the same prepared insert be stepped for the next row.
      sqlite3_reset(statement);
    }
  } catch (...) {
    prepared.Finalize();
    // The rollback's result is ignored so that the original exception is the one rethrown.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  prepared.Finalize();
  const int committed = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  // A failed COMMIT leaves the transaction open; it is rolled back before Check throws, so no
  // table is returned.
  if (committed != SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  Check(db, committed);
  return table;
}

}  // namespace platform::adodb
