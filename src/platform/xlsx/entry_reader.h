// EntryReader: the inflated bytes of one zip entry, piece by piece, checked against the CRC-32
// its entry declares. Deflated entries are inflated here from their raw bytes; every
// other kind goes through libzip's own reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct zip;
struct zip_stat;

namespace platform::xlsx {

class EntryReader {
 public:
  virtual ~EntryReader() = default;
  // Up to `capacity` (> 0) more inflated bytes into `out`; their count, or 0 once the entry has
  // ended and its checksum has been checked. Throws PartError when the data is damaged
  // (invalid or truncated compressed data, a checksum that does not match),
  // after handing over every byte that came before the damage; std::bad_alloc when zlib cannot
  // allocate.
  virtual size_t Read(char* out, size_t capacity) = 0;
};

// Opens entry `index` of `archive`, whose directory record is `st`, for reading; `part` names it
// in errors. Unencrypted deflated entries (every part a spreadsheet program writes) are read raw
// and inflated by ISA-L, which sums their CRC-32 as it goes: libzip inflates with zlib, at less
// than half the speed, and spends about as long again on its checksum and its layers.
// `through_libzip` sends every entry through libzip, whose errors the raw reading matches (tests
// compare the two). Throws PartError when the entry cannot be opened (encrypted, unsupported
// method, damaged header).
std::unique_ptr<EntryReader> OpenEntry(zip* archive, uint64_t index, const struct zip_stat& st,
                                       const std::string& part, bool through_libzip = false);

// The message for a libzip error code, as the package's errors give it.
std::string ZipErrorText(int code);

}  // namespace platform::xlsx
