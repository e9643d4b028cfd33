// RowWriter: a result (field names, then records) written to a stream as an aligned table,
// CSV, a JSON array of objects or JSON lines. CSV and JSON go out record by record, so a
// long result is never held twice; the table waits for its rows to measure the columns.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/excel/variant.h"

namespace app::cli {

enum class OutputFormat { Table, Csv, Json, Jsonl };

// Dates as ISO 8601 ("2024-01-05", "2024-01-05T10:30:00") or as the host writes them
// ("05.01.2024", "05.01.2024 10:30:00").
enum class DateStyle { Iso, Host };

class RowWriter {
 public:
  RowWriter(std::ostream& out, OutputFormat format, DateStyle dates);
  // Starts the result. Must come once, before the records.
  void Begin(const std::vector<std::string>& fields);
  // One record, a value per field (missing values are empty).
  void Record(const std::vector<platform::excel::Variant>& values);
  // Ends the result: the JSON array closes, the table is printed.
  void End();

  // JSON always parses: numbers that are not finite become null, invalid UTF-8 becomes
  // U+FFFD, control characters are escaped. Keys repeated in a result get "_2", "_3"...
  static std::string JsonString(std::string_view text);

 private:
  std::string Text(const platform::excel::Variant& value) const;
  std::string JsonValue(const platform::excel::Variant& value) const;
  void PrintTable();

  std::ostream& out_;
  OutputFormat format_;
  DateStyle dates_;
  std::vector<std::string> fields_;
  std::vector<std::string> keys_;  // JSON keys, made unique
  long records_ = 0;
  // The aligned table's cells; numbers are right-aligned.
  std::vector<std::vector<std::string>> cells_;
  std::vector<std::vector<bool>> numeric_;
};

// Columns a text takes on a terminal: East Asian wide and fullwidth characters and emoji
// take two, combining marks and other zero-width characters none, the rest one.
size_t DisplayWidth(std::string_view text);

}  // namespace app::cli
