// Aligned tables, CSV and JSON for the command line.
#include "app/cli/table_printer.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "platform/excel/conversions.h"
#include "platform/excel/unicode.h"

namespace app::cli {
namespace {

namespace excel = platform::excel;

// Display width: one column per code point (enough for the alphabets reports use).
size_t Width(const std::string& text) { return excel::DecodeUtf8(text).size(); }

// Table-mode cell text: newline, carriage return and tab would break a row onto another line or
// shift its columns, so each becomes one space, and "a\tb" prints as "a b".
std::string Cell(const excel::Variant& v) {
  std::string text = excel::ToText(v);
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return text;
}

// A field is quoted only when it holds a comma, quote, CR or LF, and each quote inside is doubled,
// so a"b becomes "a""b". Plain text passes through unchanged.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  // Reading the bytes as unsigned char keeps UTF-8 bytes above 0x7F out of the control-character
  // branch, so they are copied unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Empty and null cells become JSON null, and numbers and booleans stay unquoted. Every other kind
// is written as its text in a JSON string.
std::string JsonValue(const excel::Variant& v) {
  switch (v.Kind()) {
    case excel::VariantKind::Empty:
    case excel::VariantKind::Null:
      return "null";
    case excel::VariantKind::Number:
      return excel::FormatNumber(v.AsNumber());
    case excel::VariantKind::Boolean:
      return v.AsBoolean() ? "true" : "false";
    default:
      return JsonString(excel::ToText(v));
  }
}

}  // namespace

// On an unknown word the function returns false and *format keeps whatever it held before.
bool ParseOutputFormat(const std::string& text, OutputFormat* format) {
  if (text == "table") *format = OutputFormat::Table;
  else if (text == "csv") *format = OutputFormat::Csv;
  else if (text == "json") *format = OutputFormat::Json;
  else return false;
  return true;
}

void PrintRows(std::ostream& out, OutputFormat format, const std::vector<std::string>& fields,
               const std::vector<std::vector<excel::Variant>>& records) {
  // In CSV each record is written with as many fields as it has, with no padding to the header's
  // count.
  if (format == OutputFormat::Csv) {
    for (size_t i = 0; i < fields.size(); ++i) out << (i ? "," : "") << CsvField(fields[i]);
    out << "\n";
    for (const auto& record : records) {
      for (size_t i = 0; i < record.size(); ++i) {
        out << (i ? "," : "") << CsvField(excel::ToText(record[i]));
      }
      out << "\n";
    }
    return;
  }
  // The field names and the rows go into one object, with one row per line. An empty record list
  // closes as "rows": [].
  if (format == OutputFormat::Json) {
    out << "{\"fields\": [";
    for (size_t i = 0; i < fields.size(); ++i) out << (i ? ", " : "") << JsonString(fields[i]);
    out << "],\n \"rows\": [";
    for (size_t r = 0; r < records.size(); ++r) {
      out << (r ? ",\n  [" : "\n  [");
      for (size_t i = 0; i < records[r].size(); ++i) {
        out << (i ? ", " : "") << JsonValue(records[r][i]);
      }
      out << "]";
    }
    out << (records.empty() ? "]}\n" : "\n ]}\n");
    return;
  }
  // Row 0 of cells is the header, so the widths take it into account and the dash rule under it is
  // as wide as the widest cell.
  std::vector<std::vector<std::string>> cells;
  cells.push_back(fields);
  for (const auto& record : records) {
    std::vector<std::string> row;
    for (const auto& v : record) row.push_back(Cell(v));
    cells.push_back(std::move(row));
  }
  // Only as many columns as the header has are measured and printed. Extra cells in a record are
  // dropped, and missing ones print empty.
  std::vector<size_t> widths(fields.size(), 0);
  for (const auto& row : cells) {
    for (size_t i = 0; i < row.size() && i < widths.size(); ++i) {
      widths[i] = std::max(widths[i], Width(row[i]));
    }
  }
  auto print_row = [&](const std::vector<std::string>& row) {
    for (size_t i = 0; i < widths.size(); ++i) {
      std::string text = i < row.size() ? row[i] : "";
      out << (i ? " | " : "") << text;
      // The last column gets no trailing padding. With widths 3 and 5, the row "a","bc" prints as
      // "a   | bc".
      if (i + 1 < widths.size()) out << std::string(widths[i] - Width(text), ' ');
    }
    out << "\n";
  };
  print_row(cells[0]);
  // Columns in the rule are joined with "-+-", which lines up under the " | " breaks of the rows.
  for (size_t i = 0; i < widths.size(); ++i) out << (i ? "-+-" : "") << std::string(widths[i], '-');
  out << "\n";
  for (size_t r = 1; r < cells.size(); ++r) print_row(cells[r]);
}

}  // namespace app::cli
