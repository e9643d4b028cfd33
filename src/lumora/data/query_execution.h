// Execute query: runs one stored query of a table on the shared data-access instance and
// hands back its open recordset; and the rows the preview shows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/adodb/recordset.h"
#include "platform/excel/application.h"

namespace lumora::data {

// Runs query `query` (1-16) of table `table`: skipped (nullptr, no message) when the query is
// inactive and `force` is off, when its SQL is empty or starts with "ОШИБКА" in any case;
// macro parameters are substituted against `target`; the shared instance moves to the
// query's connection. Returns the shared instance's recordset, open on its first record, or
// nullptr after a reported failure ("Error SQL" message titled
// "Lumora - <table> - <query>"). The recordset stays valid until the next query runs.
platform::adodb::Recordset* ExecuteQuery(platform::excel::Application& app, int table, int query,
                                         const std::optional<platform::excel::Range>& target,
                                         bool force);

// The preview of a query: a header row of field names and at most 29 records, Null as an
// empty cell. Nothing when the query did not run.
struct PreviewRows {
  std::vector<std::string> field_names;
  std::vector<std::vector<platform::excel::Variant>> records;
};
inline constexpr int kPreviewRecords = 29;
// Runs the query with force on and no target and reads the preview rows. Reports an error
// while reading as "Ошибка вывода запроса" (titled "Lumora - <table> - <query>") and returns
// nothing.
std::optional<PreviewRows> PreviewQuery(platform::excel::Application& app, int table, int query);
// Shows the preview's failure: "Ошибка вывода запроса", two CRs and `description`, with the
// critical icon, titled "Lumora - <table> - <query>". For a failure while the rows are shown.
void ReportPreviewFailure(platform::excel::Application& app, int table, int query,
                          const std::string& description);

}  // namespace lumora::data
