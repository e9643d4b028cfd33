// The SQL builder: plain text assembly, step by step, in the order the definition is read.
#include "lumora/query/sql_builder.h"

#include <vector>

#include "lumora/config/separated_list.h"
#include "lumora/query/definition_list.h"
#include "lumora/query/join_entry.h"
#include "lumora/query/query_options.h"
#include "lumora/query/source_entry.h"
#include "lumora/query/vocabulary.h"
#include "platform/excel/unicode.h"

namespace lumora::query {
namespace {

using config::BlockCell;

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kLf = "\n";

// Replaces every non-overlapping occurrence of `from`, left to right; an empty `from`
// replaces nothing.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string result;
  if (from.empty()) return std::string(text);
  size_t start = 0;
  for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
    result.append(text.substr(start, at - start));
    result.append(to);
    start = at + from.size();
  }
  result.append(text.substr(start));
  return result;
}

// Leading and trailing blanks off, as the row limit is typed.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

int CountChar(std::string_view text, char c) {
  return config::CountOccurrences(std::string_view(&c, 1), text);
}

// Sources with every entry cut to its first two fields. The cut is textual: the long entry
// is replaced wherever its text occurs in the list.
std::string CutSources(const std::string& sources) {
  std::string cut = sources;
  for (const std::string& entry : SplitEntries(sources)) {
    std::vector<std::string> fields = SplitEntryFields(entry);
    if (fields.size() > 2) {
      cut = ReplaceAll(cut, entry, fields[0] + kFieldSeparator + fields[1]);
    }
  }
  return cut;
}

std::string SelectClause(const QueryBlock& block) {
  const std::string& options = block.Cell(BlockCell::QueryOptions);
  const std::string_view separator(&kOptionSeparator, 1);
  std::string text = "SELECT ";
  if (OptionFlagIsOn(config::ListField(1, options, separator))) text += "DISTINCT ";
  const std::string top_value = config::ListField(2, options, separator);
  const std::string_view top = TrimBlanks(top_value);
  if (!top.empty()) {
    text += "TOP ";
    text += top;
    text += ' ';
  }
  text += kCrLf;
  std::string columns = ReplaceAll(block.Cell(BlockCell::Columns), ",", " AS ");
  columns = ReplaceAll(columns, ";", std::string(",") + std::string(kCrLf));
  text += columns;
  text += kLf;

  // Aggregates wrap their expression wherever it occurs in the select clause, so an
  // expression used twice is wrapped twice.
  for (const std::string& entry : SplitEntries(block.Cell(BlockCell::GroupFieldsFunc))) {
    const std::string expression = EntryField(entry, 1);
    const std::string_view function = AggregateFunction(EntryField(entry, 2));
    // A word outside the vocabulary has no function: the expression stays as it is.
    if (function.empty()) continue;
    text = ReplaceAll(text, expression, std::string(function) + "(" + expression + ")");
  }
  return text;
}

struct JoinTexts {
  std::string from;        // what follows "FROM " and CRLF
  std::string conditions;  // inner join conditions, each as CRLF, condition, " AND "
};

JoinTexts WalkJoins(const std::string& sources, const std::vector<std::string>& joins) {
  std::string outer = " ";
  std::string conditions;
  std::string last_first_table;
  for (const std::string& entry_text : joins) {
    const JoinEntry entry = JoinEntry::Parse(entry_text);
    const std::string first_table =
        SourceOfAlias(sources, entry.first_alias) + " AS " + entry.first_alias;
    const std::string second_table =
        SourceOfAlias(sources, entry.second_alias) + " AS " + entry.second_alias;
    last_first_table = first_table;
    const std::string condition = entry.first_alias + "." + entry.first_field + entry.op +
                                  entry.second_alias + "." + entry.second_field;
    if (entry.IsOuter()) {
      std::string_view keyword = " OUTER JOIN ";
      if (entry.second_all_rows.empty()) keyword = " LEFT JOIN ";
      if (entry.first_all_rows.empty()) keyword = " RIGHT JOIN ";
      outer += kCrLf;
      outer += keyword;
      outer += second_table;
      outer += kCrLf;
      outer += " ON " + condition + " ";
    } else {
      conditions += kCrLf;
      conditions += condition + " AND ";
    }
  }
  // Inner joins are written as conditions over the comma-separated sources, and then the
  // outer joins have no place in the text.
  if (!conditions.empty()) {
    return {ReplaceAll(ReplaceAll(sources, ",", " AS "), ";", ","), conditions};
  }
  return {last_first_table + outer, ""};
}

}  // namespace

std::string ErrorText(std::string_view message) {
  std::string text(kErrorWord);
  text += kCrLf;
  text += message;
  return text;
}

bool IsErrorText(std::string_view text) {
  // The word is six Cyrillic letters, each two bytes in UTF-8, and so is its upper case.
  const std::string upper = platform::excel::UpperCase(text.substr(0, 2 * 6));
  return upper == kErrorWord;
}

BuiltSql BuildSql(const QueryBlock& block) {
  if (block.Cell(BlockCell::Sources).empty()) return {ErrorText(kNoSourcesMessage), false};
  const std::string sources = CutSources(block.Cell(BlockCell::Sources));
  if (block.Cell(BlockCell::Columns).empty()) return {ErrorText(kNoColumnsMessage), false};

  std::string text = SelectClause(block);

  const int source_count = CountChar(sources, kEntrySeparator) + 1;
  std::string conditions;
  text += "FROM ";
  text += kCrLf;
  if (source_count == 1) {
    text += ReplaceAll(sources, ",", " AS ");
  } else {
    const std::vector<std::string> joins = SplitEntries(block.Cell(BlockCell::Join));
    if (static_cast<int>(joins.size()) < source_count - 1) {
      return {ErrorText(kNoJoinsMessage), false};
    }
    JoinTexts from = WalkJoins(sources, joins);
    text += from.from;
    conditions = std::move(from.conditions);
  }

  const std::string& criteria = block.Cell(BlockCell::Criteria);
  if (!criteria.empty()) {
    // Only connectives that follow a ";" are translated: the first entry keeps whatever it
    // begins with.
    std::string where = ReplaceAll(criteria, ";И ", ";AND ");
    where = ReplaceAll(where, ";ИЛИ ", ";OR ");
    text += kCrLf;
    text += "WHERE";
    text += kCrLf;
    text += ReplaceAll(where, ";", kCrLf);
  }

  if (!conditions.empty()) {
    text += kCrLf;
    text += criteria.empty() ? "WHERE " : "AND ";
    text.append(conditions, 0, conditions.size() - std::string_view(" AND ").size());
  }

  const std::string& group_fields = block.Cell(BlockCell::GroupFields);
  if (!group_fields.empty()) {
    text += kCrLf;
    text += "GROUP BY ";
    text += kCrLf;
    text += ReplaceAll(group_fields, ";", std::string(",") + std::string(kCrLf));
  }

  const std::string& sort_fields = block.Cell(BlockCell::SortFields);
  if (!sort_fields.empty()) {
    std::string order = sort_fields;
    for (const Aggregate& aggregate : kAggregates) {
      order = ReplaceAll(order, std::string(aggregate.word) + "(",
                         std::string(aggregate.function) + "(");
    }
    order = ReplaceAll(order, std::string(",") + std::string(kSortDescending), " DESC");
    order = ReplaceAll(order, std::string(",") + std::string(kSortAscending), "");
    text += kCrLf;
    text += "ORDER BY ";
    text += kCrLf;
    text += ReplaceAll(order, ";", std::string(",") + std::string(kCrLf));
  }
  return {std::move(text), true};
}

}  // namespace lumora::query
