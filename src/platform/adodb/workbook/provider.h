// WorkbookProvider: SQL over a workbook's tables on an in-memory SQLite database. Tables are
// loaded on first use (only those a query names), once per provider, so the queries of one
// connection read each source once; with a DatabasePool, the loaded tables pass on to the
// next provider opened on the same saved file.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/adodb/provider.h"
#include "platform/adodb/sql/translator.h"
#include "platform/adodb/workbook/loaded_database.h"
#include "platform/adodb/workbook/table_source.h"

namespace platform::adodb {

class DistinctFilter;

class WorkbookProvider : public Provider, private TableResolver {
 public:
  // `source` supplies the tables; `header` is HDR=Yes. `display_name` names the workbook in
  // messages. `pool`, when given, must belong to `source`'s contents: the provider starts
  // from the database it keeps and hands its own back when destroyed. Throws AdoError when
  // SQLite cannot be opened.
  WorkbookProvider(std::shared_ptr<const TableSource> source, bool header, std::string display_name,
                   std::shared_ptr<DatabasePool> pool = nullptr);
  ~WorkbookProvider() override;
  WorkbookProvider(const WorkbookProvider&) = delete;
  WorkbookProvider& operator=(const WorkbookProvider&) = delete;

  ResultSet Execute(std::string_view sql) override;
  std::vector<TableEntry> ListTables() override;
  // Field names from the header row alone (HDR=No: from the first row's width), without
  // loading the table; the same names a query over the table sees.
  std::vector<ColumnEntry> ListColumns(const std::optional<std::string>& table) override;
  // Translates and prepares the statement on SQLite without stepping it (the tables it names
  // are loaded, as a query needs them). Fields whose type depends on the values read as text.
  std::vector<ResultField> Describe(std::string_view sql) override;
  // Steps the SQLite statement as the records are asked for. Fields whose type the
  // translation leaves to the values (Variant) are reported as text and each value keeps its
  // own kind (Execute instead decides the field's type over the whole result).
  std::unique_ptr<ResultCursor> OpenCursor(std::string_view sql) override;

  // The SQLite text the statement becomes (for tests and diagnostics). Loads the tables it
  // names; throws as Execute does.
  std::string TranslateOnly(std::string_view sql);

 private:
  const SourceTable& Resolve(const std::string& name) override;

  struct Statement;
  // Translates and prepares `sql`; throws AdoError in the user's terms. With `distinct`, a
  // SELECT DISTINCT that a DistinctFilter answers alike is prepared without DISTINCT, and a
  // filter is put in *distinct for the caller to keep the first row of each value.
  Statement Prepare(std::string_view sql, std::optional<DistinctFilter>* distinct = nullptr);

  std::shared_ptr<const TableSource> source_;
  bool header_;
  std::string display_name_;
  std::shared_ptr<DatabasePool> pool_;
  std::shared_ptr<LoadedDatabase> database_;
};

}  // namespace platform::adodb
