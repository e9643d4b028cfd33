// Utf8Check: 32 bytes at a time with AVX2 where the processor has it (the classification of
// byte pairs by table lookups that fast UTF-8 validators use), else word-at-a-time over ASCII
// runs and byte by byte over multi-byte sequences; the bytewise check also pins down where a
// fault lies and finishes what the blocks leave.
#include "platform/xlsx/utf8_check.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace platform::xlsx {
namespace {

const char* ValidateBytewise(const char* begin, const char* end, bool last, const char** bad) {
  const auto* s = reinterpret_cast<const unsigned char*>(begin);
  const auto* e = reinterpret_cast<const unsigned char*>(end);
  while (s < e) {
    // ASCII runs (all of a sheet's markup) are checked 32 and then 8 bytes at a time.
    while (e - s >= 32) {
      uint64_t words[4];
      std::memcpy(words, s, 32);
      if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ull) != 0) break;
      s += 32;
    }
    if (e - s >= 8) {
      uint64_t word;
      std::memcpy(&word, s, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        s += 8;
        continue;
      }
    }
    unsigned char c = *s;
    if (c < 0x80) {
      ++s;
      continue;
    }
    int n = c >= 0xC2 && c <= 0xDF   ? 2
            : c >= 0xE0 && c <= 0xEF ? 3
            : c >= 0xF0 && c <= 0xF4 ? 4
                                     : 0;
    if (n == 0) {
      *bad = reinterpret_cast<const char*>(s);
      return nullptr;
    }
    if (e - s < n) {
      if (last) {
        *bad = reinterpret_cast<const char*>(s);
        return nullptr;
      }
      return reinterpret_cast<const char*>(s);
    }
    unsigned char lo = 0x80, hi = 0xBF;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
    if (s[1] < lo || s[1] > hi) {
      *bad = reinterpret_cast<const char*>(s);
      return nullptr;
    }
    for (int k = 2; k < n; ++k) {
      if (s[k] < 0x80 || s[k] > 0xBF) {
        *bad = reinterpret_cast<const char*>(s);
        return nullptr;
      }
    }
    s += n;
  }
  return end;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define LUMORA_UTF8_AVX2 1

// What a byte pair (the previous byte, this byte) may be wrong with: each table gives, for one
// nibble, the faults it allows; a fault holds when the previous byte's high and low nibbles and
// this byte's high nibble all allow it. Lengths of three and four bytes are checked apart.
enum : uint8_t {
  kTooShort = 1 << 0,   // a lead not followed by a continuation
  kTooLong = 1 << 1,    // a continuation after ASCII
  kOverlong3 = 1 << 2,  // E0 80..9F
  kTooLarge = 1 << 3,   // F4 90..BF, F5..FF
  kSurrogate = 1 << 4,  // ED A0..BF
  kOverlong2 = 1 << 5,  // C0, C1
  kTooLarge1000 = 1 << 6,
  kOverlong4 = 1 << 6,  // F0 80..8F
  kTwoConts = 1 << 7,   // a continuation after a continuation (fine inside a 3- or 4-byte form)
  kCarry = kTooShort | kTooLong | kTwoConts,
};

// For each value of one nibble, the faults it allows.
// clang-format off
constexpr uint8_t kByte1High[16] = {  // the previous byte's high nibble
    kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,  // ASCII
    kTwoConts, kTwoConts, kTwoConts, kTwoConts,                                      // 10xx
    kTooShort | kOverlong2,                                                          // C0..CF
    kTooShort,                                                                       // D0..DF
    kTooShort | kOverlong3 | kSurrogate,                                             // E0..EF
    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};                             // F0..FF
constexpr uint8_t kByte1Low[16] = {  // the previous byte's low nibble
    kCarry | kOverlong3 | kOverlong2 | kOverlong4,  // x0
    kCarry | kOverlong2,                            // x1
    kCarry, kCarry,                                 // x2, x3
    kCarry | kTooLarge,                             // x4
    kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,  // x5, x6
    kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,  // x7, x8
    kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,  // x9, xA
    kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,  // xB, xC
    kCarry | kTooLarge | kTooLarge1000 | kSurrogate,                         // xD
    kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000};  // xE, xF
constexpr uint8_t kByte2High[16] = {  // this byte's high nibble
    kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,  // 80..8F
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,                   // 90..9F
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,                   // A0..AF
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,                   // B0..BF
    kTooShort, kTooShort, kTooShort, kTooShort};                                  // C0..FF
// clang-format on

// A 16-entry table in both lanes, for _mm256_shuffle_epi8 to look nibbles up in.
__attribute__((target("avx2"))) inline __m256i Table(const uint8_t (&entries)[16]) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entries)));
}

// The 32 bytes before `input`'s own, shifted in by `n` (1..3): byte i of the result is the byte
// n places before byte i of `input`, taken from `previous` for the first n.
template <int n>
__attribute__((target("avx2"))) inline __m256i Before(__m256i input, __m256i previous) {
  __m256i joined = _mm256_permute2x128_si256(previous, input, 0x21);
  return _mm256_alignr_epi8(input, joined, 16 - n);
}

// How far from `begin` whole 32-byte blocks are valid UTF-8, but for a sequence the last block
// may cut; `begin` itself as soon as a block holds a fault (the bytewise check then finds it).
__attribute__((target("avx2"))) const char* ValidBlocksAvx2(const char* begin, const char* end) {
  const __m256i byte1_high = Table(kByte1High);
  const __m256i byte1_low = Table(kByte1Low);
  const __m256i byte2_high = Table(kByte2High);
  const __m256i low_nibble = _mm256_set1_epi8(0x0F);
  const __m256i high_bit = _mm256_set1_epi8(static_cast<char>(0x80));
  const __m256i third_lead = _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80));
  const __m256i fourth_lead = _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80));
  __m256i previous = _mm256_setzero_si256();
  __m256i faults = _mm256_setzero_si256();
  const char* s = begin;
  for (; end - s >= 32; s += 32) {
    __m256i input = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    if (_mm256_movemask_epi8(input) == 0 && _mm256_movemask_epi8(previous) == 0) {
      previous = input;  // ASCII after ASCII: nothing to classify
      continue;
    }
    __m256i prev1 = Before<1>(input, previous);
    __m256i high1 = _mm256_and_si256(_mm256_srli_epi16(prev1, 4), low_nibble);
    __m256i low1 = _mm256_and_si256(prev1, low_nibble);
    __m256i high2 = _mm256_and_si256(_mm256_srli_epi16(input, 4), low_nibble);
    __m256i special = _mm256_and_si256(_mm256_and_si256(_mm256_shuffle_epi8(byte1_high, high1),
                                                        _mm256_shuffle_epi8(byte1_low, low1)),
                                       _mm256_shuffle_epi8(byte2_high, high2));
    // A continuation two or three places after a three- or four-byte lead is the one place
    // where two continuations in a row belong, and the only place where one must be.
    __m256i third = _mm256_subs_epu8(Before<2>(input, previous), third_lead);
    __m256i fourth = _mm256_subs_epu8(Before<3>(input, previous), fourth_lead);
    __m256i must_continue = _mm256_and_si256(_mm256_or_si256(third, fourth), high_bit);
    faults = _mm256_or_si256(faults, _mm256_xor_si256(must_continue, special));
    previous = input;
    if (!_mm256_testz_si256(faults, faults)) return begin;
  }
  return s;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

const char* ValidateUtf8(const char* begin, const char* end, bool last, const char** bad) {
  const char* from = begin;
#ifdef LUMORA_UTF8_AVX2
  if (end - begin >= 64 && HasAvx2()) {
    from = ValidBlocksAvx2(begin, end);
    // The blocks vouch for every sequence that ends inside them: step back to the start of one
    // the last block cut, which the bytewise check finishes.
    for (int back = 0; back < 3 && from - back > begin; ++back) {
      auto c = static_cast<unsigned char>(from[-back - 1]);
      if ((c & 0xC0) == 0x80) continue;  // a continuation: look further back
      int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (length > back + 1) from -= back + 1;
      break;
    }
  }
#endif
  return ValidateBytewise(from, end, last, bad);
}

size_t Utf8Checker::Check(const char* data, size_t length) {
  if (failed_) return 0;
  const char* bad = nullptr;
  size_t start = 0;
  if (carry_size_ > 0) {
    // The sequence the last chunk cut, whole once this chunk's first bytes join it.
    unsigned char lead = static_cast<unsigned char>(carry_[0]);
    size_t whole = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    size_t need = whole - carry_size_;
    if (length < need) {
      failed_ = true;
      return 0;
    }
    char joined[4];
    std::memcpy(joined, carry_, carry_size_);
    std::memcpy(joined + carry_size_, data, need);
    if (ValidateUtf8(joined, joined + whole, true, &bad) == nullptr) {
      failed_ = true;
      return 0;
    }
    start = need;
  }
  const char* valid_end = ValidateUtf8(data + start, data + length, false, &bad);
  if (valid_end == nullptr) {
    failed_ = true;
    return 0;
  }
  carry_size_ = static_cast<size_t>(data + length - valid_end);
  std::memcpy(carry_, valid_end, carry_size_);
  return static_cast<size_t>(valid_end - data);
}

}  // namespace platform::xlsx
