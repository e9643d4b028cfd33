// WorkbookProvider: SQL over a workbook's tables on an in-memory SQLite database. Tables are
// loaded on first use (only those a query names), once per provider, so the queries of one
// connection read each source once.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/adodb/provider.h"
#include "platform/adodb/sql_translator.h"
#include "platform/adodb/table_source.h"

struct sqlite3;

namespace platform::adodb {

class WorkbookProvider : public Provider, private TableResolver {
 public:
  // `source` supplies the tables; `header` is HDR=Yes. `display_name` names the workbook in
  // messages. Throws AdoError when SQLite cannot be opened.
  WorkbookProvider(std::shared_ptr<const TableSource> source, bool header,
                   std::string display_name);
  ~WorkbookProvider() override;
  WorkbookProvider(const WorkbookProvider&) = delete;
  WorkbookProvider& operator=(const WorkbookProvider&) = delete;

  ResultSet Execute(std::string_view sql) override;
  std::vector<TableEntry> ListTables() override;

  // The SQLite text the statement becomes (for tests and diagnostics). Loads the tables it
  // names; throws as Execute does.
  std::string TranslateOnly(std::string_view sql);

 private:
  const SourceTable& Resolve(const std::string& name) override;

  sqlite3* db_ = nullptr;
  std::shared_ptr<const TableSource> source_;
  bool header_;
  std::string display_name_;
  std::map<std::string, SourceTable> loaded_;  // by upper-cased table name
};

}  // namespace platform::adodb
