// The criteria value lookup: the ready-made value texts the criteria page offers for one
// field of a query's source, a macro parameter for each workbook name of one row first, then
// every distinct value of the field, each already written as an SQL literal of its type.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/excel/application.h"
#include "platform/excel/variant.h"

namespace lumora::data {

// What the lookup needs of the editor's current query.
struct CriteriaValueRequest {
  std::string field_reference;  // alias, ".", field name, as the criteria field box shows it
  std::string sources;          // the query's Sources list (to find the alias's source)
  std::string connection;       // QuerySource: "" for the workbook itself
  bool header = false;          // QueryHeader is "True"
};

// The field types the lookup tells apart: text (202), date (7), anything else.
enum class CriteriaFieldType { Text, Date, Other };

// The entry that puts workbook name `name` into a criterion as a macro parameter: '{N}' for
// text, #{N}# for dates, 0{N} otherwise.
std::string NameEntry(std::string_view name, CriteriaFieldType type);

// The entry for one value of the field, or nothing when the value is Null or blank. Text
// comes out quoted with its quotes doubled; a date as #m/d/yyyy# (months and days as the
// host writes them, a time part kept after the year); numbers and Booleans as the host
// writes them. A value whose own kind does not fit the field's type (text in a field of
// another type, as a failed type probe leaves it) is written by its own kind, so that no
// value is pasted bare where a literal is needed. The characters that the stored criteria
// list or the macro parameters would take for their own (";", "{", "}") cannot stand inside
// a literal: on the workbook's own connection (`workbook_dialect`) they are written as
// Chr(n) joined with "&"; on an external connection, whose dialect may lack both, the value
// is left out (nothing).
std::optional<std::string> ValueEntry(const platform::excel::Variant& value, CriteriaFieldType type,
                                      bool workbook_dialect);

// Runs the lookup on the shared data-access instance: reconnects it (force) to the query's
// connection, probes the field's type with "select top 1", lists the names of the active
// workbook that refer to a range of exactly one row (names holding "!_" and names that refer
// to no range are left out), then the distinct values of the field in the source the alias
// stands for. Never shows a message and never throws: a step that fails only leaves its
// entries out, and the lookup goes on with the next. The type and values read from the
// workbook's own file are kept for that file as saved (its stamp): asked again, a field of
// the same source is answered without another scan; values of external sources are always
// read afresh.
std::vector<std::string> CriteriaValues(platform::excel::Application& app,
                                        const CriteriaValueRequest& request);

// Forgets the values kept from workbook files (releasing memory; benchmarks).
void ForgetCriteriaValues();

}  // namespace lumora::data
