// Package: read access to the zip container of a workbook (libzip), with every part name
// normalised and every inflation capped, so that a hostile archive costs bounded work.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct zip;

namespace platform::xlsx {

// Caps on what reading a package may inflate. A zip bomb (a small archive claiming or
// producing gigabytes) fails with a PartError as soon as a cap is passed, before the memory
// or time is spent. A real workbook of a million cells inflates to well under 100 MiB.
// A part that inflates beyond the size its zip entry declares is refused at once, as soon as
// the data passes that size: its declared size is a lie, and every cap trusting it would be
// blind. Beyond a first few MiB, a part may inflate to at most max_inflation_ratio times its
// compressed size, checked on the declared size before inflating and on the data as it
// arrives: real parts stay below 60 (sheets of repeated cells below 100), a bomb reaches 1000.
struct PackageLimits {
  uint64_t max_part_bytes = uint64_t{512} << 20;   // one part, inflated
  uint64_t max_total_bytes = uint64_t{1} << 30;    // all parts read from one package
  uint64_t max_entries = 100000;                   // zip entries in the archive
  uint64_t max_inflation_ratio = 200;              // inflated / compressed size of one part
  uint64_t ratio_free_bytes = uint64_t{16} << 20;  // inflated size below which any ratio goes
  // Parts claiming at least this many inflated bytes are inflated on a second thread while
  // they are parsed; below it a thread costs more than it saves. Tests set 0 to send every
  // part that way.
  uint64_t overlapped_part_bytes = uint64_t{1} << 20;
  // Tests only: the prepass is told for every chunk that the parsing thread is behind.
  bool parser_always_behind = false;
  // Tests only: every part is inflated by libzip's own reading, the path that parts other than
  // plain deflated ones take, so that the two can be compared.
  bool inflate_through_libzip = false;
};

// Work on a large text part done on the thread that inflates it, beside the UTF-8 check, so
// that the thread parsing it has less to do. Prepare sees each chunk there, in order, once it
// is inflated; `parser_behind` tells whether the parsing thread has another chunk waiting, so
// that work done now holds nothing up. Deliver sees the same chunk on the parsing thread just
// before the sink gets it. Parts small enough to be read on one thread see neither.
class ChunkPrepass {
 public:
  virtual ~ChunkPrepass() = default;
  virtual void Prepare(const char* data, size_t size, bool parser_behind) = 0;
  virtual void Deliver(const char* data, size_t size) = 0;
};

// An open zip archive held in memory. Part names are the zip entry names with "\" turned into
// "/" and looked up without regard to ASCII case, as the package format asks.
class Package {
 public:
  // Opens the archive in `bytes` (kept alive by the package). Throws PartError (with an empty
  // part) when the data is not a zip archive, is truncated or holds two entries of one name.
  Package(std::shared_ptr<const std::string> bytes, PackageLimits limits = {});
  ~Package();
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  bool Has(std::string_view part) const { return Index(part) >= 0; }
  // The zip entry index of a part, or -1.
  int64_t Index(std::string_view part) const;
  // Every part name, normalised, in archive order.
  const std::vector<std::string>& PartNames() const { return names_; }
  // The whole inflated part. Throws PartError when missing, damaged or over a cap.
  std::string Read(std::string_view part);
  // Inflates the part in chunks and hands each to `sink`; same errors as Read.
  void Stream(std::string_view part, const std::function<void(const char*, size_t)>& sink);
  // The same for a part of text: a large one's UTF-8 is checked on the thread that inflates it,
  // and `sink` gets with each chunk how many of its leading bytes passed (Utf8Checker), to hand
  // to FastXmlReader::Feed. `prepass`, when given, works on the chunks beside the inflation.
  using TextSink = std::function<void(const char* data, size_t size, size_t utf8_checked)>;
  void StreamText(std::string_view part, const TextSink& sink, ChunkPrepass* prepass = nullptr);
  // The inflated size the archive's directory claims for a part (not trusted for caps).
  uint64_t ClaimedSize(std::string_view part) const;

  zip* Archive() const { return archive_; }
  const std::shared_ptr<const std::string>& Bytes() const { return bytes_; }

 private:
  class PartCaps;
  void StreamChunks(std::string_view part, const TextSink& sink, bool check_utf8,
                    ChunkPrepass* prepass);
  std::shared_ptr<const std::string> bytes_;
  PackageLimits limits_;
  zip* archive_ = nullptr;
  std::vector<std::string> names_;                  // by entry index
  std::unordered_map<std::string, int64_t> index_;  // lower-cased name -> entry index
  uint64_t inflated_total_ = 0;
};

// "64 KiB", "512 MiB": a byte count as the error messages give caps.
std::string SizeText(uint64_t bytes);
// Normalises a part name: "\" becomes "/", a leading "/" goes, "." and ".." steps resolve.
std::string NormalizePartName(std::string_view name);
// Resolves a relationship target against the folder of the part that holds the relationship
// ("xl/workbook.xml" + "worksheets/sheet1.xml" -> "xl/worksheets/sheet1.xml"; "/xl/x.xml" is
// absolute).
std::string ResolveTarget(std::string_view source_part, std::string_view target);
// The target text that a relationship of `source_part` uses for `part` (relative when it lies
// below the source's folder, absolute otherwise).
std::string RelativeTarget(std::string_view source_part, std::string_view part);
// "xl/_rels/workbook.xml.rels" for "xl/workbook.xml".
std::string RelsPartOf(std::string_view part);

}  // namespace platform::xlsx
