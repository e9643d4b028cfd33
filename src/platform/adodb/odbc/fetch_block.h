// OdbcFetchBlock: the rows of an executed ODBC statement fetched a block at a time into bound
// column arrays (OdbcBlockBuffer), with what did not fit the arrays read whole beside them.
#pragma once

#include <sql.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/adodb/odbc/column.h"

namespace platform::adodb {

// What a driver allows beyond plain SQLFetch, asked once per connection (SQLGetInfo
// SQL_GETDATA_EXTENSIONS, SQLGetFunctions). A test may narrow it to reach each way of fetching.
struct OdbcFetchAbilities {
  // SQLSetPos(SQL_POSITION) and SQLGetData on a row of a block (SQL_GD_BLOCK): a value
  // longer than its buffer can be read whole after a block fetch.
  bool block_get_data = false;
  // SQLGetData on a bound column (SQL_GD_BOUND): a value longer than its buffer can be read
  // whole after a row fetch.
  bool bound_get_data = false;
};

// The abilities of the driver behind `connection`.
OdbcFetchAbilities AskFetchAbilities(SQLHDBC connection);

// The rows one block holds for a row of `row_bytes` bytes (values and indicators): as many
// as fit kOdbcFetchBlockBytes, at least one.
inline constexpr size_t kOdbcFetchBlockBytes = size_t{1} << 20;
size_t OdbcBlockRows(size_t row_bytes);

class OdbcFetchBlock;

// The rows of one fetched block: the bound value and indicator arrays, and the values read whole
// apart from them. OdbcFetchBlock::Fetch fills it; once that returns, any thread may read it
// (the fetching of the next block goes into another buffer or waits until this one is read).
class OdbcBlockBuffer {
 public:
  OdbcBlockBuffer() = default;

  // The rows of the last block fetched into the buffer.
  size_t Rows() const { return rows_; }
  // Cell `column` of row `row`:
  bool IsNull(size_t row, size_t column) const { return Indicator(row, column) == SQL_NULL_DATA; }
  // the bound C value of a fixed-size column,
  const void* Value(size_t row, size_t column) const;
  // the whole bytes of a character column (not NULL).
  std::string_view Bytes(size_t row, size_t column) const;

 private:
  friend class OdbcFetchBlock;
  SQLLEN Indicator(size_t row, size_t column) const;
  SQLLEN& Indicator(size_t row, size_t column);
  // True when a bound character value did not fit its buffer.
  bool Overflowed(size_t row, size_t column) const;

  const OdbcFetchBlock* block_ = nullptr;  // the layout of data_
  std::unique_ptr<char[]> data_;
  size_t rows_ = 0;
  // Values read whole apart from the arrays, by cell (row * columns + column), in order.
  std::vector<std::pair<size_t, std::string>> whole_;
};

// Binds the columns of `statement` and fetches block after block into buffers it lays out. How:
//  - every column bound, many rows a fetch, when the driver can read a value whole after a
//    block fetch or when no column holds character data (nothing can outgrow its buffer);
//  - otherwise one row a fetch, every column bound when the driver lets SQLGetData finish a
//    bound value, else only the columns before the first character column, the others read
//    with SQLGetData into the same buffers.
// Errors throw AdoError with the driver's message ("The value of field '<name>' could not be
// read: ..." when the driver names the column, else "The query's rows could not be read:
// ..."); the caller blots passwords out. One thread at a time may fetch.
class OdbcFetchBlock {
 public:
  // `block_rows` 0 sizes the block by the row's width (OdbcBlockRows), and no larger than
  // `expected_rows` when that is known (not 0); another number fixes the rows of a block
  // (tests). Either within what the driver's abilities allow.
  OdbcFetchBlock(SQLHSTMT statement, const std::vector<OdbcColumn>& columns,
                 OdbcFetchAbilities abilities, size_t block_rows, size_t expected_rows);
  // Unbinds the buffers, so the statement may go on without them. Must outlive its buffers.
  ~OdbcFetchBlock();
  OdbcFetchBlock(const OdbcFetchBlock&) = delete;
  OdbcFetchBlock& operator=(const OdbcFetchBlock&) = delete;

  // The rows a fetch asks for.
  size_t Capacity() const { return capacity_; }
  // A buffer for the blocks of this statement (a block's worth of memory, left unset: only the
  // rows a fetch fills are read, so the pages a short result never reaches are never touched).
  OdbcBlockBuffer NewBuffer() const;
  // Fetches the next block into `into` (binding the columns to it when they were bound
  // elsewhere); the number of its rows, 0 at the end of the result.
  size_t Fetch(OdbcBlockBuffer& into);

 private:
  friend class OdbcBlockBuffer;
  struct Slot {
    size_t values = 0;      // offset of the column's value array in a buffer
    size_t indicators = 0;  // offset of its indicator array
    bool bound = false;     // false: read with SQLGetData after each row fetch
  };

  // Binds the columns that are bound to the arrays of `buffer`.
  void Bind(char* buffer);
  // Reads what the fetch left out: overflowing values in full, unbound columns.
  void Complete(OdbcBlockBuffer& buffer);
  // Reads character data of any length with SQLGetData into `out`; false for NULL.
  bool ReadWhole(size_t column, std::string* out);
  // Throws the driver's message; `column` is the column being read, when known.
  [[noreturn]] void Failed(std::optional<size_t> column = std::nullopt) const;

  SQLHSTMT statement_;
  std::vector<OdbcColumn> columns_;
  size_t capacity_ = 1;  // the rows a fetch asks for
  std::vector<Slot> slots_;
  size_t buffer_bytes_ = 0;
  const char* bound_to_ = nullptr;  // the buffer the columns are bound to
  SQLULEN fetched_ = 0;
  std::vector<SQLUSMALLINT> row_status_;
};

inline SQLLEN OdbcBlockBuffer::Indicator(size_t row, size_t column) const {
  return reinterpret_cast<const SQLLEN*>(data_.get() + block_->slots_[column].indicators)[row];
}

inline SQLLEN& OdbcBlockBuffer::Indicator(size_t row, size_t column) {
  return reinterpret_cast<SQLLEN*>(data_.get() + block_->slots_[column].indicators)[row];
}

inline const void* OdbcBlockBuffer::Value(size_t row, size_t column) const {
  return data_.get() + block_->slots_[column].values + row * block_->columns_[column].width;
}

}  // namespace platform::adodb
