// Recordset: the records of one query with a cursor over them. The whole result is kept
// (the client-side cursor), so RecordCount, MoveFirst and repeated reading work. A
// recordset is also the row source Range::CopyFromRecordset reads.
#pragma once

#include <string_view>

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
  // Opens on a result made elsewhere (schema lists).
  void OpenResult(ResultSet result);
  // Throws AdoError when the recordset is not open.
  void Close();
  ObjectState State() const { return open_ ? ObjectState::Open : ObjectState::Closed; }

  // BOF and EOF (named so because EOF is a macro of the C library). Both are true for an
  // empty result. Throw AdoError when closed.
  bool Bof() const;
  bool Eof() const;
  // Throw AdoError when closed; MoveNext also at EOF.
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
  // Errors collection would hold them; empty when closed.
  const std::vector<std::string>& Warnings() const { return result_.warnings; }

  // Used by Field and Fields.
  const ResultSet& Result() const;
  const excel::Variant& CurrentValue(int index) const;

 private:
  void RequireOpen() const;
  ResultSet result_;
  size_t position_ = 0;
  bool open_ = false;
  CursorLocation cursor_location_ = CursorLocation::Server;
};

}  // namespace platform::adodb
