// Package: libzip in memory, with normalised names and capped inflation.
#include "platform/xlsx/package.h"

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/xlsx/chunk_pipe.h"
#include "platform/xlsx/entry_reader.h"
#include "platform/xlsx/utf8_check.h"
#include "platform/xlsx/xlsx_error.h"

namespace platform::xlsx {
namespace {

// Folds only ASCII letters and leaves bytes above 0x7F as they are, which matches the ASCII-only
// case rule of part lookup.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

// Uses the largest unit that divides the count exactly. 512 << 20 gives "512 MiB", 1536 gives
// "1536 bytes", and 0 gives "0 bytes".
std::string SizeText(uint64_t bytes) {
  if (bytes >= (uint64_t{1} << 20) && bytes % (uint64_t{1} << 20) == 0) {
    return std::to_string(bytes >> 20) + " MiB";
  }
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

// Splits on "/" and drops empty and "." steps. A ".." removes the step before it, and a ".." at
// the root is dropped. So "/xl/./worksheets/../a.xml" gives "xl/a.xml", and leading, doubled and
// trailing slashes vanish.
std::string NormalizePartName(std::string_view name) {
  std::string s(name);
  std::replace(s.begin(), s.end(), '\\', '/');
  std::vector<std::string> steps;
  size_t pos = 0;
  // The test uses <= so the step after the last slash is also taken.
  while (pos <= s.size()) {
    size_t slash = s.find('/', pos);
    if (slash == std::string::npos) slash = s.size();
    std::string step = s.substr(pos, slash - pos);
    if (step == "..") {
      if (!steps.empty()) steps.pop_back();
    } else if (!step.empty() && step != ".") {
      steps.push_back(std::move(step));
    }
    pos = slash + 1;
  }
  std::string out;
  for (const auto& step : steps) {
    if (!out.empty()) out += '/';
    out += step;
  }
  return out;
}

std::string ResolveTarget(std::string_view source_part, std::string_view target) {
  if (!target.empty() && (target[0] == '/' || target[0] == '\\')) return NormalizePartName(target);
  std::string_view folder = source_part;
  size_t slash = folder.rfind('/');
  // The folder keeps its trailing slash. A source at the root has an empty folder, so the target
  // resolves from the root.
  folder = slash == std::string_view::npos ? std::string_view() : folder.substr(0, slash + 1);
  return NormalizePartName(std::string(folder) + std::string(target));
}

// The prefix test is case-sensitive. With source "xl/workbook.xml", "xl/worksheets/s.xml" gives
// "worksheets/s.xml" and "docProps/app.xml" gives "/docProps/app.xml". For a root source, the part
// is returned unchanged.
std::string RelativeTarget(std::string_view source_part, std::string_view part) {
  size_t slash = source_part.rfind('/');
  std::string folder = slash == std::string_view::npos
                           ? std::string()
                           : std::string(source_part.substr(0, slash + 1));
  if (!folder.empty() && part.substr(0, folder.size()) == folder) {
    return std::string(part.substr(folder.size()));
  }
  if (folder.empty()) return std::string(part);
  return "/" + std::string(part);
}

std::string RelsPartOf(std::string_view part) {
  size_t slash = part.rfind('/');
  // A part at the root gets its rels part in a root "_rels" folder: "a.xml" gives
  // "_rels/a.xml.rels".
  if (slash == std::string_view::npos) return "_rels/" + std::string(part) + ".rels";
  return std::string(part.substr(0, slash)) + "/_rels/" + std::string(part.substr(slash + 1)) +
         ".rels";
}

Package::Package(std::shared_ptr<const std::string> bytes, PackageLimits limits)
    : bytes_(std::move(bytes)), limits_(limits) {
  // Empty data is refused here, before libzip, so the message can say plainly that the file is no
  // workbook.
  if (bytes_->empty()) throw PartError("", "the file is empty, so it is no .xlsx workbook");
  zip_error_t error;
  zip_error_init(&error);
  // With 0 for freep, libzip never frees the buffer. The buffer stays alive through bytes_, which
  // the package holds for as long as the archive is open.
  zip_source_t* source = zip_source_buffer_create(bytes_->data(), bytes_->size(), 0, &error);
  if (source == nullptr) {
    zip_error_fini(&error);
    throw PartError("", "cannot read the archive");
  }
  archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (archive_ == nullptr) {
    int code = zip_error_code_zip(&error);
    // If the open fails, the source is still ours to free. If it succeeds, the archive owns the
    // source and zip_discard releases it.
    zip_source_free(source);
    zip_error_fini(&error);
    throw PartError("", ZipErrorText(code));
  }
  zip_error_fini(&error);
  zip_int64_t count = zip_get_num_entries(archive_, 0);
  // A negative count means libzip could not count the entries. Either case discards the archive
  // before throwing, because the destructor does not run for a constructor that throws.
  if (count < 0 || static_cast<uint64_t>(count) > limits_.max_entries) {
    zip_discard(archive_);
    archive_ = nullptr;
    throw PartError(
        "", "the zip archive holds more than " + std::to_string(limits_.max_entries) + " entries");
  }
  names_.reserve(static_cast<size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    // An entry without a name is kept as an empty name, so names_ stays aligned with entry
    // indexes, but it is left out of index_.
    std::string name = raw == nullptr ? std::string() : NormalizePartName(raw);
    names_.push_back(name);
    if (name.empty() || name.back() == '/') continue;  // folders
    // Names are compared lower-cased, so "XL/A.xml" and "xl/a.xml" count as two entries of the
    // same name.
    if (!index_.emplace(Lower(name), i).second) {
      zip_discard(archive_);
      archive_ = nullptr;
      throw PartError(name, "the zip archive holds two entries of this name");
    }
  }
}

Package::~Package() {
  if (archive_ != nullptr) zip_discard(archive_);
}

// Normalises and lower-cases the name in the same way as the constructor did, so
// "\\XL\\Workbook.xml" finds "xl/workbook.xml".
int64_t Package::Index(std::string_view part) const {
  auto it = index_.find(Lower(NormalizePartName(part)));
  return it == index_.end() ? -1 : it->second;
}

// Returns 0 when the part is missing, cannot be stat'ed or records no size. Read relies on this to
// skip its reserve.
uint64_t Package::ClaimedSize(std::string_view part) const {
  int64_t index = Index(part);
  zip_stat_t st;
  if (index < 0 || zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
      !(st.valid & ZIP_STAT_SIZE)) {
    return 0;
  }
  return st.size;
}

// The caps on one part's inflation, checked on what the zip entry claims and on the data as
// it arrives.
class Package::PartCaps {
 public:
  // limits_ and package_total_ are references. The limits must outlive the caps, and the running
  // total accumulates across every part read from this Package. A size that is not recorded leaves
  // claimed_ or compressed_ at 0.
  PartCaps(const PackageLimits& limits, uint64_t& package_total, std::string name,
           const zip_stat_t& st)
      : limits_(limits),
        package_total_(package_total),
        name_(std::move(name)),
        declared_((st.valid & ZIP_STAT_SIZE) != 0),
        claimed_(declared_ ? st.size : 0),
        compressed_((st.valid & ZIP_STAT_COMP_SIZE) != 0 ? st.comp_size : 0) {}

  const std::string& Name() const { return name_; }
  uint64_t Claimed() const { return claimed_; }

  // Refuses a part whose entry claims more than the caps allow, before inflating anything.
  void CheckClaim() const {
    // An undeclared claim is 0, so it always passes here and is checked only by Count as the data
    // arrives.
    if (claimed_ > limits_.max_part_bytes) {
      throw PartError(name_, "the part claims to inflate beyond the limit of " +
                                 SizeText(limits_.max_part_bytes) +
                                 " per part; refused as a zip bomb");
    }
    if (OverRatio(claimed_)) {
      throw PartError(name_, "the part claims to inflate to more than " +
                                 std::to_string(limits_.max_inflation_ratio) +
                                 " times its compressed size; refused as a zip bomb");
    }
  }

  // Counts `n` more inflated bytes; throws as soon as a cap is passed.
  void Count(uint64_t n) {
    // Totals are added before the checks, so the chunk that crosses a cap throws. With 1000 bytes
    // declared, chunks of 600 and 600 throw on the second chunk, at 1200. The checks run in order,
    // so a part over several caps reports the first one.
    part_total_ += n;
    package_total_ += n;
    if (declared_ && part_total_ > claimed_) {
      throw PartError(name_, "the part inflates beyond the " + SizeText(claimed_) +
                                 " its zip entry declares; refused as damaged or hostile");
    }
    if (part_total_ > limits_.max_part_bytes) {
      throw PartError(name_, "the part inflates beyond the limit of " +
                                 SizeText(limits_.max_part_bytes) +
                                 " per part; refused as a zip bomb");
    }
    if (OverRatio(part_total_)) {
      throw PartError(name_, "the part inflates to more than " +
                                 std::to_string(limits_.max_inflation_ratio) +
                                 " times its compressed size; refused as a zip bomb");
    }
    if (package_total_ > limits_.max_total_bytes) {
      throw PartError(name_, "the package inflates beyond the limit of " +
                                 SizeText(limits_.max_total_bytes) +
                                 " in total; refused as a zip bomb");
    }
  }

 private:
  // Dividing instead of multiplying compressed_ by the ratio cannot overflow. With ratio 200 and
  // 100 KiB compressed, 20 MiB inflated gives 104857 > 102400, which is over. A compressed size of
  // 0, when not recorded, makes nearly every size past ratio_free_bytes count as over.
  bool OverRatio(uint64_t inflated) const {
    return inflated > limits_.ratio_free_bytes &&
           inflated / limits_.max_inflation_ratio > compressed_;
  }

  const PackageLimits& limits_;
  uint64_t& package_total_;
  std::string name_;
  bool declared_;
  uint64_t claimed_;
  uint64_t compressed_;
  uint64_t part_total_ = 0;
};

void Package::Stream(std::string_view part, const std::function<void(const char*, size_t)>& sink) {
  // Plain Stream turns off the UTF-8 check and the prepass, and drops the checked count the sink
  // would get.
  StreamChunks(
      part, [&sink](const char* data, size_t n, size_t) { sink(data, n); }, false, nullptr);
}

void Package::StreamText(std::string_view part, const TextSink& sink, ChunkPrepass* prepass) {
  StreamChunks(part, sink, true, prepass);
}

void Package::StreamChunks(std::string_view part, const TextSink& sink, bool check_utf8,
                           ChunkPrepass* prepass) {
  std::string name = NormalizePartName(part);
  int64_t index = Index(name);
  if (index < 0) throw PartError(name, "the part is missing from the package");
  zip_stat_t st;
  // If zip_stat_index fails, the initialised stat has no valid fields. The part then counts as
  // undeclared, with no claim and no compressed size.
  zip_stat_init(&st);
  zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st);
  PartCaps caps(limits_, inflated_total_, name, st);
  caps.CheckClaim();
  std::unique_ptr<EntryReader> entry = OpenEntry(archive_, static_cast<zip_uint64_t>(index), st,
                                                 name, limits_.inflate_through_libzip);
  // Inflates the next chunk into `buffer` (resized to what came); false at the end of the part.
  auto inflate = [&](std::string& buffer) {
    // Asks for as many bytes as the buffer currently holds, then shrinks the buffer to what
    // arrived. This is why the small-part loop resizes it before each call.
    size_t n = entry->Read(buffer.data(), buffer.size());
    caps.Count(n);
    buffer.resize(n);
    return n > 0;
  };
  // An undeclared part claims 0, so it always takes this single-thread path. Its chunks are handed
  // on with 0 checked bytes, which tells the sink that none of its UTF-8 was checked.
  if (caps.Claimed() < limits_.overlapped_part_bytes) {
    std::string buffer;
    for (;;) {
      buffer.resize(size_t{1} << 16);
      if (!inflate(buffer)) break;
      sink(buffer.data(), buffer.size(), 0);
    }
    return;
  }
  // A large part (a big sheet) inflates on a second thread while the sink parses the chunks
  // already inflated; that thread, which inflates faster than the sink parses, also checks the
  // UTF-8 of a text part. Only the producer touches the zip file, the inflation counters and
  // the checker until its thread has ended; the checked counts go along with their chunks, and
  // the prepass hands its own results along the same way.
  constexpr size_t kChunkBytes = size_t{1} << 18;
  // The producer fills at most 4 chunks of 256 KiB each, handed to OverlapChunks.
  constexpr size_t kChunks = 4;
  Utf8Checker checker;
  std::mutex checked_mutex;
  std::deque<size_t> checked;          // one count a chunk, in order, pushed before its chunk
  std::atomic<size_t> undelivered{0};  // chunks inflated and not yet handed to the sink
  auto fill = [&](std::string& buffer) {
    if (!inflate(buffer)) return false;
    if (check_utf8) {
      size_t valid = checker.Check(buffer.data(), buffer.size());
      std::lock_guard<std::mutex> lock(checked_mutex);
      // The count is pushed before the chunk is counted as undelivered and handed on, so the
      // consumer's front() always belongs to the chunk it receives.
      checked.push_back(valid);
    }
    if (prepass != nullptr) {
      // The count is read before this chunk is added, so a value above 0 means an earlier chunk is
      // still waiting for the sink.
      bool behind = limits_.parser_always_behind || undelivered.load() > 0;
      prepass->Prepare(buffer.data(), buffer.size(), behind);
    }
    ++undelivered;
    return true;
  };
  OverlapChunks(kChunks, kChunkBytes, fill, [&](const char* data, size_t n) {
    size_t valid = 0;
    if (check_utf8) {
      std::lock_guard<std::mutex> lock(checked_mutex);
      valid = checked.front();
      checked.pop_front();
    }
    // The decrement comes before the sink runs, so the producer sees the parser as behind only
    // while further chunks are actually queued.
    --undelivered;
    if (prepass != nullptr) prepass->Deliver(data, n);
    sink(data, n, valid);
  });
}

std::string Package::Read(std::string_view part) {
  std::string out;
  uint64_t claimed = ClaimedSize(part);
  // Reserves only a claim within the per-part cap, so a false claim cannot reserve more than
  // max_part_bytes. The data itself is still capped by Stream.
  if (claimed <= limits_.max_part_bytes) out.reserve(static_cast<size_t>(claimed));
  Stream(part, [&out](const char* data, size_t n) { out.append(data, n); });
  return out;
}

}  // namespace platform::xlsx
