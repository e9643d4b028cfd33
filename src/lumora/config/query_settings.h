// The three query cells the configuration helpers read directly: a query's name (completed
// with its default when empty), its active flag and one field of its option list.
#pragma once

#include <string>

#include "lumora/config/editor_selection.h"
#include "platform/excel/application.h"

namespace lumora::config {

// The name of query `query` of table `table`. An empty name cell receives the default name,
// "Запрос" followed by the query number ("Запрос3"), which is written into the sheet and
// returned. Requires the _Config_ sheet.
std::string QueryNameAt(platform::excel::Application& app, int query, int table);

// The default name of query `query`: "Запрос" followed by its number in decimal digits.
std::string DefaultQueryName(int query);

// The QueryActive cell of query `query` of table `table` as a Boolean: empty, and any value
// that does not convert to a Boolean, read as False. Requires the _Config_ sheet.
bool QueryIsActive(platform::excel::Application& app, int query, int table);

// Field `field` (ListField rules, separator ";") of the QueryOptions cell of query `query`
// of table `table`. A query number 0 stands for the editor's current query, a table number
// 0 for its current table, so this cannot address row 1 while the editor has a table.
// Requires the _Config_ sheet.
std::string QueryOption(platform::excel::Application& app, const EditorSelection& editor, int field,
                        int query, int table);

// The same without an editor: 0 is taken as the number 0, which is what the editor's
// selection holds before it has selected anything.
std::string QueryOption(platform::excel::Application& app, int field, int query, int table);

}  // namespace lumora::config
