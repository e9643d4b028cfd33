// The ADO wrapper, its shared instance and the connection rule.
#include "lumora/data/ado.h"

#include <utility>

#include "lumora/config/connection_list.h"
#include "platform/excel/application.h"
#include "platform/excel/conversions.h"
#include "platform/excel/host_error.h"
#include "platform/excel/workbook.h"

namespace lumora::data {
namespace {

namespace adodb = platform::adodb;
namespace excel = platform::excel;

std::unique_ptr<ADO> shared_instance;

std::string ActiveFile(excel::Application& app) {
  excel::Workbook* book = app.ActiveWorkbook();
  return book == nullptr ? "" : book->FullName();
}

}  // namespace

std::string WorkbookConnectionString(std::string_view host_version, std::string_view file,
                                     bool header) {
  double version = 0;
  excel::ParseNumber(host_version, &version);
  std::string_view pattern = version < 12 ? kJetTemplate : kAceTemplate;
  // Both placeholders are filled in one pass over the template, so a ":2" in the file's path
  // stays text; the path stands inside '...' and has its quotes doubled, as the syntax of
  // connection strings wants (O'Brien/r.xlsx).
  std::string quoted_file;
  for (char c : file) {
    quoted_file += c;
    if (c == '\'') quoted_file += '\'';
  }
  std::string text;
  bool file_done = false, header_done = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern.compare(i, 2, ":1") == 0 && !file_done) {
      text += quoted_file;
      file_done = true;
      ++i;
    } else if (pattern.compare(i, 2, ":2") == 0 && !header_done) {
      text += header ? "Yes" : "No";
      header_done = true;
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

void ADO::Create() {
  Connection = std::make_unique<adodb::Connection>();
  Recordset = std::make_unique<adodb::Recordset>();
  ConnectionName = std::string(kNeverConnected);
  Recordset->SetCursorLocation(adodb::CursorLocation::Client);
}

void ADO::Destroy() {
  Disconnect();
  Recordset.reset();
  Connection.reset();
}

void ADO::Connect(std::string_view connection_string, std::string_view name, bool header) {
  if (!Connection) Create();
  // The add-in runs on the thread of the host's object model, so the workbook provider may
  // take the unchanged sheets of the workbook it reads from the model instead of its file.
  Connection->SetOpenWorkbooks(&app_->GetWorkbooks());
  if (!connection_string.empty()) {
    Connection->Open(connection_string);
    ConnectionName = std::string(name);
    OpenedFile.clear();
  } else {
    std::string file = DataSource.empty() ? ActiveFile(*app_) : DataSource;
    Connection->Open(WorkbookConnectionString(app_->Version(), file, header));
    ConnectionName.clear();
    OpenedFile = file;
  }
  ConnectionHeader = header;
}

void ADO::Disconnect() {
  if (Recordset && Recordset->State() == adodb::ObjectState::Open) Recordset->Close();
  if (Connection && Connection->State() == adodb::ObjectState::Open) Connection->Close();
}

adodb::Recordset& ADO::Query(std::string_view sql) {
  if (!Connection) Create();
  if (Connection->State() == adodb::ObjectState::Closed) Connect("", "", true);
  if (Recordset->State() == adodb::ObjectState::Open) Recordset->Close();
  Recordset->Open(sql, *Connection);
  return *Recordset;
}

const excel::Variant& RecordArray::operator()(int record, int field) const {
  if (record < 1 || record > records_ || field < 1 || field > fields_) {
    throw excel::HostError(excel::HostErrorCode::SubscriptOutOfRange, "Subscript out of range");
  }
  return values_[static_cast<size_t>(record - 1) * fields_ + static_cast<size_t>(field - 1)];
}

excel::Variant& RecordArray::operator()(int record, int field) {
  return const_cast<excel::Variant&>(std::as_const(*this)(record, field));
}

std::optional<RecordArray> ADO::ToArray() {
  if (!Recordset || Recordset->State() != adodb::ObjectState::Open) return std::nullopt;
  if (Recordset->Bof() && Recordset->Eof()) return std::nullopt;
  // RecordCount is -1 under the server-side cursor: the records are then counted by walking.
  long count = Recordset->RecordCount();
  if (count < 0) {
    count = 0;
    for (Recordset->MoveFirst(); !Recordset->Eof(); Recordset->MoveNext()) ++count;
  }
  RecordArray array(static_cast<int>(count), Recordset->FieldCount());
  Recordset->MoveFirst();
  for (int record = 1; record <= array.Records() && !Recordset->Eof(); ++record) {
    for (int field = 1; field <= array.Fields(); ++field) {
      array(record, field) = Recordset->FieldValue(field - 1);
    }
    Recordset->MoveNext();
  }
  return array;
}

ADO& SharedAdo(excel::Application& app) {
  if (!shared_instance) shared_instance = std::make_unique<ADO>(app);
  shared_instance->SetApplication(app);
  return *shared_instance;
}

void ReleaseSharedAdo() { shared_instance.reset(); }

void UseConnection(excel::Application& app, std::string_view name, bool force, bool header) {
  ADO& ado = SharedAdo(app);
  // Only an open connection is reused: after a failed connect the instance keeps the name it
  // held, and reusing it closed would run the query on the workbook itself.
  bool open = ado.Connection && ado.Connection->State() == platform::adodb::ObjectState::Open;
  if (!force && open && ado.ConnectionName == name && ado.ConnectionHeader == header) {
    // A workbook connection serves only the workbook it was opened on: with another workbook
    // active (or the file moved by a save under a new name) it must not be reused.
    bool same_file = !name.empty() || ado.OpenedFile == ActiveFile(app);
    if (same_file) return;
  }
  ado.Disconnect();
  if (name.empty()) {
    ado.Connect("", "", header);
    return;
  }
  std::string connection_string = config::LookupConnectionString(app, name);
  if (!connection_string.empty()) ado.Connect(connection_string, name, header);
}

}  // namespace lumora::data
