// The fixed word lists of query definitions: operators, connectives, sort modes and the
// aggregate words with the SQL functions they stand for.
#pragma once

#include <array>
#include <string_view>

namespace lumora::query {

// Criterion operators, in the order the editor offers them.
inline constexpr std::array<std::string_view, 8> kCriterionOperators = {
    "=", "<>", ">", ">=", "<", "<=", "LIKE", "IN"};
// Join operators, in the order the editor offers them.
inline constexpr std::array<std::string_view, 6> kJoinOperators = {"=", "<>", ">", ">=", "<", "<="};

// Connectives put in front of every criterion but the first.
inline constexpr std::string_view kConnectiveAnd = "И";
inline constexpr std::string_view kConnectiveOr = "ИЛИ";
inline constexpr std::array<std::string_view, 2> kConnectives = {kConnectiveAnd, kConnectiveOr};

// Sort modes; a new sort entry is ascending.
inline constexpr std::string_view kSortAscending = "Возрастание";
inline constexpr std::string_view kSortDescending = "Убывание";
inline constexpr std::array<std::string_view, 2> kSortModes = {kSortAscending, kSortDescending};

// The marker of a join side that takes all rows of its source.
inline constexpr std::string_view kJoinAllRows = "все";

// An aggregate word and the SQL function it stands for.
struct Aggregate {
  std::string_view word;
  std::string_view function;
};
// Aggregate words in the order the editor offers them; a new aggregate entry takes the first.
inline constexpr std::array<Aggregate, 7> kAggregates = {{
    {"Сумма", "SUM"},
    {"Количество", "COUNT"},
    {"Среднее", "AVG"},
    {"Максимальное", "MAX"},
    {"Минимальное", "MIN"},
    {"Первое", "FIRST"},
    {"Последнее", "LAST"},
}};

// The SQL function of an aggregate word (exact match), or "" for a word that is none of them.
std::string_view AggregateFunction(std::string_view word);

}  // namespace lumora::query
