// The collator behind TEXT_CI, the case-insensitive text order for every alphabet, and the
// key that stands for a text's place in that order.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct UCollator;

namespace platform::adodb {

// The root collator at secondary strength: case is a tertiary difference, so it is ignored,
// while accents and distinct letters (е and ё) stay different. Opened once and shared (ICU
// collators may be used from several threads for comparing); nullptr when ICU cannot open it.
UCollator* TextCollator();

// The ICU sort key of UTF-8 `text` under TextCollator(), without its final zero byte. Two
// texts compare under TEXT_CI exactly as their keys compare byte by byte, so texts that
// TEXT_CI takes for equal (and only those) have equal keys: a hash of the key groups what
// DISTINCT and GROUP BY would group. Invalid UTF-8 is read with replacement characters, as
// the collation reads it. Throws std::bad_alloc; empty when the collator is missing.
std::string TextOrderKey(std::string_view text);

// TEXT_CI's order of two UTF-8 texts (-1, 0 or 1) read from a table of character weights
// instead of ICU, when every character of both texts is one the table holds; nothing when
// either text has another (the caller compares the texts' keys then). The table is built
// once from TextCollator() itself, so the order is ICU's exactly: it holds the letters,
// digits, blanks and punctuation of Latin, Greek and Cyrillic (below U+0500) whose collation
// element is a single primary weight of one or two bytes with the common secondary weight,
// and that end no contraction of such characters. For texts of those alone, the order at
// secondary strength is the order of their sequences of primary weights (compared as ICU
// compares them, left-aligned), a sequence before a longer one it begins: their secondary
// weights are all alike and as many as their characters. Accented letters (é, ё), which
// carry a secondary weight of their own, are not held.
std::optional<int> CompareByWeights(std::string_view a, std::string_view b);

}  // namespace platform::adodb
