// ADO: the add-in's data-access wrapper: one connection and one reusable recordset, opened
// on the active workbook's own file (Jet or ACE template) or on an external connection string.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/excel/application.h"

namespace lumora::data {

// The two workbook connection templates; ":1" is the file, ":2" is Yes or No.
inline constexpr std::string_view kJetTemplate =
    "Provider='Microsoft.Jet.OLEDB.4.0';Data Source=':1';Extended Properties='Excel "
    "4.0;HDR=:2;IMEX=1';";
inline constexpr std::string_view kAceTemplate =
    "Provider='Microsoft.ACE.OLEDB.12.0';Data Source=':1';Extended Properties='Excel "
    "12.0;HDR=:2;IMEX=1';";
// The name an instance holds before it has ever connected.
inline constexpr std::string_view kNeverConnected = "_Empty_";

// The workbook connection string for the host's version (Jet below 12, ACE otherwise), the
// file and the header flag; each placeholder of the template replaced at its first
// occurrence only, in one pass, the file's quotes doubled for the quoted value it fills.
std::string WorkbookConnectionString(std::string_view host_version, std::string_view file,
                                     bool header);

// The two-dimensional array ToArray returns, indexed from 1: the record first, then the field.
class RecordArray {
 public:
  RecordArray(int records, int fields)
      : records_(records), fields_(fields), values_(static_cast<size_t>(records) * fields) {}
  int Records() const { return records_; }
  int Fields() const { return fields_; }
  // The value at (record, field). Throws HostError "Subscript out of range" outside 1..Records
  // and 1..Fields, as the host does for an array.
  const platform::excel::Variant& operator()(int record, int field) const;
  platform::excel::Variant& operator()(int record, int field);

 private:
  int records_;
  int fields_;
  std::vector<platform::excel::Variant> values_;  // record by record
};

class ADO {
 public:
  explicit ADO(platform::excel::Application& app) : app_(&app) { Create(); }
  ~ADO() { Destroy(); }
  ADO(const ADO&) = delete;
  ADO& operator=(const ADO&) = delete;

  // Creates the connection and the recordset (client-side cursor); ConnectionName "_Empty_".
  void Create();
  // Disconnects and releases both objects.
  void Destroy();
  // Opens the connection: on `connection_string` named `name`, or, when the string is empty,
  // on the active workbook's file with the header flag (ConnectionName then empty). Throws
  // the provider's error.
  void Connect(std::string_view connection_string, std::string_view name, bool header);
  // Closes the recordset and the connection, each only when open.
  void Disconnect();
  // Runs SQL text on the recordset, connecting to the workbook itself (header on) when the
  // connection is closed. Throws the provider's error.
  platform::adodb::Recordset& Query(std::string_view sql);
  // The records of the open Recordset as an array (RecordCount records by the field count),
  // read from the first record on, leaving the cursor at its end; nothing (the host's Empty)
  // when there is no recordset, it is closed, or it holds no record (BOF and EOF together).
  std::optional<RecordArray> ToArray();

  std::unique_ptr<platform::adodb::Connection> Connection;
  std::unique_ptr<platform::adodb::Recordset> Recordset;
  std::string DataSource;  // replaces the workbook's file when not empty; never set by the add-in
  std::string ConnectionName;
  bool ConnectionHeader = false;
  // The workbook file the instance opened (empty on an external connection); a connection
  // to one workbook is never reused for another.
  std::string OpenedFile;

  // The host whose active workbook a workbook connection opens.
  void SetApplication(platform::excel::Application& app) { app_ = &app; }

 private:
  platform::excel::Application* app_;
};

// The shared instance of the add-in, created at first use.
ADO& SharedAdo(platform::excel::Application& app);
// Releases the shared instance (the add-in's disconnection; tests).
void ReleaseSharedAdo();

// Puts the shared instance on connection `name` (empty: the active workbook itself) with the
// header flag. Reuses a matching open connection unless `force`. A name missing from the
// connection list leaves the instance disconnected. Throws the provider's error.
void UseConnection(platform::excel::Application& app, std::string_view name, bool force,
                   bool header);

}  // namespace lumora::data
