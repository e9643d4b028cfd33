// Conversion of fetched blocks into records, and the warnings about mended text.
#include "platform/adodb/odbc/record_reader.h"

#include <sqlext.h>

#include <system_error>

#include "platform/adodb/ado_error.h"

namespace platform::adodb {

OdbcRecordReader::OdbcRecordReader(SQLHSTMT statement, std::vector<OdbcColumn> columns,
                                   const OdbcConnectOptions& options, OdbcFetchAbilities abilities,
                                   bool read_ahead)
    : columns_(std::move(columns)),
      options_(options),
      decoder_(options_.charset),
      replaced_(columns_.size(), 0) {
  if (columns_.empty()) return;
  SQLLEN count = 0;
  // The count only sizes memory: a figure past this is not trusted with it.
  constexpr SQLLEN kBelievedAtMost = SQLLEN{1} << 24;
  if (SQL_SUCCEEDED(SQLRowCount(statement, &count)) && count > 0 && count <= kBelievedAtMost) {
    expected_rows_ = static_cast<size_t>(count);
  }
  abilities.block_get_data = abilities.block_get_data && options_.fetch.block_get_data;
  abilities.bound_get_data = abilities.bound_get_data && options_.fetch.bound_get_data;
  try {
    block_ = std::make_unique<OdbcFetchBlock>(statement, columns_, abilities,
                                              options_.fetch.block_rows, expected_rows_);
  } catch (const AdoError& error) {
    throw AdoError(HideSecrets(error.what(), options_));
  }
  read_ahead_ = read_ahead && options_.fetch.read_ahead && block_->Capacity() > 1;
  buffer_ = block_->NewBuffer();
}

OdbcRecordReader::~OdbcRecordReader() = default;

const OdbcBlockBuffer* OdbcRecordReader::FetchNext() {
  if (ahead_) return ahead_->Next();
  if (block_->Fetch(buffer_) == 0) return nullptr;
  // A result that one block holds (most results of a refresh) starts no thread: reading ahead
  // starts once the driver's count says more rows follow or, without a count, once a second
  // block has come (a driver may hand over fewer rows than a block holds before the end).
  rows_in_turn_ += buffer_.Rows();
  ++blocks_in_turn_;
  const bool more = expected_rows_ != 0 ? rows_in_turn_ < expected_rows_ : blocks_in_turn_ >= 2;
  if (read_ahead_ && more) {
    read_ahead_ = false;
    try {
      ahead_ = std::make_unique<OdbcReadAhead>(*block_);
    } catch (const std::system_error&) {
      // No thread to be had: the blocks are fetched in turn.
    }
  }
  return &buffer_;
}

bool OdbcRecordReader::Next(std::vector<excel::Variant>& record) {
  if (!block_) return false;
  try {
    if (next_ == rows_) {
      if (ended_) return false;
      next_ = 0;
      current_ = FetchNext();
      rows_ = current_ != nullptr ? current_->Rows() : 0;
      if (rows_ == 0) {
        ended_ = true;
        ahead_.reset();  // its thread has ended
        return false;
      }
    }
    // Built in place: a record moved away has no room, and each value is constructed once
    // rather than made empty and then assigned.
    record.clear();
    record.reserve(columns_.size());
    for (size_t column = 0; column < columns_.size(); ++column) {
      record.push_back(Cell(next_, column));
    }
    ++next_;
    return true;
  } catch (const AdoError& error) {
    throw AdoError(HideSecrets(error.what(), options_));
  }
}

excel::Variant OdbcRecordReader::Cell(size_t row, size_t column) {
  if (current_->IsNull(row, column)) return excel::Variant::Null();
  const OdbcColumn& info = columns_[column];
  if (!IsCharacterKind(info.kind)) return FixedValue(info, current_->Value(row, column));
  bool replaced = false;
  excel::Variant value = CharacterValue(info, current_->Bytes(row, column), decoder_, &replaced);
  if (replaced) ++replaced_[column];
  return value;
}

void OdbcRecordReader::AddWarnings(std::vector<std::string>& warnings) const {
  const std::string charset = options_.charset.empty() ? "UTF-8" : options_.charset;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (replaced_[i] == 0) continue;
    warnings.push_back(
        "The text of field '" + columns_[i].name + "' was not valid " + charset + " in " +
        std::to_string(replaced_[i]) + (replaced_[i] == 1 ? " record" : " records") +
        "; the invalid bytes were replaced by U+FFFD. Name the source's character set with "
        "Charset= in the connection string.");
  }
}

}  // namespace platform::adodb
