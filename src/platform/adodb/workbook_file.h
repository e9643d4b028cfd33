// Opening the workbook file a connection string names, as last saved, through a cache keyed
// by path, size and modification time: the queries of a table read the file once.
#pragma once

#include <memory>
#include <string>

#include "platform/adodb/table_source.h"

namespace platform::adodb {

// The tables of the workbook file at `path`. Throws AdoError when the file is missing,
// unreadable or not a workbook.
std::shared_ptr<const TableSource> OpenWorkbookFile(const std::string& path);

// Forgets every cached workbook (tests; releasing memory).
void ClearWorkbookCache();

}  // namespace platform::adodb
