// The workbook provider: translation, lazy loading of tables and reading results back with
// the types the translator decided.
#include "platform/adodb/workbook/provider.h"

#include <sqlite3.h>

#include <utility>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/sql/functions/function_parts.h"
#include "platform/adodb/sql/functions/functions.h"
#include "platform/adodb/sql/sql_names.h"
#include "platform/adodb/workbook/distinct_scan.h"
#include "platform/adodb/workbook/sqlite_statement.h"
#include "platform/adodb/workbook/table_loader.h"
#include "platform/excel/conversions.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {
namespace {

// Text, Variant, Null and any other value type fall to VarWChar; Execute later retypes Variant and
// Null columns from the values they actually hold.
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

// The text pointer is fetched before the byte count, so the count measures the UTF-8 form just
// produced, and building the string from that count keeps embedded NUL characters.
std::string ColumnText(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

// One value as the result field's type reads it.
excel::Variant ReadValue(sqlite3_stmt* statement, int column, ValueType type) {
  // The storage class of the value, not the field's type, picks the branch. Integer and real
  // storage both count as numeric, so a Text field holding the integer 3 reads as
  // FormatNumber(3.0).
  int stored = sqlite3_column_type(statement, column);
  if (stored == SQLITE_NULL) return excel::Variant::Null();
  bool numeric = stored == SQLITE_INTEGER || stored == SQLITE_FLOAT;
  switch (type) {
    case ValueType::Text:
      if (numeric)
        return excel::Variant(excel::FormatNumber(sqlite3_column_double(statement, column)));
      return excel::Variant(ColumnText(statement, column));
    // A number is taken as a date serial directly. Text becomes a date only when ParseDate accepts
    // it, else the text is returned unchanged.
    case ValueType::Date: {
      if (numeric)
        return excel::Variant(excel::DateSerial{sqlite3_column_double(statement, column)});
      excel::DateSerial date;
      std::string text = ColumnText(statement, column);
      if (excel::ParseDate(text, &date)) return excel::Variant(date);
      return excel::Variant(text);
    }
    // Any nonzero number reads as true, 0 as false. Stored text passes through as text, not as a
    // boolean.
    case ValueType::Boolean:
      if (numeric) return excel::Variant(sqlite3_column_double(statement, column) != 0);
      return excel::Variant(ColumnText(statement, column));
    // Double and Integer fields both read every stored number through sqlite3_column_double, so an
    // Integer field yields doubles.
    default:
      if (numeric) return excel::Variant(sqlite3_column_double(statement, column));
      return excel::Variant(ColumnText(statement, column));
  }
}

}  // namespace

// A translated, prepared statement; finalized when destroyed.
struct WorkbookProvider::Statement {
  // Finalized with the struct, so a Prepare that throws, or a Describe that never runs the
  // statement, releases it.
  SqliteStatement handle;
  std::vector<OutputColumn> columns;
};

namespace {

// Why a step of a statement failed, in the user's terms.
std::string StepFailure(sqlite3* db, int rc) {
  // Only size and memory codes get fixed wording. Every other code reports SQLite's message, which
  // carries the host functions' own errors.
  switch (rc) {
    case SQLITE_TOOBIG:
      return "A text or value of the query would be longer than " + std::to_string(kMaxTextBytes) +
             " characters, the most a query can make.";
    case SQLITE_NOMEM:
      return "There is not enough memory to run the query.";
    case SQLITE_FULL:
      return "The query's intermediate results do not fit in memory.";
    default:
      // The host functions raise their errors in the user's terms ("Division by zero").
      return std::string(sqlite3_errmsg(db)) + ".";
  }
}

// The result fields of a translation; a Variant or Null column reads as text.
std::vector<ResultField> DeclaredFields(const std::vector<OutputColumn>& columns) {
  // Example: columns (A: Double, B: Variant, C: Null) declare Double, VarWChar, VarWChar. Describe
  // and cursors use this fixed typing, while Execute decides Variant and Null columns from the
  // rows it read.
  std::vector<ResultField> fields;
  for (const OutputColumn& column : columns) {
    DataType type = column.type == ValueType::Variant || column.type == ValueType::Null
                        ? DataType::VarWChar
                        : ToDataType(column.type);
    fields.push_back({column.name, type});
  }
  return fields;
}

}  // namespace

// With a pool, the database kept for this header flag is reused together with every table already
// loaded into it. Without one, a fresh database is used and dies with the provider.
WorkbookProvider::WorkbookProvider(std::shared_ptr<const TableSource> source, bool header,
                                   std::string display_name, std::shared_ptr<DatabasePool> pool)
    : source_(std::move(source)),
      header_(header),
      display_name_(std::move(display_name)),
      pool_(std::move(pool)),
      database_(pool_ ? pool_->Take(header_) : std::make_shared<LoadedDatabase>()) {}

// Give keeps the database only if the provider held the last reference. An open cursor still
// sharing it makes Give let it go, and it then closes with that cursor.
WorkbookProvider::~WorkbookProvider() {
  if (pool_) pool_->Give(header_, std::move(database_));
}

// Loaded tables are keyed by upper-cased name, so "Sheet1" and "SHEET1" load once and share one
// SQL table.
const SourceTable& WorkbookProvider::Resolve(const std::string& name) {
  std::string key = excel::UpperCase(name);
  auto& loaded = database_->tables;
  auto found = loaded.find(key);
  if (found != loaded.end()) return found->second;
  std::unique_ptr<TableData> data = source_->OpenTable(name);
  if (!data) {
    throw AdoError("Unknown table '" + name + "': the workbook " + display_name_ +
                   " has no sheet, name or range of that name.");
  }
  // SQL names are numbered by load order: with two tables loaded, the third gets SqlTableName(3).
  // The size text is built before loading so a failure can still cite it.
  const std::string sql_name = SqlTableName(loaded.size() + 1);
  const std::string size =
      std::to_string(data->Rows()) + " rows and " + std::to_string(data->Columns()) + " columns";
  try {
    SourceTable table = LoadTable(database_->db, *data, header_, sql_name);
    // std::map references stay valid across later insertions, so the returned reference survives
    // further loads.
    return loaded.emplace(key, std::move(table)).first->second;
  } catch (const AdoError& e) {
    // LoadTable took back what it had begun, so the next attempt starts clean.
    throw AdoError("The table '" + name + "' of the workbook " + display_name_ + " (" + size +
                   ") cannot be read for the query: " + e.what());
  } catch (const std::bad_alloc&) {
    // A bad_alloc during loading becomes an AdoError naming the table and its size.
    throw AdoError("There is not enough memory to read the table '" + name + "' of the workbook " +
                   display_name_ + " (" + size + ") for the query.");
  }
}

// Returns the translated SQL text without preparing it on the database.
std::string WorkbookProvider::TranslateOnly(std::string_view sql) {
  return TranslateSql(sql, *this).sql;
}

// The distinct scan is tried only when the caller passes a filter slot. When DistinctScanSql
// offers alternative SQL, that SQL replaces the translation and the engaged filter tells Execute
// to drop repeated rows.
WorkbookProvider::Statement WorkbookProvider::Prepare(std::string_view sql,
                                                      std::optional<DistinctFilter>* distinct) {
  Translation translation = TranslateSql(sql, *this);
  if (distinct != nullptr) {
    if (std::optional<std::string> scan = DistinctScanSql(sql, translation)) {
      translation.sql = std::move(*scan);
      distinct->emplace();
    }
  }
  Statement statement;
  statement.columns = std::move(translation.columns);
  sqlite3* db = database_->db;
  const int rc =
      sqlite3_prepare_v2(db, translation.sql.c_str(), -1, statement.handle.Out(), nullptr);
  if (rc == SQLITE_OK) return statement;
  // Nesting overflows are recognised only by SQLite's message text, since their result code says
  // nothing specific.
  std::string message = sqlite3_errmsg(db);
  // SQLite's parser has a fixed stack and its expression trees a fixed depth: a statement
  // within the dialect's nesting bound can still exceed them after translation.
  if (message == "parser stack overflow" || message.rfind("Expression tree is too large", 0) == 0) {
    throw AdoError(
        "The query is too complex: its expressions nest too deeply for the query "
        "engine. Nest them less deeply or split the query.");
  }
  // Out-of-memory is checked after the nesting messages, so an overflow reported together with
  // SQLITE_NOMEM still reads as "too complex".
  if (rc == SQLITE_NOMEM) throw AdoError("There is not enough memory to prepare the query.");
  throw AdoError("The query cannot run: " + message + ".");
}

// The statement is prepared but never stepped, so no rows are read, though preparing may load the
// tables it names.
std::vector<ResultField> WorkbookProvider::Describe(std::string_view sql) {
  return DeclaredFields(Prepare(sql).columns);
}

namespace {

// Holds the database it reads, so the statement stays valid when its provider goes first
// (the database then goes with the cursor instead of to the pool).
class WorkbookCursor : public ResultCursor {
 public:
  // The cursor keeps its own reference to the database, and db_ is a raw copy of that database's
  // handle, valid as long as database_ lives.
  WorkbookCursor(std::shared_ptr<LoadedDatabase> database, SqliteStatement statement,
                 std::vector<OutputColumn> columns)
      : database_(std::move(database)),
        db_(database_->db),
        statement_(std::move(statement)),
        columns_(std::move(columns)),
        fields_(DeclaredFields(columns_)) {}
  const std::vector<ResultField>& Fields() const override { return fields_; }
  // Once done_ is set by the end or by an error, later calls return false without stepping the
  // finished statement again.
  bool Next(std::vector<excel::Variant>& record) override {
    if (done_) return false;
    const int rc = sqlite3_step(statement_.get());
    if (rc == SQLITE_DONE) {
      done_ = true;
      return false;
    }
    if (rc != SQLITE_ROW) {
      done_ = true;
      throw AdoError(StepFailure(db_, rc));
    }
    // The caller's vector is reused, resized to the column count, and every slot is overwritten.
    record.resize(columns_.size());
    for (size_t c = 0; c < columns_.size(); ++c) {
      record[c] = ReadValue(statement_.get(), static_cast<int>(c), columns_[c].type);
    }
    return true;
  }

 private:
  std::shared_ptr<LoadedDatabase> database_;
  sqlite3* db_;
  SqliteStatement statement_;  // declared after database_, so finalized before it goes
  std::vector<OutputColumn> columns_;
  std::vector<ResultField> fields_;
  bool done_ = false;
};

}  // namespace

// The database is shared with the cursor rather than moved, so the provider keeps loading tables
// into it. Unlike Execute, a cursor applies no distinct scan.
std::unique_ptr<ResultCursor> WorkbookProvider::OpenCursor(std::string_view sql) {
  Statement statement = Prepare(sql);
  return std::make_unique<WorkbookCursor>(database_, std::move(statement.handle),
                                          std::move(statement.columns));
}

ResultSet WorkbookProvider::Execute(std::string_view sql) {
  std::optional<DistinctFilter> distinct;
  Statement statement = Prepare(sql, &distinct);
  sqlite3_stmt* handle = statement.handle.get();
  ResultSet result;
  const int columns = static_cast<int>(statement.columns.size());
  int rc;
  try {
    // Rows repeating an earlier first column are skipped only when Prepare engaged the distinct
    // filter.
    while ((rc = sqlite3_step(handle)) == SQLITE_ROW) {
      if (distinct && !distinct->FirstSeen(handle, 0)) continue;
      std::vector<excel::Variant> record;
      record.reserve(static_cast<size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        record.push_back(ReadValue(handle, c, statement.columns[static_cast<size_t>(c)].type));
      }
      result.records.push_back(std::move(record));
    }
  } catch (const std::bad_alloc&) {
    throw AdoError("There is not enough memory to hold the query's result (" +
                   std::to_string(result.records.size()) + " records read so far).");
  }
  // Any code other than SQLITE_DONE ends the loop and is reported here, after any records read so
  // far are discarded.
  if (rc != SQLITE_DONE) throw AdoError(StepFailure(database_->db, rc));

  for (int c = 0; c < columns; ++c) {
    const OutputColumn& column = statement.columns[static_cast<size_t>(c)];
    ResultField field{column.name, ToDataType(column.type)};
    // Example: values 1, Null, 2.5 make Double. Values 1 and "a" make VarWChar, with 1 rewritten
    // as text. A column of only Nulls has no values, so it is VarWChar with nothing converted.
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

std::vector<TableEntry> WorkbookProvider::ListTables() { return source_->ListTables(); }

// Without a table name, every listed table is described. Columns are numbered from 1 within each
// table.
std::vector<ColumnEntry> WorkbookProvider::ListColumns(const std::optional<std::string>& table) {
  std::vector<std::string> names;
  if (table) {
    names.push_back(*table);
  } else {
    for (const TableEntry& entry : source_->ListTables()) names.push_back(entry.name);
  }
  std::vector<ColumnEntry> columns;
  for (const std::string& name : names) {
    std::vector<std::string> fields;
    // A table already loaded reports the field names it was loaded with. Any other table is opened
    // only to decide its names under the header flag, and is not loaded into the database.
    if (auto loaded = database_->tables.find(excel::UpperCase(name));
        loaded != database_->tables.end()) {
      fields = loaded->second.field_names;
    } else if (std::unique_ptr<TableData> data = source_->OpenTable(name)) {
      fields = DecideFieldNames(*data, header_);
    }
    for (size_t i = 0; i < fields.size(); ++i) {
      columns.push_back({name, std::move(fields[i]), static_cast<int>(i + 1)});
    }
  }
  return columns;
}

}  // namespace platform::adodb
