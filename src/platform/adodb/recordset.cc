// Recordset: cursor movement over a complete result or a provider's cursor, and its fields.
#include "platform/adodb/recordset.h"

#include <new>

#include "platform/adodb/ado_error.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {
namespace {

// Called at a point with no current record; [[noreturn]] lets MoveNext and CurrentValue call it in
// place of a return.
[[noreturn]] void NoCurrentRecord() {
  throw AdoError("Either BOF or EOF is True: there is no current record.");
}

}  // namespace

// With the server-side cursor only the provider and the query text are kept, so MoveFirst can run
// the query again; open_ is set after StartCursor, so a failing query leaves the recordset closed.
void Recordset::Open(std::string_view source, const Connection& active_connection) {
  if (open_) throw AdoError("Operation is not allowed when the object is open.");
  Provider& provider = active_connection.ActiveProvider();
  if (cursor_location_ == CursorLocation::Server) {
    provider_ = &provider;
    source_ = std::string(source);
    StartCursor();
    open_ = true;
    return;
  }
  // Only a failed allocation is turned into a message here; the provider's own AdoError passes
  // through as it is.
  try {
    OpenResult(provider.Execute(source));
  } catch (const std::bad_alloc&) {
    // The client-side cursor keeps every record: a result larger than memory ends here.
    throw AdoError("There is not enough memory to hold the query's result.");
  }
}

// The old cursor is freed before the new one is opened, so at most one provider cursor is held;
// result_ keeps only the field list and its records stay empty.
void Recordset::StartCursor() {
  cursor_.reset();
  cursor_ = provider_->OpenCursor(source_);
  result_ = ResultSet();
  result_.fields = cursor_->Fields();
  position_ = 0;
  // The first read decides both flags: a result with no record is at once empty (BOF) and at its
  // end (EOF).
  empty_ = at_end_ = !cursor_->Next(current_);
}

// Leaves cursor_ null, so Streaming() is false and the whole result is read from result_.records.
void Recordset::OpenResult(ResultSet result) {
  if (open_) throw AdoError("Operation is not allowed when the object is open.");
  result_ = std::move(result);
  position_ = 0;
  open_ = true;
}

// Everything is reset so that a later Open or OpenResult starts as on a new recordset.
void Recordset::Close() {
  RequireOpen();
  open_ = false;
  result_ = ResultSet();
  position_ = 0;
  cursor_.reset();
  current_.clear();
  provider_ = nullptr;
  source_.clear();
}

void Recordset::RequireOpen() const {
  if (!open_) throw AdoError("Operation is not allowed when the object is closed.");
}

bool Recordset::Bof() const {
  RequireOpen();
  // BOF is true only for an empty result; moving never sets it, since there is no MovePrevious.
  return Streaming() ? empty_ : result_.records.empty();
}

bool Recordset::Eof() const {
  RequireOpen();
  // With the client-side cursor position_ is a record index: with 2 records, two MoveNext calls
  // bring it to 2 and EOF becomes true.
  return Streaming() ? at_end_ : position_ >= result_.records.size();
}

void Recordset::MoveFirst() {
  RequireOpen();
  // A streaming cursor still at position 0 stands on the first record already, so the query is run
  // again only after a move.
  if (Streaming() && position_ > 0) StartCursor();
  position_ = 0;
}

void Recordset::MoveNext() {
  RequireOpen();
  // Checking EOF first keeps position_ at most the number of records, so CurrentValue never
  // indexes past them.
  if (Eof()) NoCurrentRecord();
  ++position_;
  // The next record replaces current_; EOF comes from the provider running out of records.
  if (Streaming()) at_end_ = !cursor_->Next(current_);
}

std::vector<std::string> Recordset::Warnings() const {
  if (!open_) return {};
  return Streaming() ? cursor_->Warnings() : result_.warnings;
}

long Recordset::RecordCount() const {
  RequireOpen();
  // Chosen by the cursor location rather than by Streaming(), so a result opened through
  // OpenResult while the location is Server also reports -1.
  if (cursor_location_ == CursorLocation::Server) return -1;
  return static_cast<long>(result_.records.size());
}

void Recordset::SetCursorLocation(CursorLocation location) {
  if (open_) throw AdoError("Operation is not allowed when the object is open.");
  cursor_location_ = location;
}

int Recordset::FieldCount() const {
  RequireOpen();
  return static_cast<int>(result_.fields.size());
}

bool Recordset::AtEnd() const { return Eof(); }

excel::Variant Recordset::FieldValue(int index) const { return CurrentValue(index); }

const ResultSet& Recordset::Result() const {
  RequireOpen();
  return result_;
}

// The index is checked before EOF, so a wrong index reports the missing field even at EOF; the
// returned reference lasts until the next move or Close.
const excel::Variant& Recordset::CurrentValue(int index) const {
  RequireOpen();
  if (index < 0 || index >= static_cast<int>(result_.fields.size())) {
    throw AdoError("Item cannot be found in the collection: there is no field " +
                   std::to_string(index) + ".");
  }
  if (Eof()) NoCurrentRecord();
  if (Streaming()) return current_[static_cast<size_t>(index)];
  return result_.records[position_][static_cast<size_t>(index)];
}

const std::string& Field::Name() const {
  // Goes through Result(), so a closed recordset throws here; the index was checked when
  // Fields::Item made the field.
  return recordset_->Result().fields[static_cast<size_t>(index_)].name;
}

DataType Field::Type() const {
  return recordset_->Result().fields[static_cast<size_t>(index_)].type;
}

excel::Variant Field::Value() const { return recordset_->CurrentValue(index_); }

int Fields::Count() const { return recordset_->FieldCount(); }

Field Fields::Item(int index) const {
  if (index < 0 || index >= Count()) {
    throw AdoError("Item cannot be found in the collection: there is no field " +
                   std::to_string(index) + ".");
  }
  return Field(*recordset_, index);
}

// Names compare without regard to case, and with two fields of the same name the first one is
// returned.
Field Fields::Item(std::string_view name) const {
  const ResultSet& result = recordset_->Result();
  for (size_t i = 0; i < result.fields.size(); ++i) {
    if (excel::EqualsIgnoreCase(result.fields[i].name, name)) {
      return Field(*recordset_, static_cast<int>(i));
    }
  }
  throw AdoError("Item cannot be found in the collection: there is no field '" + std::string(name) +
                 "'.");
}

}  // namespace platform::adodb
