// Variant: the host's dynamically typed value (Empty, Null, Text, Number, Boolean, Date, Error)
// that cells, names, recordset fields and the add-in's settings pass around.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace platform::excel {

enum class VariantKind : uint8_t { Empty, Null, Text, Number, Boolean, Date, Error };

// The host's cell error values. The numeric codes are the host's own (xlErrDiv0 = 2007...).
enum class CellError : uint16_t {
  Null = 2000,
  Div0 = 2007,
  Value = 2015,
  Ref = 2023,
  Name = 2029,
  Num = 2036,
  NA = 2042,
  GettingData = 2043,
  Spill = 2045,
  Calc = 2050,
};

// Text shown for an error value ("#DIV/0!"...).
std::string_view ErrorText(CellError e);
// Parses an error text; returns false when the text is no error value.
bool ParseErrorText(std::string_view text, CellError* out);

// A date as the host counts it: days since 1899-12-30, the fraction being the time of day.
struct DateSerial {
  double serial = 0;
  auto operator<=>(const DateSerial&) const = default;
};

// A value of one of the host's kinds. Text is UTF-8. Empty is what an untouched cell holds;
// Null is what a database gives for a missing value.
class Variant {
 public:
  Variant() = default;
  static Variant Null() {
    Variant v;
    v.value_ = NullTag{};
    return v;
  }
  Variant(std::string text) : value_(std::move(text)) {}
  Variant(std::string_view text) : value_(std::string(text)) {}
  Variant(const char* text) : value_(std::string(text)) {}
  Variant(double number) : value_(number) {}
  Variant(int number) : value_(static_cast<double>(number)) {}
  Variant(int64_t number) : value_(static_cast<double>(number)) {}
  Variant(bool boolean) : value_(boolean) {}
  Variant(DateSerial date) : value_(date) {}
  Variant(CellError error) : value_(error) {}

  VariantKind Kind() const { return static_cast<VariantKind>(value_.index()); }
  bool IsEmpty() const { return Kind() == VariantKind::Empty; }
  bool IsNull() const { return Kind() == VariantKind::Null; }
  bool IsText() const { return Kind() == VariantKind::Text; }
  bool IsNumber() const { return Kind() == VariantKind::Number; }
  bool IsBoolean() const { return Kind() == VariantKind::Boolean; }
  bool IsDate() const { return Kind() == VariantKind::Date; }
  bool IsError() const { return Kind() == VariantKind::Error; }

  // Raw accessors; the caller checks the kind first (a wrong kind throws bad_variant_access).
  const std::string& AsText() const { return std::get<std::string>(value_); }
  double AsNumber() const { return std::get<double>(value_); }
  bool AsBoolean() const { return std::get<bool>(value_); }
  DateSerial AsDate() const { return std::get<DateSerial>(value_); }
  CellError AsError() const { return std::get<CellError>(value_); }

  // Same kind and same value (texts compared exactly).
  bool operator==(const Variant& other) const = default;

 private:
  struct NullTag {
    bool operator==(const NullTag&) const = default;
  };
  std::variant<std::monostate, NullTag, std::string, double, bool, DateSerial, CellError> value_;
};

}  // namespace platform::excel
