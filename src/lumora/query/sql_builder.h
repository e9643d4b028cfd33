// The SQL builder: turns the visual definition of one query into the SQL text that runs,
// or into the error text that marks an incomplete definition.
#pragma once

#include <string>
#include <string_view>

#include "lumora/query/query_block.h"

namespace lumora::query {

// Every error text starts with this word, then CRLF and the message.
inline constexpr std::string_view kErrorWord = "ОШИБКА";
inline constexpr std::string_view kNoSourcesMessage = "Таблицы выборки не заданы";
inline constexpr std::string_view kNoColumnsMessage = "Поля таблиц в источнике выборки не заданы";
inline constexpr std::string_view kNoJoinsMessage = "Связи между таблицами не заданы";

// The builder's result: SQL text, or an error text when `ok` is false. Either way `text` is
// what the query's Query cell receives.
struct BuiltSql {
  std::string text;
  bool ok = false;
};

// Builds the SQL text of `block` from Sources, Criteria, Columns, Join, SortFields,
// GroupFields, GroupFieldsFunc and options 1 (QueryDistinct) and 2 (QueryTopValue). The
// text is assembled by concatenation and textual replacement in the dialect of the
// workbook provider; names are not checked. Lines end with CRLF except the last output
// column, which ends with LF alone. Fails, in this order of checks, on empty Sources, on
// empty Columns, and on several sources with fewer join entries than sources minus one.
// ManualQuery, Query and the other cells are not read: whether to build at all is the
// caller's decision.
BuiltSql BuildSql(const QueryBlock& block);

// "ОШИБКА", CRLF and the message.
std::string ErrorText(std::string_view message);

// True when `text` begins with "ОШИБКА" in any letter case: a Query text that never runs.
bool IsErrorText(std::string_view text);

}  // namespace lumora::query
