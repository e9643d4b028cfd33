// Look-ups in the fixed word lists.
#include "lumora/query/vocabulary.h"

namespace lumora::query {

std::string_view AggregateFunction(std::string_view word) {
  for (const Aggregate& aggregate : kAggregates) {
    if (aggregate.word == word) return aggregate.function;
  }
  return {};
}

}  // namespace lumora::query
