// OdbcFetchBlock: the rows of an executed ODBC statement fetched a block at a time into
// bound column arrays, with what did not fit the buffers read whole beside them.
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

// Binds the columns of `statement` on construction and fetches block after block. How:
//  - every column bound, many rows a fetch, when the driver can read a value whole after a
//    block fetch or when no column holds character data (nothing can outgrow its buffer);
//  - otherwise one row a fetch, every column bound when the driver lets SQLGetData finish a
//    bound value, else only the columns before the first character column, the others read
//    with SQLGetData into the same buffers.
// Errors throw AdoError with the driver's message ("The value of field '<name>' could not be
// read: ..." when the driver names the column, else "The query's rows could not be read:
// ..."); the caller blots passwords out.
class OdbcFetchBlock {
 public:
  // `block_rows` 0 sizes the block by the row's width (OdbcBlockRows), and no larger than
  // `expected_rows` when that is known (not 0); another number fixes the rows of a block
  // (tests). Either within what the driver's abilities allow.
  OdbcFetchBlock(SQLHSTMT statement, const std::vector<OdbcColumn>& columns,
                 OdbcFetchAbilities abilities, size_t block_rows, size_t expected_rows);
  // Unbinds the buffers, so the statement may go on without them.
  ~OdbcFetchBlock();
  OdbcFetchBlock(const OdbcFetchBlock&) = delete;
  OdbcFetchBlock& operator=(const OdbcFetchBlock&) = delete;

  // Fetches the next block; the number of its rows, 0 at the end of the result.
  size_t Fetch();

  // Cell `column` of row `row` of the last block:
  bool IsNull(size_t row, size_t column) const { return Indicator(row, column) == SQL_NULL_DATA; }
  // the bound C value of a fixed-size column,
  const void* Value(size_t row, size_t column) const {
    return buffer_.get() + slots_[column].values + row * columns_[column].width;
  }
  // the whole bytes of a character column (not NULL).
  std::string_view Bytes(size_t row, size_t column) const;

 private:
  struct Slot {
    size_t values = 0;      // offset of the column's value array in buffer_
    size_t indicators = 0;  // offset of its indicator array
    bool bound = false;     // false: read with SQLGetData after each row fetch
  };

  SQLLEN Indicator(size_t row, size_t column) const {
    return reinterpret_cast<const SQLLEN*>(buffer_.get() + slots_[column].indicators)[row];
  }
  SQLLEN& Indicator(size_t row, size_t column) {
    return reinterpret_cast<SQLLEN*>(buffer_.get() + slots_[column].indicators)[row];
  }
  // True when a bound character value did not fit its buffer.
  bool Overflowed(size_t row, size_t column) const;
  // Reads what the fetch left out: overflowing values in full, unbound columns.
  void Complete(size_t rows);
  // Reads character data of any length with SQLGetData into `out`; false for NULL.
  bool ReadWhole(size_t column, std::string* out);
  // Throws the driver's message; `column` is the column being read, when known.
  [[noreturn]] void Failed(std::optional<size_t> column = std::nullopt) const;

  SQLHSTMT statement_;
  std::vector<OdbcColumn> columns_;
  size_t capacity_ = 1;  // the rows a fetch asks for
  std::vector<Slot> slots_;
  std::unique_ptr<char[]> buffer_;
  SQLULEN fetched_ = 0;
  std::vector<SQLUSMALLINT> row_status_;
  // Values read whole apart from the buffers, by cell (row * columns + column), in order.
  std::vector<std::pair<size_t, std::string>> whole_;
};

}  // namespace platform::adodb
