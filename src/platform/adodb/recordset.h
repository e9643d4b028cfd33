// Recordset: the records of one query with a cursor over them. With the client-side cursor
// the whole result is kept, so RecordCount, MoveFirst and repeated reading work; with the
// server-side one (the default, as the host's) records are read from the provider as the
// cursor moves, one at a time, and a result of any length takes the memory of one record.
// A recordset is also the row source Range::CopyFromRecordset reads.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adodb/connection.h"
#include "platform/adodb/field.h"
#include "platform/adodb/provider.h"
#include "platform/excel/row_source.h"

namespace platform::adodb {

// The host's cursor locations (adUseServer, adUseClient).
enum class CursorLocation : int { Server = 2, Client = 3 };

class Recordset : public excel::RowSource {
 public:
  Recordset() = default;

  // Runs `source` (SQL text) on `active_connection` and positions on the first record.
  // Throws AdoError when the recordset is already open, the connection is closed, or the
  // provider rejects the query (the message names the unknown table or field, or where a
  // syntax error lies), or the result does not fit in memory.
  void Open(std::string_view source, const Connection& active_connection);
  // Opens on a result made elsewhere (schema lists), kept whole whatever the cursor location.
  void OpenResult(ResultSet result);
  // Throws AdoError when the recordset is not open.
  void Close();
  ObjectState State() const { return open_ ? ObjectState::Open : ObjectState::Closed; }

  // BOF and EOF (named so because EOF is a macro of the C library). Both are true for an
  // empty result. Throw AdoError when closed.
  bool Bof() const;
  bool Eof() const;
  // Throw AdoError when closed; MoveNext also at EOF. With the server-side cursor, MoveFirst
  // after a move runs the query again (the cursor moves forward only), as the host does.
  void MoveFirst();
  void MoveNext() override;
  // The number of records with the client-side cursor; -1 with the server-side one, as the
  // host reports for a forward-only cursor. Throws AdoError when closed.
  long RecordCount() const;

  adodb::Fields GetFields() const { return adodb::Fields(*this); }
  CursorLocation GetCursorLocation() const { return cursor_location_; }
  // Throws AdoError while open.
  void SetCursorLocation(CursorLocation location);

  // RowSource.
  int FieldCount() const override;
  bool AtEnd() const override;
  excel::Variant FieldValue(int index) const override;

  // The provider's warnings about the open result (ResultSet::warnings), as the host's
  // Errors collection would hold them; empty when closed. With the server-side cursor, those
  // about the records read so far.
  std::vector<std::string> Warnings() const;

  // Used by Field and Fields. Result().records is empty with the server-side cursor.
  const ResultSet& Result() const;
  const excel::Variant& CurrentValue(int index) const;

 private:
  void RequireOpen() const;
  // Server-side cursor: runs the query and reads the first record.
  void StartCursor();
  bool Streaming() const { return cursor_ != nullptr; }

  ResultSet result_;
  size_t position_ = 0;
  bool open_ = false;
  CursorLocation cursor_location_ = CursorLocation::Server;
  // The server-side cursor, the record it stands on, and what reruns the query.
  std::unique_ptr<ResultCursor> cursor_;
  std::vector<excel::Variant> current_;
  bool empty_ = false;
  bool at_end_ = false;
  Provider* provider_ = nullptr;
  std::string source_;
};

}  // namespace platform::adodb
