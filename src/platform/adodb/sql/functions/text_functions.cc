// Text functions of the dialect on SQLite: Left, Right, Mid, UCase, LCase, InStr, Replace,
// Space, StrComp and LIKE, counting in characters and ignoring case for every alphabet.
#include <unicode/uchar.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/adodb/sql/functions/function_parts.h"
#include "platform/adodb/sql/functions/functions.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {
namespace {

// Byte offsets of the character starts of a UTF-8 text, plus its end.
std::vector<size_t> CharacterStarts(const std::string& text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); ++i) {
    // Every byte that is not a continuation byte (10xxxxxx) starts a character: 'aé' (61 C3 A9)
    // gives {0, 1, 3}. The final entry is the size, so starts[k] is the byte offset of character k
    // for every k up to the count.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  starts.push_back(text.size());
  return starts;
}

// Code points folded for caseless matching; simple folding keeps one code point per
// character, so positions carry over to the original text.
std::u32string Fold(const std::string& text) {
  // JetReplace indexes CharacterStarts with positions in this folded text, so both must count the
  // same characters.
  std::u32string cps = excel::DecodeUtf8(text);
  for (char32_t& c : cps)
    c = static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
  return cps;
}

// Rounds the count half to even. It returns false when ArgNumber fails and flags Null separately
// through is_null.
bool ArgCount(sqlite3_context* ctx, sqlite3_value* value, long long* out, bool* is_null) {
  bool ok = true;
  std::optional<double> n = ArgNumber(ctx, value, &ok);
  if (!ok) return false;
  *is_null = !n.has_value();
  if (n) *out = static_cast<long long>(std::nearbyint(*n));
  return true;
}

// Left(text, n), Right(text, n): the first or last n characters.
template <bool kFromRight>
void JetSide(sqlite3_context* ctx, int, sqlite3_value** argv) {
  std::optional<std::string> text = ArgText(argv[0]);
  long long n = 0;
  bool null_count = false;
  if (!ArgCount(ctx, argv[1], &n, &null_count)) return;
  // Failure of the count is reported before a Null text is checked.
  if (!text || null_count) return sqlite3_result_null(ctx);
  if (n < 0) return ResultError(ctx, "Invalid argument: a negative length");
  std::vector<size_t> starts = CharacterStarts(*text);
  size_t chars = starts.size() - 1;
  // Counts past the end are clamped: Left('abc', 10) gives 'abc'. For Right('abc', 2) the starts
  // are {0,1,2,3} and take is 2, so the text from starts[1] gives 'bc'.
  size_t take = static_cast<size_t>(std::min<long long>(n, static_cast<long long>(chars)));
  if (kFromRight) {
    ResultText(ctx, text->substr(starts[chars - take]));
  } else {
    ResultText(ctx, text->substr(0, starts[take]));
  }
}

// Mid(text, start[, length]): characters from the 1-based start.
void JetMid(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::optional<std::string> text = ArgText(argv[0]);
  // A length of -1 stands for "to the end" when no third argument is given.
  long long start = 0, length = -1;
  bool null_start = false, null_length = false;
  if (!ArgCount(ctx, argv[1], &start, &null_start)) return;
  if (argc > 2 && !ArgCount(ctx, argv[2], &length, &null_length)) return;
  if (!text || null_start || null_length) return sqlite3_result_null(ctx);
  if (start < 1) return ResultError(ctx, "Invalid argument: Mid starts before the first character");
  if (argc > 2 && length < 0) return ResultError(ctx, "Invalid argument: a negative length");
  std::vector<size_t> starts = CharacterStarts(*text);
  long long chars = static_cast<long long>(starts.size() - 1);
  // A start past the end clamps to the character count and gives an empty text. Mid('abcde', 2, 3)
  // has from 1 and to 4, which gives 'bcd'.
  long long from = std::min(start - 1, chars);
  long long to = argc > 2 ? std::min(chars, from + length) : chars;
  ResultText(ctx,
             text->substr(starts[static_cast<size_t>(from)],
                          starts[static_cast<size_t>(to)] - starts[static_cast<size_t>(from)]));
}

template <bool kUpper>
void JetCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
  std::optional<std::string> text = ArgText(argv[0]);
  if (!text) return sqlite3_result_null(ctx);
  ResultText(ctx, kUpper ? excel::UpperCase(*text) : excel::LowerCase(*text));
}

// The 0-based character index of `part` in `text` at or after `from`, ignoring case; -1 if
// none.
long long FindFolded(const std::u32string& text, const std::u32string& part, size_t from) {
  // An empty part is found at `from` itself whenever `from` is within the text, so InStr(4, 'abc',
  // '') gives 4.
  if (part.empty()) return from <= text.size() ? static_cast<long long>(from) : -1;
  if (from > text.size()) return -1;
  size_t at = text.find(part, from);
  return at == std::u32string::npos ? -1 : static_cast<long long>(at);
}

// InStr(start, text, part): 1-based position of part in text, 0 when absent.
void JetInstr(sqlite3_context* ctx, int, sqlite3_value** argv) {
  long long start = 1;
  bool null_start = false;
  if (!ArgCount(ctx, argv[0], &start, &null_start)) return;
  std::optional<std::string> text = ArgText(argv[1]);
  std::optional<std::string> part = ArgText(argv[2]);
  if (null_start || !text || !part) return sqlite3_result_null(ctx);
  if (start < 1)
    return ResultError(ctx, "Invalid argument: InStr starts before the first character");
  // Positions are code points in the folded texts: InStr(1, 'aBc', 'b') gives 2. A result of -1
  // becomes 0 for absent.
  long long at = FindFolded(Fold(*text), Fold(*part), static_cast<size_t>(start - 1));
  sqlite3_result_int64(ctx, at + 1);
}

// Replace(text, find, with): every occurrence, ignoring case.
void JetReplace(sqlite3_context* ctx, int, sqlite3_value** argv) {
  std::optional<std::string> text = ArgText(argv[0]);
  std::optional<std::string> find = ArgText(argv[1]);
  std::optional<std::string> with = ArgText(argv[2]);
  if (!text || !find || !with) return sqlite3_result_null(ctx);
  // An empty search text leaves the text unchanged rather than matching between every character.
  if (find->empty()) return ResultText(ctx, *text);
  std::u32string folded = Fold(*text);
  std::u32string part = Fold(*find);
  std::vector<size_t> starts = CharacterStarts(*text);
  std::string out;
  size_t copied = 0;  // characters
  for (long long at = FindFolded(folded, part, 0); at >= 0;
       at = FindFolded(folded, part, static_cast<size_t>(at) + part.size())) {
    size_t a = static_cast<size_t>(at);
    out.append(*text, starts[copied], starts[a] - starts[copied]);
    out += *with;
    copied = a + part.size();
    // The output is checked after every replacement, so the function stops as soon as TextTooLong
    // reports it too long.
    if (TextTooLong(ctx, "Replace", static_cast<long long>(out.size()))) return;
  }
  // Copies the tail after the last match, or the whole text when nothing matched.
  out.append(*text, starts[copied], std::string::npos);
  ResultText(ctx, out);
}

void JetSpace(sqlite3_context* ctx, int, sqlite3_value** argv) {
  long long n = 0;
  bool null_count = false;
  if (!ArgCount(ctx, argv[0], &n, &null_count)) return;
  if (null_count) return sqlite3_result_null(ctx);
  if (n < 0) return ResultError(ctx, "Invalid argument: a negative length");
  // The length is checked before the text is allocated.
  if (TextTooLong(ctx, "Space", n)) return;
  ResultText(ctx, std::string(static_cast<size_t>(n), ' '));
}

void JetStrComp(sqlite3_context* ctx, int, sqlite3_value** argv) {
  std::optional<std::string> a = ArgText(argv[0]);
  std::optional<std::string> b = ArgText(argv[1]);
  if (!a || !b) return sqlite3_result_null(ctx);
  int c =
      CompareText(a->data(), static_cast<int>(a->size()), b->data(), static_cast<int>(b->size()));
  // CompareText's result is narrowed to -1, 0 or 1.
  sqlite3_result_int(ctx, c < 0 ? -1 : c > 0 ? 1 : 0);
}

// LIKE with both wildcard sets: % or * for any run of characters, _ or ? for one character,
// [abc], [a-z] and [!abc] for a set; case is ignored.
bool Match(const std::u32string& p, size_t pi, const std::u32string& s, size_t si) {
  while (pi < p.size()) {
    char32_t c = p[pi];
    if (c == U'%' || c == U'*') {
      while (pi < p.size() && (p[pi] == U'%' || p[pi] == U'*')) ++pi;
      if (pi == p.size()) return true;
      for (size_t k = si; k <= s.size(); ++k) {
        if (Match(p, pi, s, k)) return true;
      }
      return false;
    }
    // Every element other than a star needs one text character.
    if (si >= s.size()) return false;
    if (c == U'_' || c == U'?') {
      ++pi;
      ++si;
      continue;
    }
    if (c == U'[') {
      size_t close = p.find(U']', pi + 1);
      // A '[' with no closing ']' falls through and is matched as a literal character.
      if (close != std::u32string::npos) {
        size_t k = pi + 1;
        // A leading '!' or '^' negates the set. Ranges need a character on both sides of '-', so
        // in '[a-]' the '-' stands for itself. An empty '[]' never matches. Both pattern and text
        // are folded, so '[A-Z]' acts as '[a-z]'.
        bool negate = k < close && (p[k] == U'!' || p[k] == U'^');
        if (negate) ++k;
        bool hit = false;
        for (; k < close; ++k) {
          if (k + 2 < close && p[k + 1] == U'-') {
            if (s[si] >= p[k] && s[si] <= p[k + 2]) hit = true;
            k += 2;
          } else if (p[k] == s[si]) {
            hit = true;
          }
        }
        if (hit == negate) return false;
        pi = close + 1;
        ++si;
        continue;
      }
    }
    if (c != s[si]) return false;
    ++pi;
    ++si;
  }
  // The pattern is used up, and the match holds only if the text is used up too.
  return si == s.size();
}

void JetLike(sqlite3_context* ctx, int, sqlite3_value** argv) {
  std::optional<std::string> pattern = ArgText(argv[0]);
  std::optional<std::string> text = ArgText(argv[1]);
  if (!pattern || !text) return sqlite3_result_null(ctx);
  // The pattern comes first and the text second. The result is 1 or 0, or Null when either is
  // Null.
  sqlite3_result_int(ctx, Match(Fold(*pattern), 0, Fold(*text), 0) ? 1 : 0);
}

// The SQL names of the text implementations; TextFunctions hands out this table.
constexpr Implementation kTextFunctions[] = {
    {"jet_left", JetSide<false>}, {"jet_right", JetSide<true>},  {"jet_mid", JetMid},
    {"jet_upper", JetCase<true>}, {"jet_lower", JetCase<false>}, {"jet_instr", JetInstr},
    {"jet_replace", JetReplace},  {"jet_space", JetSpace},       {"jet_strcomp", JetStrComp},
    {"jet_like", JetLike},
};

}  // namespace

std::span<const Implementation> TextFunctions() { return kTextFunctions; }

}  // namespace platform::adodb
