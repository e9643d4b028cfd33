// Type mapping, binding and value conversion of ODBC result columns.
#include "platform/adodb/odbc/column.h"

#include <sqlext.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstring>
#include <optional>

#include "platform/adodb/ado_error.h"
#include "platform/excel/conversions.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {
namespace {

// A number in the text form databases give decimals ("-1250.75", "1e3"); false otherwise.
bool ParseDecimal(std::string_view view, double* out) {
  while (!view.empty() && view.front() == ' ') view.remove_prefix(1);
  while (!view.empty() && view.back() == ' ') view.remove_suffix(1);
  if (!view.empty() && view.front() == '+') view.remove_prefix(1);
  auto [ptr, ec] = std::from_chars(view.data(), view.data() + view.size(), *out);
  return ec == std::errc() && ptr == view.data() + view.size();
}

// The boolean a text stands for, compared as the upper-cased text; nullopt for another text.
// ASCII texts are compared without building the upper-cased copy.
std::optional<bool> ParseBooleanText(std::string_view text) {
  static constexpr std::string_view kTrue[] = {"1", "T", "TRUE", "Y", "YES"};
  static constexpr std::string_view kFalse[] = {"0", "F", "FALSE", "N", "NO"};
  bool ascii = std::all_of(text.begin(), text.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  std::string upper;
  if (ascii) {
    if (text.size() > 5) return std::nullopt;
    upper.assign(text);  // at most five characters: no allocation
    for (char& c : upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  } else {
    // Some letters outside ASCII upper-case to ASCII ones (the long s to "S").
    upper = excel::UpperCase(text);
  }
  if (std::find(std::begin(kTrue), std::end(kTrue), upper) != std::end(kTrue)) return true;
  if (std::find(std::begin(kFalse), std::end(kFalse), upper) != std::end(kFalse)) return false;
  return std::nullopt;
}

// `text` with the decimal point of the process's numeric locale (a comma in many) turned into
// the C locale's point; nullopt when the locale's point is the C one or `text` lacks it. Some
// drivers (psqlODBC) write the locale's point into the numbers they hand over as text, as
// strtod in the same process would read them.
std::optional<std::string> WithPointOfC(std::string_view text) {
  const char point = std::localeconv()->decimal_point[0];
  const size_t at = text.find(point);
  if (point == '.' || point == '\0' || at == std::string_view::npos) return std::nullopt;
  std::string c_text(text);
  c_text[at] = '.';
  return c_text;
}

double TimeFraction(int hour, int minute, int second, double nanoseconds) {
  return (hour * 3600.0 + minute * 60.0 + second + nanoseconds / 1e9) / 86400.0;
}

// The buffer for character data of `declared` units (0: not known) taking `bytes_per_unit`
// bytes each at most, with room for the terminating zero.
size_t CharacterWidth(SQLULEN declared, size_t bytes_per_unit) {
  constexpr size_t kNarrowest = 16;
  if (declared == 0 || declared > kOdbcTextBufferBytes) return kOdbcTextBufferBytes;
  return std::clamp(static_cast<size_t>(declared) * bytes_per_unit + 1, kNarrowest,
                    kOdbcTextBufferBytes);
}

bool IsBinaryType(SQLSMALLINT sql_type) {
  return sql_type == SQL_BINARY || sql_type == SQL_VARBINARY || sql_type == SQL_LONGVARBINARY;
}

}  // namespace

OdbcDriverTypes DriverTypesFor(std::string_view driver_name) {
  constexpr std::string_view kPsqlOdbc = "psqlodbc";
  OdbcDriverTypes types;
  if (driver_name.size() >= kPsqlOdbc.size() &&
      excel::EqualsIgnoreCase(driver_name.substr(0, kPsqlOdbc.size()), kPsqlOdbc)) {
    types.booleans_as_bits = true;
    types.doubles_as_text = true;
    types.describe_from_result = true;
  }
  return types;
}

OdbcColumn ClassifyColumn(std::string name, SQLSMALLINT sql_type, SQLULEN declared_size,
                          std::string_view type_name, OdbcDriverTypes driver) {
  OdbcColumn column;
  column.name = std::move(name);
  auto set = [&](OdbcValueKind kind, DataType type, SQLSMALLINT c_type, size_t width) {
    column.kind = kind;
    column.type = type;
    column.c_type = c_type;
    column.width = width;
  };
  // Characters of UTF-8 take up to four bytes; a binary byte comes as two hexadecimal digits;
  // a decimal's digits come with a sign, a point and perhaps an exponent.
  const size_t text_width = CharacterWidth(declared_size, IsBinaryType(sql_type) ? 2 : 4);
  switch (sql_type) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
      set(OdbcValueKind::Integer, DataType::Integer, SQL_C_SBIGINT, sizeof(SQLBIGINT));
      break;
    case SQL_REAL:
      set(OdbcValueKind::Real, DataType::Double, SQL_C_FLOAT, sizeof(SQLREAL));
      break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
      if (driver.doubles_as_text && excel::EqualsIgnoreCase(type_name, "float8")) {
        // The longest form of a double ("-2.2250738585072014e-308") with room to spare.
        set(OdbcValueKind::Decimal, DataType::Double, SQL_C_CHAR, 32);
      } else {
        set(OdbcValueKind::Double, DataType::Double, SQL_C_DOUBLE, sizeof(SQLDOUBLE));
      }
      break;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
      set(OdbcValueKind::Decimal, DataType::Double, SQL_C_CHAR,
          declared_size == 0 ? kOdbcTextBufferBytes : CharacterWidth(declared_size + 8, 1));
      break;
    case SQL_BIT:
      set(OdbcValueKind::Boolean, DataType::Boolean, SQL_C_BIT, sizeof(unsigned char));
      break;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIMESTAMP:
      set(OdbcValueKind::Timestamp, DataType::Date, SQL_C_TYPE_TIMESTAMP,
          sizeof(SQL_TIMESTAMP_STRUCT));
      break;
    case SQL_TYPE_TIME:
    case SQL_TIME:
      set(OdbcValueKind::Time, DataType::Date, SQL_C_TYPE_TIME, sizeof(SQL_TIME_STRUCT));
      break;
    default:
      set(OdbcValueKind::Text, DataType::VarWChar, SQL_C_CHAR, text_width);
      break;
  }
  if (column.kind == OdbcValueKind::Text && (excel::EqualsIgnoreCase(type_name, "bool") ||
                                             excel::EqualsIgnoreCase(type_name, "boolean"))) {
    if (driver.booleans_as_bits) {
      set(OdbcValueKind::Boolean, DataType::Boolean, SQL_C_BIT, sizeof(unsigned char));
    } else {
      set(OdbcValueKind::BooleanText, DataType::Boolean, SQL_C_CHAR, text_width);
    }
  }
  return column;
}

bool IsCharacterKind(OdbcValueKind kind) {
  return kind == OdbcValueKind::Text || kind == OdbcValueKind::Decimal ||
         kind == OdbcValueKind::BooleanText;
}

excel::Variant FixedValue(const OdbcColumn& column, const void* data) {
  // The bound buffers are aligned for every C type; the values are read by copying anyway,
  // as a driver's layout promises nothing.
  auto read = [data](auto value) {
    std::memcpy(&value, data, sizeof value);
    return value;
  };
  switch (column.kind) {
    case OdbcValueKind::Integer:
      return excel::Variant(static_cast<double>(read(SQLBIGINT{})));
    case OdbcValueKind::Real: {
      SQLREAL value = read(SQLREAL{});
      // 0.1 stored in single precision is 0.100000001490116...: what the user typed, and
      // what the database shows, is the shortest decimal that reads back as the same float.
      char buffer[32];
      auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
      double widened = value;
      if (ec == std::errc()) std::from_chars(buffer, ptr, widened);
      return excel::Variant(widened);
    }
    case OdbcValueKind::Double:
      return excel::Variant(static_cast<double>(read(SQLDOUBLE{})));
    case OdbcValueKind::Boolean:
      return excel::Variant(read(static_cast<unsigned char>(0)) != 0);
    case OdbcValueKind::Timestamp: {
      SQL_TIMESTAMP_STRUCT value = read(SQL_TIMESTAMP_STRUCT{});
      double serial = excel::SerialFromYmd(value.year, value.month, value.day) +
                      TimeFraction(value.hour, value.minute, value.second, value.fraction);
      return excel::Variant(excel::DateSerial{serial});
    }
    case OdbcValueKind::Time: {
      SQL_TIME_STRUCT value = read(SQL_TIME_STRUCT{});
      return excel::Variant(
          excel::DateSerial{TimeFraction(value.hour, value.minute, value.second, 0)});
    }
    case OdbcValueKind::Text:
    case OdbcValueKind::Decimal:
    case OdbcValueKind::BooleanText:
      break;  // character data: CharacterValue
  }
  return excel::Variant::Null();
}

excel::Variant CharacterValue(const OdbcColumn& column, std::string_view bytes,
                              OdbcTextDecoder& decoder, bool* replaced) {
  if (column.kind == OdbcValueKind::Text) {
    if (decoder.IsClean(bytes)) return excel::Variant(bytes);
    std::string text(bytes);
    if (decoder.Decode(text)) *replaced = true;
    return excel::Variant(std::move(text));
  }
  // Numbers and booleans are ASCII in the character sets drivers use, so the bytes are parsed
  // as they are; only when that fails are they decoded, parsed again and, failing that, shown.
  const bool decimal = column.kind == OdbcValueKind::Decimal;
  auto parse = [&](std::string_view text) -> std::optional<excel::Variant> {
    if (decimal) {
      double value = 0;
      if (ParseDecimal(text, &value)) return excel::Variant(value);
    } else if (std::optional<bool> value = ParseBooleanText(text)) {
      return excel::Variant(*value);
    }
    return std::nullopt;
  };
  if (std::optional<excel::Variant> value = parse(bytes)) return *value;
  if (decimal) {
    if (std::optional<std::string> c_text = WithPointOfC(bytes)) {
      if (std::optional<excel::Variant> value = parse(*c_text)) return *value;
    }
  }
  std::string text(bytes);
  if (decoder.Decode(text)) *replaced = true;
  if (std::optional<excel::Variant> value = parse(text)) return *value;
  throw AdoError("The value of field '" + column.name + "' is not " +
                 (decimal ? "a number" : "a boolean") + ": '" + text + "'.");
}

}  // namespace platform::adodb
