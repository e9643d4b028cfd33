// PackageWriter: libzip writing into a memory buffer.
#include "platform/xlsx/package_writer.h"

#include <zip.h>

#include <algorithm>
#include <cstring>

#include "platform/xlsx/xlsx_error.h"

namespace platform::xlsx {
namespace {
// Copies the archive's last error text into a std::string, so the message is kept independently of
// the archive.
std::string ErrorOf(zip_t* archive) { return zip_strerror(archive); }
}  // namespace

PackageWriter::PackageWriter(int compression_level) : level_(compression_level) {
  zip_error_t error;
  zip_error_init(&error);
  buffer_ = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (buffer_ == nullptr) {
    zip_error_fini(&error);
    throw PartError("", "cannot create the zip archive");
  }
  // The extra reference keeps the memory buffer alive after zip_close releases the archive's own
  // reference, so Finish can read the written bytes back; the destructor drops it.
  zip_source_keep(buffer_);
  archive_ = zip_open_from_source(buffer_, ZIP_TRUNCATE, &error);
  if (archive_ == nullptr) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    zip_source_free(buffer_);
    throw PartError("", "cannot create the zip archive: " + text);
  }
  zip_error_fini(&error);
}

PackageWriter::~PackageWriter() {
  // An archive that Finish did not close successfully is discarded here, writing nothing.
  if (archive_ != nullptr) zip_discard(archive_);
  if (buffer_ != nullptr) zip_source_free(buffer_);
}

// Parts of at least kParallelDeflateBytes (4 MiB) are deflated now and filed through AddDeflated;
// smaller ones are kept and deflated by libzip inside zip_close. A 10 MiB part is compressed at
// once, a 100 KiB part waits for Finish.
void PackageWriter::Add(const std::string& name, std::string contents) {
  if (contents.size() >= kParallelDeflateBytes) {
    DeflatedPart part = DeflateInParallel(contents, level_);
    // Frees the uncompressed bytes before the part is filed, so only the compressed copy stays
    // held.
    std::string().swap(contents);
    AddDeflated(name, std::move(part));
    return;
  }
  // A deque never moves its earlier elements on push_back, so the pointer handed to libzip stays
  // valid until Finish clears it.
  contents_.push_back(std::move(contents));
  const std::string& data = contents_.back();
  zip_source_t* source = zip_source_buffer(archive_, data.data(), data.size(), 0);
  if (source == nullptr) throw PartError(name, "cannot add the part: " + ErrorOf(archive_));
  zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // A source that zip_file_add rejects still belongs to the caller, so it is freed here.
    zip_source_free(source);
    throw PartError(name, "cannot add the part: " + ErrorOf(archive_));
  }
  // The level only takes effect when zip_close compresses the entry.
  zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                           static_cast<zip_uint32_t>(level_));
}

void PackageWriter::AddDeflated(const std::string& name, DeflatedPart part) {
  // A deque entry keeps its address, so the pointer given to the callback stays valid while later
  // parts are added.
  precompressed_.push_back({std::move(part), 0});
  zip_source_t* source = zip_source_function(
      archive_,
      [](void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) -> zip_int64_t {
        return ServePrecompressed(user, data, length, command);
      },
      &precompressed_.back());
  if (source == nullptr) throw PartError(name, "cannot add the part: " + ErrorOf(archive_));
  if (zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
    zip_source_free(source);
    throw PartError(name, "cannot add the part: " + ErrorOf(archive_));
  }
}

// A zip source of data already deflated: its stat says so, and libzip stores it as it is.
int64_t PackageWriter::ServePrecompressed(void* user, void* data, uint64_t length, int command) {
  auto& entry = *static_cast<Precompressed*>(user);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      entry.offset = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      // Serves what remains from offset; with 100 bytes, offset 96 and length 64, n is 4, and the
      // next read returns 0, ending the data.
      size_t n = std::min<size_t>(length, entry.part.data.size() - entry.offset);
      std::memcpy(data, entry.part.data.data() + entry.offset, n);
      entry.offset += n;
      return static_cast<int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:  // the writer owns the data
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->size = entry.part.size;
      st->comp_size = entry.part.data.size();
      st->comp_method = ZIP_CM_DEFLATE;
      st->crc = entry.part.crc;
      st->encryption_method = ZIP_EM_NONE;
      st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                  ZIP_STAT_ENCRYPTION_METHOD;
      // The stat command answers with the number of bytes it filled in.
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:  // nothing here fails: zip_error's two codes, both zero
      std::memset(data, 0, 2 * sizeof(int));
      return 2 * sizeof(int);
    case ZIP_SOURCE_SUPPORTS:
      // The list of supported commands ends with -1.
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      // Any other command, such as seeking, is reported as unsupported.
      return -1;
  }
}

// ZIP_FL_COMPRESSED takes the entry's stored bytes as they are; start 0 and length -1 cover the
// whole entry. The bytes are read inside zip_close, so `source_archive` has to stay open until
// Finish.
void PackageWriter::Copy(const std::string& name, zip* source_archive, int64_t index) {
  zip_source_t* source = zip_source_zip(archive_, source_archive, static_cast<zip_uint64_t>(index),
                                        ZIP_FL_COMPRESSED, 0, -1);
  if (source == nullptr) throw PartError(name, "cannot copy the part: " + ErrorOf(archive_));
  if (zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
    zip_source_free(source);
    throw PartError(name, "cannot copy the part: " + ErrorOf(archive_));
  }
}

std::string PackageWriter::Finish() {
  if (zip_close(archive_) != 0) {
    std::string text = ErrorOf(archive_);
    throw PartError("", "cannot write the zip archive: " + text);
  }
  // zip_close has freed the archive, so the destructor must not discard it again.
  archive_ = nullptr;
  // The parts are in the archive now: their memory goes before the archive's bytes are copied.
  contents_.clear();
  precompressed_.clear();
  std::string out;
  if (zip_source_open(buffer_) != 0) throw PartError("", "cannot read back the zip archive");
  zip_stat_t st;
  // When the size is known the string is reserved once, so appending never reallocates.
  if (zip_source_stat(buffer_, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) out.reserve(st.size);
  char chunk[1 << 16];
  for (;;) {
    zip_int64_t n = zip_source_read(buffer_, chunk, sizeof chunk);
    if (n < 0) {
      zip_source_close(buffer_);
      throw PartError("", "cannot read back the zip archive");
    }
    // A read of 0 bytes is the end of the buffer.
    if (n == 0) break;
    out.append(chunk, static_cast<size_t>(n));
  }
  zip_source_close(buffer_);
  return out;
}

}  // namespace platform::xlsx
