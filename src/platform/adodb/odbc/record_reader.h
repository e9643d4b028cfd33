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
#include "platform/adodb/odbc/text_decoder.h"
#include "platform/excel/variant.h"

namespace platform::adodb {

// Holds its own copies of what it needs, so a cursor can outlive the provider; the statement
// must outlive the reader.
class OdbcRecordReader {
 public:
  // Binds the columns of `statement` (see OdbcFetchBlock). Throws AdoError when the driver
  // refuses a binding.
  OdbcRecordReader(SQLHSTMT statement, std::vector<OdbcColumn> columns,
                   const OdbcConnectOptions& options, OdbcFetchAbilities abilities);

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

  std::vector<OdbcColumn> columns_;
  OdbcConnectOptions options_;
  OdbcTextDecoder decoder_;
  std::vector<size_t> replaced_;
  std::unique_ptr<OdbcFetchBlock> block_;
  size_t rows_ = 0;  // rows of the block in hand
  size_t next_ = 0;  // the next of them to hand out
  bool ended_ = false;
  size_t expected_rows_ = 0;
};

}  // namespace platform::adodb
