// Utf8Check: word-at-a-time over ASCII runs, byte by byte over multi-byte sequences.
#include "platform/xlsx/utf8_check.h"

#include <cstdint>
#include <cstring>

namespace platform::xlsx {

const char* ValidateUtf8(const char* begin, const char* end, bool last, const char** bad) {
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
