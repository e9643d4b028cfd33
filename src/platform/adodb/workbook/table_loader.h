// Loading one table of a workbook into SQLite: field names (HDR=Yes/No), the type decision
// over all rows, and the records.
#pragma once

#include <string>
#include <vector>

#include "platform/adodb/sql/translator.h"
#include "platform/adodb/workbook/table_source.h"

struct sqlite3;

namespace platform::adodb {

// Field names of a table: with a header, the first row's texts ("." read as "#", "!" and
// "`" as "_", "[" and "]" as "(" and ")", as the host names fields), a blank one becoming
// F<column number> and a repeated one getting the lowest free number appended; without a
// header F1, F2, ...
std::vector<std::string> DecideFieldNames(const TableData& data, bool header);

// The type of each column over all its data rows: all numbers Double, all dates Date, all
// booleans Boolean, anything else (mixed kinds, texts, errors, no value at all) Text.
std::vector<ValueType> DecideFieldTypes(const TableData& data, bool header);

// Creates the SQLite table `sql_name` and fills it: numbers and dates as reals (serial
// days), booleans as -1/0, text columns as text (every value converted to text the host's
// way) with the collation TEXT_CI, empty cells as Null. Throws AdoError on a SQLite failure.
SourceTable LoadTable(sqlite3* db, const TableData& data, bool header, const std::string& sql_name);

}  // namespace platform::adodb
