// Aligned tables, CSV, JSON and JSON lines for the command line.
#include "app/cli/row_writer.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <set>

#include "platform/excel/conversions.h"
#include "platform/excel/unicode.h"

namespace app::cli {
namespace {

namespace excel = platform::excel;

// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Each decoded code point is re-encoded into a buffer of U8_MAX_LENGTH bytes, the most one code
  // point can take, which the unchecked append macro relies on.
  for (char32_t c : excel::DecodeUtf8(text)) {
    char buf[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(buf, length, static_cast<UChar32>(c));
    out.append(buf, static_cast<size_t>(length));
  }
  return out;
}

std::string IsoDate(excel::DateSerial date) {
  double serial = date.serial;
  double day = std::floor(serial);
  // The fraction of the day is rounded to whole seconds: .5 gives 43200, printed as T12:00:00. A
  // time that rounds up to 86400 rolls over to midnight of the next day.
  long long seconds = std::llround((serial - day) * 86400.0);
  if (seconds >= 86400) {
    day += 1;
    seconds -= 86400;
  }
  int y = 0, m = 0, d = 0;
  excel::YmdFromSerial(day, &y, &m, &d);
  char buf[40];
  // Midnight, including a value with no time part, prints as the date alone.
  if (seconds == 0) {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  } else {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02lld:%02lld:%02lld", y, m, d, seconds / 3600,
                  seconds / 60 % 60, seconds % 60);
  }
  return buf;
}

std::string CsvField(const std::string& text) {
  // Only a field holding a comma, a quote or a line break is quoted, with inner quotes doubled:
  // a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// A cell of the aligned table: one line, tabs and line breaks as blanks.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return text;
}

}  // namespace

size_t DisplayWidth(std::string_view text) {
  size_t width = 0;
  for (char32_t c : excel::DecodeUtf8(text)) {
    const UChar32 cp = static_cast<UChar32>(c);
    // Combining and enclosing marks, format characters and control characters take no column, so
    // an e followed by a combining acute counts as 1.
    const int8_t category = u_charType(cp);
    if (category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK ||
        category == U_FORMAT_CHAR || category == U_CONTROL_CHAR) {
      continue;
    }
    const int east_asian = u_getIntPropertyValue(cp, UCHAR_EAST_ASIAN_WIDTH);
    if (east_asian == U_EA_WIDE || east_asian == U_EA_FULLWIDTH ||
        u_hasBinaryProperty(cp, UCHAR_EMOJI_PRESENTATION)) {
      width += 2;
    } else {
      width += 1;
    }
  }
  return width;
}

std::string RowWriter::JsonString(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : ValidUtf8(text)) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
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

RowWriter::RowWriter(std::ostream& out, OutputFormat format, DateStyle dates)
    : out_(out), format_(format), dates_(dates) {}

std::string RowWriter::Text(const excel::Variant& value) const {
  if (value.IsDate() && dates_ == DateStyle::Iso) return IsoDate(value.AsDate());
  return ValidUtf8(excel::ToText(value));
}

std::string RowWriter::JsonValue(const excel::Variant& value) const {
  switch (value.Kind()) {
    case excel::VariantKind::Empty:
    case excel::VariantKind::Null:
      return "null";
    case excel::VariantKind::Number:
      // NaN and infinities have no JSON form, so they become null; dates and text fall to the
      // default case and become strings.
      return std::isfinite(value.AsNumber()) ? excel::FormatNumber(value.AsNumber()) : "null";
    case excel::VariantKind::Boolean:
      return value.AsBoolean() ? "true" : "false";
    default:
      return JsonString(Text(value));
  }
}

void RowWriter::Begin(const std::vector<std::string>& fields) {
  fields_ = fields;
  std::set<std::string> used;
  for (const std::string& field : fields_) {
    std::string key = field;
    // A repeated name gets the first free suffix: the fields id, id, id_2 give the keys id, id_2
    // and then id_2_2, because id_2 is already taken by then.
    for (int n = 2; used.count(key) != 0; ++n) key = field + "_" + std::to_string(n);
    used.insert(key);
    keys_.push_back(JsonString(key));
  }
  if (format_ == OutputFormat::Csv) {
    for (size_t i = 0; i < fields_.size(); ++i)
      out_ << (i ? "," : "") << CsvField(ValidUtf8(fields_[i]));
    out_ << "\n";
  } else if (format_ == OutputFormat::Json) {
    out_ << "[";
  } else if (format_ == OutputFormat::Table) {
    std::vector<std::string> header;
    for (const std::string& field : fields_) header.push_back(OneLine(ValidUtf8(field)));
    // The header is row 0 of the table's cells and is never marked numeric; PrintTable relies on
    // this row order.
    cells_.push_back(std::move(header));
    numeric_.emplace_back(fields_.size(), false);
  }
}

void RowWriter::Record(const std::vector<excel::Variant>& values) {
  // Missing values read as empty and values beyond the fields are ignored, so every row has
  // exactly one cell per field.
  auto value = [&values](size_t i) { return i < values.size() ? values[i] : excel::Variant(); };
  switch (format_) {
    case OutputFormat::Csv:
      for (size_t i = 0; i < fields_.size(); ++i)
        out_ << (i ? "," : "") << CsvField(Text(value(i)));
      out_ << "\n";
      break;
    case OutputFormat::Json:
    case OutputFormat::Jsonl: {
      std::string object = "{";
      for (size_t i = 0; i < fields_.size(); ++i) {
        object += (i ? ", " : "") + keys_[i] + ": " + JsonValue(value(i));
      }
      object += "}";
      // The separator is written before each object, so no trailing comma appears: the first
      // record gets only a line break, and later ones get a comma first.
      if (format_ == OutputFormat::Json) out_ << (records_ ? ",\n " : "\n ");
      out_ << object;
      if (format_ == OutputFormat::Jsonl) out_ << "\n";
      break;
    }
    case OutputFormat::Table: {
      std::vector<std::string> row;
      std::vector<bool> numeric;
      for (size_t i = 0; i < fields_.size(); ++i) {
        row.push_back(OneLine(Text(value(i))));
        numeric.push_back(value(i).IsNumber());
      }
      cells_.push_back(std::move(row));
      numeric_.push_back(std::move(numeric));
      break;
    }
  }
  ++records_;
}

void RowWriter::End() {
  // An empty result closes as [] on one line.
  if (format_ == OutputFormat::Json) out_ << (records_ ? "\n]\n" : "]\n");
  if (format_ == OutputFormat::Table) PrintTable();
  out_.flush();
}

void RowWriter::PrintTable() {
  const size_t columns = fields_.size();
  std::vector<size_t> widths(columns, 0);
  // A column whose values are all numbers has its header right-aligned as well.
  std::vector<bool> numeric_column(columns, records_ > 0);
  for (size_t r = 0; r < cells_.size(); ++r) {
    for (size_t i = 0; i < columns; ++i) {
      widths[i] = std::max(widths[i], DisplayWidth(cells_[r][i]));
      if (r > 0 && !numeric_[r][i] && !cells_[r][i].empty()) numeric_column[i] = false;
    }
  }
  for (size_t r = 0; r < cells_.size(); ++r) {
    std::string line;
    for (size_t i = 0; i < columns; ++i) {
      const std::string& text = cells_[r][i];
      const std::string pad(widths[i] - DisplayWidth(text), ' ');
      const bool right = r == 0 ? numeric_column[i] : numeric_[r][i];
      // Padding comes from DisplayWidth, so wide characters line up; left-aligned text in the last
      // column gets no trailing blanks.
      line += (i ? " | " : "") + (right ? pad + text : text + (i + 1 < columns ? pad : ""));
    }
    out_ << line << "\n";
    if (r == 0) {
      // The rule under the header uses -+- where the rows use " | ", so the three-character
      // separators line up.
      for (size_t i = 0; i < columns; ++i) out_ << (i ? "-+-" : "") << std::string(widths[i], '-');
      out_ << "\n";
    }
  }
}

}  // namespace app::cli
