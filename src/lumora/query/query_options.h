// The option list of a query (cell QueryOptions): positional fields joined by ";", every
// write leaving at least 30 fields. The one place that knows the positions and the flag
// texts, for the builder, the execution, the output and the command line.
#pragma once

#include <string>
#include <string_view>

#include "platform/excel/application.h"

namespace lumora::query {

// Positions of the options; 9 to 30 are not used.
enum class QueryOptionField : int {
  QueryDistinct = 1,    // "True": select distinct rows
  QueryTopValue = 2,    // row limit as typed; blank or empty: no limit
  QueryOutput = 3,      // output target: a workbook name, or a sheet name followed by "$"
  QueryClearRange = 4,  // "True"/"False"
  QueryAttach = 5,      // "True"/"False"
  QueryHorz = 6,        // "True"/"False"
  QuerySource = 7,      // external connection name; "" for the workbook itself
  QueryHeader = 8,      // "True" when the sources have a header row
};
inline constexpr int kQueryOptionFieldCount = 30;
inline constexpr char kOptionSeparator = ';';

// The stored form of a flag: "True" or "False".
std::string_view OptionFlagText(bool flag);
// A flag option is on exactly when its text is "True" (exact comparison).
bool OptionFlagIsOn(std::string_view text);

// The option list `options` with field `field` (1-based) set to `value`: the text is padded
// at the end with ";" until it has 30 fields, the field is replaced and every other field
// keeps its text. A list that already has more than 30 fields keeps them all. A field
// number below 1 leaves the list unchanged; one above 30 pads the list up to that field.
// The value must not contain ";".
std::string WithOption(std::string_view options, int field, std::string_view value);
std::string WithOption(std::string_view options, QueryOptionField field, std::string_view value);

// Field `field` of the QueryOptions cell of query `query` of table `table`, as
// config::QueryOption reads it (0 is the number 0, not the editor's selection). Requires the
// _Config_ sheet.
std::string QueryOption(platform::excel::Application& app, QueryOptionField field, int query,
                        int table);
// Whether that field is a flag that is on (OptionFlagIsOn).
bool QueryOptionIsOn(platform::excel::Application& app, QueryOptionField field, int query,
                     int table);

}  // namespace lumora::query
