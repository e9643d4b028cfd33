// Date texts of the dialect, read the same way by the parser (#date# literals) and by the
// date functions on SQLite (a text argument where a date is expected).
#pragma once

#include <string_view>

namespace platform::adodb {

// Reads m/d/yyyy, yyyy-mm-dd or dd.mm.yyyy (a two-digit year below 30 in the 2000s, else in
// the 1900s), each with an optional time hh:mm[:ss] [AM|PM], or a time alone; blanks around
// are ignored. Returns false when the text is no valid date or time; otherwise sets *serial
// (days since 1899-12-30, the time as the fraction) and *has_time.
bool ParseDateText(std::string_view text, double* serial, bool* has_time);

}  // namespace platform::adodb
