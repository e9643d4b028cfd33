// PackageWriter: libzip writing into a memory buffer.
#include "platform/xlsx/package_writer.h"

#include <zip.h>

#include "platform/xlsx/xlsx_error.h"

namespace platform::xlsx {
namespace {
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
  if (archive_ != nullptr) zip_discard(archive_);
  if (buffer_ != nullptr) zip_source_free(buffer_);
}

void PackageWriter::Add(const std::string& name, std::string contents) {
  contents_.push_back(std::move(contents));
  const std::string& data = contents_.back();
  zip_source_t* source = zip_source_buffer(archive_, data.data(), data.size(), 0);
  if (source == nullptr) throw PartError(name, "cannot add the part: " + ErrorOf(archive_));
  zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    throw PartError(name, "cannot add the part: " + ErrorOf(archive_));
  }
  zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                           static_cast<zip_uint32_t>(level_));
}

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
  archive_ = nullptr;
  std::string out;
  if (zip_source_open(buffer_) != 0) throw PartError("", "cannot read back the zip archive");
  zip_stat_t st;
  if (zip_source_stat(buffer_, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) out.reserve(st.size);
  char chunk[1 << 16];
  for (;;) {
    zip_int64_t n = zip_source_read(buffer_, chunk, sizeof chunk);
    if (n < 0) {
      zip_source_close(buffer_);
      throw PartError("", "cannot read back the zip archive");
    }
    if (n == 0) break;
    out.append(chunk, static_cast<size_t>(n));
  }
  zip_source_close(buffer_);
  return out;
}

}  // namespace platform::xlsx
