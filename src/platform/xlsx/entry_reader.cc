// EntryReader: raw deflated entries inflated and checked by ISA-L; the rest through libzip.
#include "platform/xlsx/entry_reader.h"

#include <isa-l/igzip_lib.h>
#include <zip.h>

#include <algorithm>
#include <cstdint>

#include "platform/xlsx/xlsx_error.h"

namespace platform::xlsx {
namespace {

using ZipFile = std::unique_ptr<zip_file_t, int (*)(zip_file_t*)>;

ZipFile Open(zip* archive, uint64_t index, zip_flags_t flags, const std::string& part) {
  zip_file_t* file = zip_fopen_index(archive, index, flags);
  if (file == nullptr)
    throw PartError(part, ZipErrorText(zip_error_code_zip(zip_get_error(archive))));
  return ZipFile(file, zip_fclose);
}

// libzip inflates and checks the entry itself.
class LibzipEntry final : public EntryReader {
 public:
  LibzipEntry(ZipFile file, std::string part) : file_(std::move(file)), part_(std::move(part)) {}

  size_t Read(char* out, size_t capacity) override {
    zip_int64_t n = zip_fread(file_.get(), out, capacity);
    if (n < 0)
      throw PartError(part_, ZipErrorText(zip_error_code_zip(zip_file_get_error(file_.get()))));
    return static_cast<size_t>(n);
  }

 private:
  ZipFile file_;
  std::string part_;
};

// The entry's compressed bytes come from libzip (which has checked its local header), a
// slice at a time; ISA-L inflates them and sums what comes out as it goes. It inflates a sheet
// between two and three times as fast as zlib, and its checksum costs next to nothing on top.
class RawDeflateEntry final : public EntryReader {
 public:
  RawDeflateEntry(ZipFile file, const zip_stat_t& st, std::string part)
      : file_(std::move(file)),
        part_(std::move(part)),
        compressed_left_(st.comp_size),
        declared_crc_(st.crc),
        input_(kInputBytes, '\0'),
        stream_(std::make_unique<inflate_state>()) {
    isal_inflate_init(stream_.get());
    stream_->crc_flag = ISAL_GZIP_NO_HDR;  // raw deflate data, CRC-32 of the output kept
  }

  size_t Read(char* out, size_t capacity) override {
    size_t n = ended_ ? 0 : Inflate(out, capacity);
    if (n == 0) CheckEnd();
    return n;
  }

 private:
  static constexpr size_t kInputBytes = size_t{1} << 16;

  // Inflates until `out` is full or the deflate stream ends.
  size_t Inflate(char* out, size_t capacity) {
    inflate_state& stream = *stream_;
    stream.next_out = reinterpret_cast<uint8_t*>(out);
    stream.avail_out = static_cast<uint32_t>(std::min<size_t>(capacity, UINT32_MAX));
    const uint32_t wanted = stream.avail_out;
    while (stream.avail_out > 0) {
      if (stream.avail_in == 0 && compressed_left_ > 0) Refill();
      const uint32_t room_before = stream.avail_out;
      const uint32_t input_before = stream.avail_in;
      if (isal_inflate(&stream) != ISAL_DECOMP_OK)
        throw PartError(part_, ZipErrorText(ZIP_ER_ZLIB));
      if (stream.block_state == ISAL_BLOCK_FINISH) {
        ended_ = true;
        break;
      }
      if (stream.avail_in == 0 && compressed_left_ == 0 && stream.avail_out == room_before &&
          input_before == 0) {
        // The compressed bytes ran out before the deflate stream ended. (libzip takes that
        // for the end of the part and then finds its checksum wrong.)
        throw PartError(part_, ZipErrorText(ZIP_ER_EOF));
      }
    }
    return wanted - stream.avail_out;
  }

  void Refill() {
    size_t want = static_cast<size_t>(std::min<uint64_t>(input_.size(), compressed_left_));
    zip_int64_t n = zip_fread(file_.get(), input_.data(), want);
    if (n < 0) {
      throw PartError(part_, ZipErrorText(zip_error_code_zip(zip_file_get_error(file_.get()))));
    }
    if (n == 0) throw PartError(part_, ZipErrorText(ZIP_ER_EOF));
    compressed_left_ -= static_cast<uint64_t>(n);
    stream_->next_in = reinterpret_cast<uint8_t*>(input_.data());
    stream_->avail_in = static_cast<uint32_t>(n);
  }

  // The check libzip makes at the end of an entry. A part shorter than its entry declares but
  // whole by its checksum is read, as libzip reads it (the caps count the bytes that came, and
  // one longer than declared never gets here).
  void CheckEnd() const {
    if (stream_->crc != declared_crc_) throw PartError(part_, ZipErrorText(ZIP_ER_CRC));
  }

  ZipFile file_;
  std::string part_;
  uint64_t compressed_left_;
  uint32_t declared_crc_;
  std::string input_;
  std::unique_ptr<inflate_state> stream_;  // some 85 KiB, with its history window
  bool ended_ = false;
};

}  // namespace

std::string ZipErrorText(int code) {
  switch (code) {
    case ZIP_ER_NOZIP:
      return "the file is not a zip archive, so it is no .xlsx workbook";
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF:
    case ZIP_ER_SEEK:
    case ZIP_ER_READ:
      return "the zip archive is damaged or truncated";
    case ZIP_ER_CRC:
      return "the zip entry is damaged (checksum mismatch)";
    case ZIP_ER_COMPNOTSUPP:
      return "the zip entry uses an unsupported compression method";
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
      return "the zip entry is encrypted";
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_ZLIB:
      return "the zip entry's compressed data is invalid";
    case ZIP_ER_MULTIDISK:
      return "multi-volume zip archives are not supported";
    default: {
      zip_error_t error;
      zip_error_init_with_code(&error, code);
      std::string text = zip_error_strerror(&error);
      zip_error_fini(&error);
      return "zip error: " + text;
    }
  }
}

std::unique_ptr<EntryReader> OpenEntry(zip* archive, uint64_t index, const struct zip_stat& st,
                                       const std::string& part, bool through_libzip) {
  constexpr zip_uint64_t kNeeded = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC |
                                   ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
  bool raw = !through_libzip && (st.valid & kNeeded) == kNeeded &&
             st.comp_method == ZIP_CM_DEFLATE && st.encryption_method == ZIP_EM_NONE;
  if (raw) {
    return std::make_unique<RawDeflateEntry>(Open(archive, index, ZIP_FL_COMPRESSED, part), st,
                                             part);
  }
  return std::make_unique<LibzipEntry>(Open(archive, index, 0, part), part);
}

}  // namespace platform::xlsx
