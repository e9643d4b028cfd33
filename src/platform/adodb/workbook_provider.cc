// The workbook provider: translation, lazy loading of tables and reading results back with
// the types the translator decided.
#include "platform/adodb/workbook_provider.h"

#include <sqlite3.h>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/host_function_parts.h"
#include "platform/adodb/host_functions.h"
#include "platform/adodb/table_loader.h"
#include "platform/excel/conversions.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {
namespace {

// Text, Variant, Null and any other type fall to VarWChar here; Execute then settles Variant and
// Null columns from their values.
DataType ToDataType(ValueType type) {
  switch (type) {
    case ValueType::Double:
      return DataType::Double;
    case ValueType::Integer:
      return DataType::Integer;
    case ValueType::Boolean:
      return DataType::Boolean;
    case ValueType::Date:
      return DataType::Date;
    default:
      return DataType::VarWChar;
  }
}

// The byte count is asked for after the text, so it measures the UTF-8 form just fetched. Using
// that length keeps any embedded NUL bytes.
std::string ColumnText(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

// One value as the result field's type reads it.
excel::Variant ReadValue(sqlite3_stmt* statement, int column, ValueType type) {
  // The stored type is checked first, so a SQL NULL reads as Null whatever the column's declared
  // type. Integers and floats are both read as double.
  int stored = sqlite3_column_type(statement, column);
  if (stored == SQLITE_NULL) return excel::Variant::Null();
  bool numeric = stored == SQLITE_INTEGER || stored == SQLITE_FLOAT;
  switch (type) {
    case ValueType::Text:
      // A number in a text column becomes its formatted text, so a computed 3 reads as the text
      // FormatNumber gives for 3.
      if (numeric) return excel::Variant(excel::FormatNumber(sqlite3_column_double(statement, column)));
      return excel::Variant(ColumnText(statement, column));
    case ValueType::Date: {
      // A number in a date column is taken as a date serial. Text is parsed as a date and kept as
      // text when it does not parse.
      if (numeric) return excel::Variant(excel::DateSerial{sqlite3_column_double(statement, column)});
      excel::DateSerial date;
      std::string text = ColumnText(statement, column);
      if (excel::ParseDate(text, &date)) return excel::Variant(date);
      return excel::Variant(text);
    }
    case ValueType::Boolean:
      // Any nonzero number is True, and zero is False.
      if (numeric) return excel::Variant(sqlite3_column_double(statement, column) != 0);
      return excel::Variant(ColumnText(statement, column));
    default:
      // Double, Integer, Variant and Null columns keep numbers as doubles and text as text;
      // Execute may turn Variant and Null columns into text later.
      if (numeric) return excel::Variant(sqlite3_column_double(statement, column));
      return excel::Variant(ColumnText(statement, column));
  }
}

}  // namespace

// The handle is released here on every failure path because the destructor does not run when a
// constructor throws.
WorkbookProvider::WorkbookProvider(std::shared_ptr<const TableSource> source, bool header,
                                   std::string display_name)
    : source_(std::move(source)), header_(header), display_name_(std::move(display_name)) {
  if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // SQLite may hand back a handle even when opening fails; its message is read before the handle
    // is closed.
    std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw AdoError("Cannot open the query engine: " + message);
  }
  try {
    RegisterHostFunctions(db_);
    // Caps the length of every text or blob the engine builds at kMaxTextBytes. Going past it
    // fails a step with SQLITE_TOOBIG, which Execute reports.
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, static_cast<int>(kMaxTextBytes));
    // Sorting for GROUP BY, DISTINCT and ORDER BY stays in memory instead of spilling to
    // temporary files. Large pages make loading a big sheet and scanning it cheaper: fewer
    // pages to allocate, link and walk.
    sqlite3_exec(db_,
                 "PRAGMA page_size = 65536; PRAGMA temp_store = MEMORY; "
                 "PRAGMA cache_size = -262144",
                 nullptr, nullptr, nullptr);
  } catch (...) {
    // RegisterHostFunctions or sqlite3_limit may throw; closing here keeps the handle from leaking
    // before the exception goes on.
    sqlite3_close(db_);
    throw;
  }
}

WorkbookProvider::~WorkbookProvider() { sqlite3_close(db_); }

const SourceTable& WorkbookProvider::Resolve(const std::string& name) {
  // Names are matched without regard to case, so "Sheet1$" and "SHEET1$" share one load. The
  // source still receives the name as written.
  std::string key = excel::UpperCase(name);
  auto found = loaded_.find(key);
  if (found != loaded_.end()) return found->second;
  std::unique_ptr<TableData> data = source_->OpenTable(name);
  // A failed lookup is not remembered, so the same unknown name is looked up again on each use.
  if (!data) {
    throw AdoError("Unknown table '" + name + "': the workbook " + display_name_ +
                   " has no sheet, name or range of that name.");
  }
  // Entries are never removed, so numbering by count gives each load a distinct SQL name: tbl_1,
  // tbl_2, and so on. If LoadTable throws, loaded_ is left as it was.
  std::string sql_name = "tbl_" + std::to_string(loaded_.size() + 1);
  SourceTable table = LoadTable(db_, *data, header_, sql_name);
  // The returned reference stays valid for the provider's life because std::map never moves its
  // nodes.
  return loaded_.emplace(key, std::move(table)).first->second;
}

std::string WorkbookProvider::TranslateOnly(std::string_view sql) {
  // TranslateSql resolves table names through this provider, so translating alone already loads
  // every table the statement names.
  return TranslateSql(sql, *this).sql;
}

ResultSet WorkbookProvider::Execute(std::string_view sql) {
  Translation translation = TranslateSql(sql, *this);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, translation.sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    std::string message = sqlite3_errmsg(db_);
    sqlite3_finalize(statement);
    // SQLite's parser has a fixed stack and its expression trees a fixed depth: a statement
    // within the dialect's nesting bound can still exceed them after translation.
    if (message == "parser stack overflow" || message.rfind("Expression tree is too large", 0) == 0) {
      throw AdoError("The query is too complex: its expressions nest too deeply for the query "
                     "engine (" + message + "). Nest them less deeply or split the query.");
    }
    throw AdoError("The query cannot run: " + message + ".");
  }
  ResultSet result;
  const int columns = static_cast<int>(translation.columns.size());
  int rc;
  // Each record holds one value per translated output column, read by position with the type the
  // translator chose for it.
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    std::vector<excel::Variant> record;
    record.reserve(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
      record.push_back(ReadValue(statement, c, translation.columns[static_cast<size_t>(c)].type));
    }
    result.records.push_back(std::move(record));
  }
  // A failure partway through stepping discards the rows already read; only the error is reported.
  if (rc != SQLITE_DONE) {
    std::string message = sqlite3_errmsg(db_);
    sqlite3_finalize(statement);
    if (rc == SQLITE_TOOBIG) {
      message = "A text or value of the query would be longer than " +
                std::to_string(kMaxTextBytes) + " characters, the most a query can make";
    }
    throw AdoError(message + ".");
  }
  sqlite3_finalize(statement);

  for (int c = 0; c < columns; ++c) {
    const OutputColumn& column = translation.columns[static_cast<size_t>(c)];
    ResultField field{column.name, ToDataType(column.type)};
    // For example, values 1, Null and 2.5 make a Double field. Values 1 and "a" make a VarWChar
    // field, and the 1 is rewritten as its text. A column that is entirely Null becomes VarWChar
    // with its values left Null.
    if (column.type == ValueType::Variant || column.type == ValueType::Null) {
      // Decided from the values, as a sheet column is: all numbers, or else text.
      bool all_numbers = true, any = false;
      for (const auto& record : result.records) {
        const excel::Variant& v = record[static_cast<size_t>(c)];
        if (v.IsNull()) continue;
        any = true;
        all_numbers = all_numbers && v.IsNumber();
      }
      if (any && all_numbers) {
        field.type = DataType::Double;
      } else {
        field.type = DataType::VarWChar;
        for (auto& record : result.records) {
          excel::Variant& v = record[static_cast<size_t>(c)];
          if (!v.IsNull() && !v.IsText()) v = excel::Variant(excel::ToText(v));
        }
      }
    }
    result.fields.push_back(std::move(field));
  }
  return result;
}

// Table listing needs no database: it comes straight from the source, and nothing is loaded.
std::vector<TableEntry> WorkbookProvider::ListTables() { return source_->ListTables(); }

}  // namespace platform::adodb
