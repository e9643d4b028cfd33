// The table list of _Config_ and the per-table settings: counting and finding tables by
// name, and reading or writing a setting through a table reference. All of these require
// the _Config_ sheet of the active workbook (see ConfigSheet).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/excel/application.h"
#include "platform/excel/variant.h"

namespace lumora::config {

// Number of tables: the non-empty cells of column A from row 2 down to the first empty one.
// Rows below a gap are not tables.
int16_t TableCount(platform::excel::Application& app);

// The number of the first table whose name equals `name` without regard to case (full
// Unicode upper-casing, so Cyrillic names match in any case); 0 when none does.
int16_t FindTable(platform::excel::Application& app, std::string_view name);

// The name of table `table`: the text of column A of its row ("" past the last table).
std::string TableNameAt(platform::excel::Application& app, int table);

// Resolves a table reference to a table number. A reference that passes the host's numeric
// test (a number, a Boolean, an empty value, or a text that reads as a number) is a table
// number, rounded to a 16-bit integer, so a table named with digits only cannot be reached by
// name. Anything else is a name looked up with FindTable; a name no table bears gives 0,
// the workbook-wide row 1. Returns nothing for a number that addresses no row of the sheet
// (negative, or beyond the 16-bit range).
std::optional<int16_t> ResolveTableReference(platform::excel::Application& app,
                                             const platform::excel::Variant& reference);

// The value, of whatever kind the cell holds, at the row of the referenced table and the
// given column (1 to 15 for table settings, QueryColumn for query cells). Reference 0 reads
// row 1. An invalid number (see ResolveTableReference) reads as Empty.
platform::excel::Variant ReadSetting(platform::excel::Application& app,
                                     const platform::excel::Variant& reference, int column);

// Stores `value` with its own type at the row of the referenced table and the given column:
// a text stays a text, never read as typed input (a leading apostrophe, digits or "=" are
// kept as they are). Reference 0 writes row 1 (the workbook-wide values). An invalid number
// (see ResolveTableReference) writes nothing.
void WriteSetting(platform::excel::Application& app, const platform::excel::Variant& reference,
                  int column, const platform::excel::Variant& value);

// True when some table already bears `name`, compared without regard to case. Unless
// `quiet`, a match first shows "Таблица с таким именем уже существует" (critical icon,
// title "Lumora").
bool TableNameTaken(platform::excel::Application& app, std::string_view name, bool quiet);

}  // namespace lumora::config
