// The host's ordinary conversions between values and text, numbers, booleans, dates and
// 16/32-bit integers, with the conventions every part of the system relies on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/excel/variant.h"

namespace platform::excel {

// Numbers in shortest round-trip form with "." as decimal separator ("3", "0.1", "-2.5", "1e+21").
std::string FormatNumber(double number);
// Dates as dd.mm.yyyy, followed by " hh:mm:ss" when the serial has a time part.
std::string FormatDate(DateSerial date);
// The ordinary conversion to text: Empty and Null give "", booleans "True"/"False",
// errors their text ("#N/A").
std::string ToText(const Variant& value);

// Parses a number in the forms FormatNumber writes (also leading "+", surrounding blanks,
// exponents). Returns false when the whole text is not a number.
bool ParseNumber(std::string_view text, double* out);
// Parses dd.mm.yyyy with an optional " hh:mm" or " hh:mm:ss". Returns false otherwise.
bool ParseDate(std::string_view text, DateSerial* out);

// Serial of a calendar date (proleptic Gregorian; 1899-12-30 is 0). Month and day may be
// out of range, as the host's DateSerial allows: they roll over into the next unit.
double SerialFromYmd(int year, int month, int day);
// Calendar date of a serial's day part.
void YmdFromSerial(double serial, int* year, int* month, int* day);

// Conversion to a number: Empty 0, True -1, False 0, dates their serial, texts parsed.
// Throws HostError(TypeMismatch) for texts that are no number, Null and errors.
double ToNumber(const Variant& value);
// Conversion to a boolean: numbers are true when non-zero; texts "True"/"False" in any case,
// or numeric texts. Throws HostError(TypeMismatch) otherwise.
bool ToBoolean(const Variant& value);
// The host's 16-bit conversion: the number rounded half to even; throws HostError(Overflow)
// outside -32768..32767 and HostError(TypeMismatch) when there is no number.
int16_t ToInt16(const Variant& value);
// The same with 32-bit range.
int32_t ToInt32(const Variant& value);

}  // namespace platform::excel
