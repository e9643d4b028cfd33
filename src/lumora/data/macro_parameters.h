// Macro parameters: "{name}" and "{row,column}" pieces of a query's SQL text, replaced by
// workbook values just before the query runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/excel/application.h"

namespace lumora::data {

// True when the active workbook has a name whose text, as the host reports it, equals
// `text` after both are upper-cased. False without a workbook.
bool NameExists(platform::excel::Application& app, std::string_view text);

// Returns `sql` with every parameter replaced, scanning from left to right:
// - "{name}": the value of the name's single cell as text, or, for several cells, the list
//   of their values ("'text'", "#m/d/yyyy#", " 1.5", True) joined with ",";
// - "{row,column}": the value of a cell of the active sheet, each coordinate an offset from
//   the target cell (the active cell when none is given) or "$" and an absolute number.
// A value inserted inside a literal, found by the dialect's tokenizer rules, is escaped for
// it: quotes doubled inside '{Город}' and "{Город}", refused when it would close a [name] or
// a #date#; every text of a list has its single quotes doubled. So a value such as O'Brien
// or Тула" OR "1"="1 cannot change what the SQL does; a bare parameter is inserted as it is.
// A nested parameter that keeps expanding to a parameter fails after 8 restarts at the same
// place, and a text that would grow past 16 MiB fails, both with the parameter message.
// On failure shows the error (critical icon, title "Lumora") and returns the empty text.
std::string SubstituteParameters(platform::excel::Application& app, std::string_view sql,
                                 const std::optional<platform::excel::Range>& target);

}  // namespace lumora::data
