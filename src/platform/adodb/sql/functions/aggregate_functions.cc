// Aggregates of the dialect on SQLite: FIRST and LAST (the group's first and last record,
// Null included), and StDev and Var of a sample.
#include <cmath>

#include "platform/adodb/sql/functions/function_parts.h"

namespace platform::adodb {
namespace {

// FIRST and LAST: the value of the first or last record of the group, Null included.
struct KeptValue {
  sqlite3_value* value;
  bool seen;
};

void FirstStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* kept = static_cast<KeptValue*>(sqlite3_aggregate_context(ctx, sizeof(KeptValue)));
  if (kept == nullptr || kept->seen) return;
  kept->value = sqlite3_value_dup(argv[0]);
  kept->seen = true;
}

void LastStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* kept = static_cast<KeptValue*>(sqlite3_aggregate_context(ctx, sizeof(KeptValue)));
  if (kept == nullptr) return;
  sqlite3_value_free(kept->value);
  kept->value = sqlite3_value_dup(argv[0]);
  kept->seen = true;
}

void KeptFinal(sqlite3_context* ctx) {
  auto* kept = static_cast<KeptValue*>(sqlite3_aggregate_context(ctx, 0));
  if (kept == nullptr || kept->value == nullptr) return sqlite3_result_null(ctx);
  sqlite3_result_value(ctx, kept->value);
  sqlite3_value_free(kept->value);
  kept->value = nullptr;
}

// StDev and Var of a sample (Welford's running sums).
struct Spread {
  double count, mean, m2;
};

void SpreadStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  auto* s = static_cast<Spread*>(sqlite3_aggregate_context(ctx, sizeof(Spread)));
  if (s == nullptr) return;
  double x = sqlite3_value_double(argv[0]);
  s->count += 1;
  double delta = x - s->mean;
  s->mean += delta / s->count;
  s->m2 += delta * (x - s->mean);
}

void VarFinal(sqlite3_context* ctx) {
  auto* s = static_cast<Spread*>(sqlite3_aggregate_context(ctx, 0));
  if (s == nullptr || s->count < 2) return sqlite3_result_null(ctx);
  sqlite3_result_double(ctx, s->m2 / (s->count - 1));
}

void StDevFinal(sqlite3_context* ctx) {
  auto* s = static_cast<Spread*>(sqlite3_aggregate_context(ctx, 0));
  if (s == nullptr || s->count < 2) return sqlite3_result_null(ctx);
  sqlite3_result_double(ctx, std::sqrt(s->m2 / (s->count - 1)));
}

constexpr Implementation kAggregateFunctions[] = {
    {"jet_first", FirstStep, KeptFinal},
    {"jet_last", LastStep, KeptFinal},
    {"jet_stdev", SpreadStep, StDevFinal},
    {"jet_var", SpreadStep, VarFinal},
};

}  // namespace

std::span<const Implementation> AggregateFunctions() { return kAggregateFunctions; }

}  // namespace platform::adodb
