// OdbcRecordReader: the records of an executed ODBC statement as Variants, converted once
// from the fetch block, with the count of values whose text had to be mended.
#pragma once

#include <sql.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/adodb/odbc/column.h"
#include "platform/adodb/odbc/connect_options.h"
#include "platform/adodb/odbc/fetch_block.h"
#include "platform/adodb/odbc/read_ahead.h"
#include "platform/adodb/odbc/text_decoder.h"
#include "platform/excel/variant.h"

namespace platform::adodb {

// Holds its own copies of what it needs, so a cursor can outlive the provider; the statement
// must outlive the reader.
class OdbcRecordReader {
 public:
  // Sets up the fetching of `statement`'s rows (see OdbcFetchBlock); the columns are bound at
  // the first fetch. With `read_ahead` (for a caller that reads every record at once), unless
  // the options turn it off, the blocks of a result larger than one block are fetched on a
  // thread of their own, a block ahead of the conversion (OdbcReadAhead); nothing else may use
  // the statement until the last record has been read or the reader is gone.
  OdbcRecordReader(SQLHSTMT statement, std::vector<OdbcColumn> columns,
                   const OdbcConnectOptions& options, OdbcFetchAbilities abilities,
                   bool read_ahead);
  ~OdbcRecordReader();

  // The next record into `record` (resized to one value per column); false at the end, and
  // at once for a statement without columns. Throws AdoError when the driver fails or a
  // value cannot be read, without passwords in the message.
  bool Next(std::vector<excel::Variant>& record);

  // The records the driver says the result has (drivers that hold the whole result on the
  // client know it); 0 when it does not say.
  size_t ExpectedRows() const { return expected_rows_; }

  // One warning for each field whose text was mended in some record.
  void AddWarnings(std::vector<std::string>& warnings) const;

 private:
  excel::Variant Cell(size_t row, size_t column);
  // The next block's buffer, nullptr at the end of the result.
  const OdbcBlockBuffer* FetchNext();

  std::vector<OdbcColumn> columns_;
  OdbcConnectOptions options_;
  OdbcTextDecoder decoder_;
  std::vector<size_t> replaced_;
  std::unique_ptr<OdbcFetchBlock> block_;
  OdbcBlockBuffer buffer_;   // the blocks fetched in turn, before or without ahead_
  bool read_ahead_ = false;  // ahead_ may still be started
  size_t rows_in_turn_ = 0;
  size_t blocks_in_turn_ = 0;
  std::unique_ptr<OdbcReadAhead> ahead_;      // gone before block_
  const OdbcBlockBuffer* current_ = nullptr;  // the block in hand
  size_t rows_ = 0;                           // rows of the block in hand
  size_t next_ = 0;                           // the next of them to hand out
  bool ended_ = false;
  size_t expected_rows_ = 0;
};

}  // namespace platform::adodb
