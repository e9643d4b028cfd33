// The query block operations that need no form: reading and writing cells of the editor's
// current query, its options, clearing and copying blocks, finding an empty query, and
// building the current query's SQL into its Query cell as the editor does. All of them work
// on the _Config_ sheet of the active workbook, which must exist (see config::SheetExists).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lumora/config/config_layout.h"
#include "lumora/config/editor_selection.h"
#include "lumora/query/query_block.h"
#include "lumora/query/query_options.h"
#include "platform/excel/application.h"
#include "platform/excel/variant.h"

namespace lumora::query {

// Text of cell `cell` of query `query` of the editor's current table; query 0 stands for
// the editor's current query. Empty cells read as "", Booleans as "True"/"False".
std::string QueryCell(platform::excel::Application& app, const config::EditorSelection& editor,
                      config::BlockCell cell, int query = 0);

// Stores `value` with its own type in cell `set_no` (1 to 12) of the editor's current query:
// a text stays a text (never read as typed input, so "007" or "=x" survive).
void SetQS(platform::excel::Application& app, const config::EditorSelection& editor,
           config::BlockCell set_no, const platform::excel::Variant& value);

// Rewrites QueryOptions of the editor's current query with field `field` set to `text` (see
// WithOption: at least 30 fields, every other field kept). Does not run the builder.
void SetQueryOption(platform::excel::Application& app, const config::EditorSelection& editor,
                    int field, std::string_view text);
void SetQueryOption(platform::excel::Application& app, const config::EditorSelection& editor,
                    QueryOptionField field, std::string_view text);

// All twelve cells of query `query` of table `table`, as texts.
QueryBlock ReadQueryBlock(platform::excel::Application& app, int query, int table);

// Empties Sources and cells 4 to 12 of the editor's current query and then sets QueryActive
// to True; QueryName and ManualQuery keep their values. The editor reloads its pages after.
void ClearQueryCells(platform::excel::Application& app, const config::EditorSelection& editor);

// Copies the twelve cells of query `from_query` of table `table` onto the block of
// `to_query` as one range copy (values and formats), so the target takes every cell of the
// source, its name included. The active sheet does not change.
void CopyQueryBlock(platform::excel::Application& app, int table, int from_query, int to_query);

// The first query (1 to 16) of the editor's current table that is empty, or 0 when all are
// used. A query is used when its ManualQuery cell reads True or its Sources cell is not
// empty; a query with only a name, columns or criteria counts as empty.
int FindEmptyQuery(platform::excel::Application& app, const config::EditorSelection& editor);

// Runs the SQL builder for the editor's current query, as the editor does after each edit of
// the definition: unless `manual_query` is on, the built text, or the builder's error text
// (which the editor's SQL box stores just the same), is written into the Query cell and
// returned. With `manual_query` on nothing changes and nothing is returned.
std::optional<std::string> BuildCurrentQuery(platform::excel::Application& app,
                                             const config::EditorSelection& editor,
                                             bool manual_query);
// The same with the switch read from the current query's ManualQuery cell.
std::optional<std::string> BuildCurrentQuery(platform::excel::Application& app,
                                             const config::EditorSelection& editor);

}  // namespace lumora::query
