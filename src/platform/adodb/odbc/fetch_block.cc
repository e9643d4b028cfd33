// Binding, block fetching and the completion of values that outgrew their buffers.
#include "platform/adodb/odbc/fetch_block.h"

#include <sqlext.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/odbc/handle.h"

namespace platform::adodb {
namespace {

constexpr size_t kRowsAtMost = 65536;

size_t AlignUp(size_t offset) {
  constexpr size_t kAlignment = alignof(std::max_align_t);
  return (offset + kAlignment - 1) / kAlignment * kAlignment;
}

SQLPOINTER IntegerAttribute(size_t value) {
  return reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(value));
}

}  // namespace

OdbcFetchAbilities AskFetchAbilities(SQLHDBC connection) {
  SQLUINTEGER extensions = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(connection, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions,
                                nullptr))) {
    extensions = 0;
  }
  SQLUSMALLINT set_pos = SQL_FALSE;
  if (!SQL_SUCCEEDED(SQLGetFunctions(connection, SQL_API_SQLSETPOS, &set_pos))) {
    set_pos = SQL_FALSE;
  }
  OdbcFetchAbilities abilities;
  abilities.bound_get_data = (extensions & SQL_GD_BOUND) != 0;
  abilities.block_get_data =
      abilities.bound_get_data && (extensions & SQL_GD_BLOCK) != 0 && set_pos == SQL_TRUE;
  return abilities;
}

size_t OdbcBlockRows(size_t row_bytes) {
  return std::clamp<size_t>(kOdbcFetchBlockBytes / std::max<size_t>(row_bytes, 1), 1, kRowsAtMost);
}

OdbcFetchBlock::OdbcFetchBlock(SQLHSTMT statement, const std::vector<OdbcColumn>& columns,
                               OdbcFetchAbilities abilities, size_t block_rows,
                               size_t expected_rows)
    : statement_(statement), columns_(columns), slots_(columns.size()) {
  const bool has_character =
      std::any_of(columns_.begin(), columns_.end(),
                  [](const OdbcColumn& column) { return IsCharacterKind(column.kind); });
  size_t row_bytes = 0;
  for (const OdbcColumn& column : columns_) row_bytes += column.width + sizeof(SQLLEN);
  if (abilities.block_get_data || !has_character) {
    capacity_ = block_rows != 0 ? std::min(block_rows, kRowsAtMost) : OdbcBlockRows(row_bytes);
    // A short result gets a short block: less memory to take and touch for the many small
    // queries of a refresh.
    if (block_rows == 0 && expected_rows != 0) capacity_ = std::min(capacity_, expected_rows);
  }
  if (capacity_ > 1) {
    SQLRETURN rc =
        SQLSetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE, IntegerAttribute(capacity_), 0);
    SQLULEN granted = 1;
    // A driver may grant fewer rows (01S02) or refuse blocks: it fetches what it says.
    if (SQL_SUCCEEDED(rc) &&
        SQL_SUCCEEDED(SQLGetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE, &granted, 0, nullptr))) {
      capacity_ = std::clamp<size_t>(granted, 1, capacity_);
    } else {
      capacity_ = 1;
    }
    if (capacity_ > 1) {
      row_status_.resize(capacity_);
      SQLSetStmtAttr(statement_, SQL_ATTR_ROW_STATUS_PTR, row_status_.data(), 0);
    }
  }
  SQLSetStmtAttr(statement_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0);

  size_t size = 0;
  for (size_t i = 0; i < columns_.size(); ++i) {
    slots_[i].values = size;
    size = AlignUp(size + capacity_ * columns_[i].width);
    slots_[i].indicators = size;
    size = AlignUp(size + capacity_ * sizeof(SQLLEN));
  }
  buffer_bytes_ = std::max<size_t>(size, 1);

  // Without SQLGetData on bound columns a value that outgrew its buffer could not be read
  // whole: the columns from the first character column on (SQLGetData may only read columns
  // after the last bound one) are read with SQLGetData instead.
  const bool bind_all = capacity_ > 1 || abilities.bound_get_data;
  bool binding = true;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (!bind_all && IsCharacterKind(columns_[i].kind)) binding = false;
    slots_[i].bound = binding;
  }
}

OdbcFetchBlock::~OdbcFetchBlock() {
  SQLFreeStmt(statement_, SQL_UNBIND);
  SQLSetStmtAttr(statement_, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
  if (capacity_ > 1) SQLSetStmtAttr(statement_, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
}

OdbcBlockBuffer OdbcFetchBlock::NewBuffer() const {
  OdbcBlockBuffer buffer;
  buffer.block_ = this;
  buffer.data_.reset(new char[buffer_bytes_]);
  return buffer;
}

void OdbcFetchBlock::Bind(char* buffer) {
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (!slots_[i].bound) continue;
    const OdbcColumn& column = columns_[i];
    SQLRETURN rc = SQLBindCol(statement_, static_cast<SQLUSMALLINT>(i + 1), column.c_type,
                              buffer + slots_[i].values, static_cast<SQLLEN>(column.width),
                              reinterpret_cast<SQLLEN*>(buffer + slots_[i].indicators));
    if (!SQL_SUCCEEDED(rc)) Failed(i);
  }
  bound_to_ = buffer;
}

size_t OdbcFetchBlock::Fetch(OdbcBlockBuffer& into) {
  into.whole_.clear();
  into.rows_ = 0;
  if (bound_to_ != into.data_.get()) Bind(into.data_.get());
  fetched_ = 0;
  std::fill(row_status_.begin(), row_status_.end(), SQL_ROW_NOROW);
  SQLRETURN rc = SQLFetch(statement_);
  if (rc == SQL_NO_DATA) return 0;
  if (!SQL_SUCCEEDED(rc)) Failed();
  size_t rows = capacity_ == 1 ? 1 : std::min<size_t>(fetched_, capacity_);
  if (rows == 0 && capacity_ > 1) {
    // A driver that leaves the count unset still marks the rows it fetched.
    while (rows < capacity_ && row_status_[rows] != SQL_ROW_NOROW) ++rows;
  }
  for (size_t row = 0; row < rows && capacity_ > 1; ++row) {
    if (row_status_[row] == SQL_ROW_ERROR) Failed();
  }
  into.rows_ = rows;
  Complete(into);
  return rows;
}

bool OdbcBlockBuffer::Overflowed(size_t row, size_t column) const {
  SQLLEN indicator = Indicator(row, column);
  return indicator == SQL_NO_TOTAL ||
         (indicator >= 0 && static_cast<size_t>(indicator) >= block_->columns_[column].width);
}

void OdbcFetchBlock::Complete(OdbcBlockBuffer& buffer) {
  const size_t count = columns_.size();
  for (size_t row = 0; row < buffer.rows_; ++row) {
    bool positioned = capacity_ == 1;  // a one-row block is on its row already
    for (size_t column = 0; column < count; ++column) {
      const OdbcColumn& info = columns_[column];
      const size_t cell = row * count + column;
      if (!slots_[column].bound) {
        if (IsCharacterKind(info.kind)) {
          std::string value;
          bool present = ReadWhole(column, &value);
          // SQL_NO_TOTAL marks the value as held in whole_.
          buffer.Indicator(row, column) = present ? SQL_NO_TOTAL : SQL_NULL_DATA;
          if (present) buffer.whole_.emplace_back(cell, std::move(value));
        } else if (!SQL_SUCCEEDED(SQLGetData(
                       statement_, static_cast<SQLUSMALLINT>(column + 1), info.c_type,
                       buffer.data_.get() + slots_[column].values, static_cast<SQLLEN>(info.width),
                       &buffer.Indicator(row, column)))) {
          Failed(column);
        }
        continue;
      }
      if (!IsCharacterKind(info.kind) || !buffer.Overflowed(row, column)) continue;
      if (!positioned) {
        if (!SQL_SUCCEEDED(SQLSetPos(statement_, static_cast<SQLSETPOSIROW>(row + 1), SQL_POSITION,
                                     SQL_LOCK_NO_CHANGE))) {
          Failed(column);
        }
        positioned = true;
      }
      std::string value;
      if (ReadWhole(column, &value)) {
        buffer.whole_.emplace_back(cell, std::move(value));
      } else {
        buffer.Indicator(row, column) = SQL_NULL_DATA;
      }
    }
  }
}

std::string_view OdbcBlockBuffer::Bytes(size_t row, size_t column) const {
  if (Overflowed(row, column)) {
    const size_t cell = row * block_->columns_.size() + column;
    auto found = std::lower_bound(
        whole_.begin(), whole_.end(), cell,
        [](const std::pair<size_t, std::string>& entry, size_t key) { return entry.first < key; });
    if (found != whole_.end() && found->first == cell) return found->second;
    return {};  // not reached: every overflowing value was read whole by Complete
  }
  return std::string_view(static_cast<const char*>(Value(row, column)),
                          static_cast<size_t>(Indicator(row, column)));
}

bool OdbcFetchBlock::ReadWhole(size_t column, std::string* out) {
  // Most values that come this way are a little longer than their buffer: the first piece
  // goes to a buffer on the stack, the rest to one sized to what the driver says remains.
  out->clear();
  char first[4096];
  std::vector<char> rest;
  char* buffer = first;
  size_t size = sizeof first;
  const auto number = static_cast<SQLUSMALLINT>(column + 1);
  for (;;) {
    SQLLEN indicator = 0;
    SQLRETURN rc =
        SQLGetData(statement_, number, SQL_C_CHAR, buffer, static_cast<SQLLEN>(size), &indicator);
    if (rc == SQL_NO_DATA) return true;  // every piece has been read
    if (!SQL_SUCCEEDED(rc)) Failed(column);
    if (indicator == SQL_NULL_DATA) return false;
    // A piece that filled the buffer leaves room for the terminating zero only.
    size_t room = size - 1;
    size_t got = (indicator == SQL_NO_TOTAL || static_cast<size_t>(indicator) > room)
                     ? room
                     : static_cast<size_t>(indicator);
    out->append(buffer, got);
    if (rc == SQL_SUCCESS) return true;
    if (got < room) return true;  // a warning other than truncation: the value is whole
    size_t wanted =
        indicator == SQL_NO_TOTAL ? size * 2 : static_cast<size_t>(indicator) - room + 1;
    if (wanted > size) {
      rest.resize(wanted);
      buffer = rest.data();
      size = rest.size();
    }
  }
}

void OdbcFetchBlock::Failed(std::optional<size_t> column) const {
  if (!column) {
    // The driver may name the column whose value it could not convert.
    SQLINTEGER number = 0;
    if (SQL_SUCCEEDED(SQLGetDiagField(SQL_HANDLE_STMT, statement_, 1, SQL_DIAG_COLUMN_NUMBER,
                                      &number, SQL_IS_INTEGER, nullptr)) &&
        number >= 1 && static_cast<size_t>(number) <= columns_.size()) {
      column = static_cast<size_t>(number - 1);
    }
  }
  std::string detail = DiagnosticText(SQL_HANDLE_STMT, statement_);
  std::string what = column
                         ? "The value of field '" + columns_[*column].name + "' could not be read"
                         : std::string("The query's rows could not be read");
  throw AdoError(what + (detail.empty() ? std::string(".") : ": " + detail));
}

}  // namespace platform::adodb
