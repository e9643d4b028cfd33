// Opening the workbook file a connection string names, as last saved, through a cache keyed
// by path, size and modification time: the queries of a table read the file once.
#pragma once

#include <memory>
#include <string>

#include "platform/adodb/workbook/loaded_database.h"
#include "platform/adodb/workbook/table_source.h"

namespace platform::adodb {

// A saved workbook file as the cache holds it: its tables, and the pool that keeps the query
// engine databases of closed connections on these contents.
struct WorkbookFile {
  std::shared_ptr<const TableSource> tables;
  std::shared_ptr<DatabasePool> databases;
};

// The tables of the workbook file at `path`. Throws AdoError when the file is missing,
// unreadable or not a workbook.
WorkbookFile OpenWorkbookFile(const std::string& path);

// Forgets every cached workbook and the databases kept with them (tests; releasing memory).
void ClearWorkbookCache();

}  // namespace platform::adodb
