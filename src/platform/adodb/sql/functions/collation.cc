// TEXT_CI, the case-insensitive text order for every alphabet: ICU's root collation at
// secondary strength, ordered from a table of its weights for the common alphabets
// (text_order.h) and through a cache of sort keys otherwise.
#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/sql/functions/function_parts.h"
#include "platform/adodb/sql/functions/functions.h"
#include "platform/adodb/sql/functions/text_order.h"
#include "platform/adodb/sql/host_functions.h"

namespace platform::adodb {
namespace {

// Sort keys of the texts compared lately: GROUP BY, DISTINCT and ORDER BY compare the same
// few texts over and over, and comparing two keys is a plain byte comparison.
struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

using SortKeys = std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>>;

SortKeys& Keys() {
  thread_local SortKeys keys;
  return keys;
}

// The texts looked up lately, in slots picked by a cheap hash: a sort compares the same few
// texts over and over, and one comparison of the text beats hashing it in full for the map.
// Each slot points into a node of the map, so it is emptied whenever the map is cleared.
struct RecentKey {
  std::string_view text;
  const std::string* key = nullptr;
};
constexpr size_t kRecentKeys = 64;

std::array<RecentKey, kRecentKeys>& RecentKeys() {
  thread_local std::array<RecentKey, kRecentKeys> recent;
  return recent;
}

void ClearSortKeys() {
  Keys().clear();
  RecentKeys().fill(RecentKey{});
}

// The key stays valid until the cache is cleared (the map's nodes do not move on rehash).
const std::string& SortKey(std::string_view text) {
  size_t slot = text.size() * 131;
  if (!text.empty()) {
    slot += static_cast<unsigned char>(text[text.size() / 2]) * 7u +
            static_cast<unsigned char>(text.back());
  }
  RecentKey& recent = RecentKeys()[slot % kRecentKeys];
  if (recent.key != nullptr && recent.text == text) return *recent.key;
  SortKeys& keys = Keys();
  auto found = keys.find(text);
  if (found != keys.end()) {
    recent = RecentKey{found->first, &found->second};
    return found->second;
  }
  auto added = keys.emplace(std::string(text), TextOrderKey(text)).first;
  recent = RecentKey{added->first, &added->second};
  return added->second;
}

int CollateTextCi(void*, int a_length, const void* a, int b_length, const void* b) {
  try {
    return CompareText(static_cast<const char*>(a), a_length, static_cast<const char*>(b),
                       b_length);
  } catch (const std::exception&) {
    // A collation cannot report an error, and no exception may unwind through SQLite: without
    // memory for the sort keys the texts compare by their bytes.
    const int n = std::min(a_length, b_length);
    const int order = std::memcmp(a, b, static_cast<size_t>(n));
    return order != 0 ? order : a_length - b_length;
  }
}

}  // namespace

int CompareText(const char* a, int a_length, const char* b, int b_length) {
  if (a_length == b_length && std::memcmp(a, b, static_cast<size_t>(a_length)) == 0) return 0;
  // The common alphabets are ordered from a table of ICU's own weights, without ICU.
  if (auto order = CompareByWeights(std::string_view(a, static_cast<size_t>(a_length)),
                                    std::string_view(b, static_cast<size_t>(b_length)))) {
    return *order;
  }
  if (Keys().size() >= 65536) ClearSortKeys();  // bounds the memory; the cache refills itself
  const std::string& key_a = SortKey(std::string_view(a, static_cast<size_t>(a_length)));
  const std::string& key_b = SortKey(std::string_view(b, static_cast<size_t>(b_length)));
  int c = key_a.compare(key_b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void RegisterTextCollation(sqlite3* db) {
  const std::string name(kTextCollation);
  if (TextCollator() == nullptr ||
      sqlite3_create_collation_v2(db, name.c_str(), SQLITE_UTF8, nullptr, CollateTextCi, nullptr) !=
          SQLITE_OK) {
    throw AdoError("Cannot register the text collation.");
  }
}

}  // namespace platform::adodb
