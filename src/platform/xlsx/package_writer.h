// PackageWriter: builds a zip container in memory (libzip): new parts compressed, parts kept
// from the loaded file copied as they were, compressed bytes included.
#pragma once

#include <deque>
#include <string>

#include "platform/xlsx/parallel_deflate.h"

struct zip;
struct zip_source;

namespace platform::xlsx {

class PackageWriter {
 public:
  // `compression_level` is zlib's 1 (fastest) to 9 (smallest).
  explicit PackageWriter(int compression_level);
  ~PackageWriter();
  PackageWriter(const PackageWriter&) = delete;
  PackageWriter& operator=(const PackageWriter&) = delete;

  // Adds a part with the given contents. Large parts are compressed at once on two threads
  // (and their markup freed); the others when the archive is written. Throws PartError.
  void Add(const std::string& name, std::string contents);
  // Adds a part compressed beforehand (DeflateInParallel). Throws PartError.
  void AddDeflated(const std::string& name, DeflatedPart part);
  // Copies entry `index` of an open archive unchanged. Throws PartError.
  void Copy(const std::string& name, zip* source, int64_t index);
  // Closes the archive and returns its bytes. Throws PartError.
  std::string Finish();

 private:
  int level_;
  zip_source* buffer_ = nullptr;
  zip* archive_ = nullptr;
  std::deque<std::string> contents_;  // kept alive until the archive is written
  struct Precompressed {
    DeflatedPart part;
    size_t offset = 0;  // read position
  };
  std::deque<Precompressed> precompressed_;
  static int64_t ServePrecompressed(void* user, void* data, uint64_t length, int command);
};

}  // namespace platform::xlsx
