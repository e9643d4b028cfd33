// Reads of single query cells, with the defaults that are written back on reading.
#include "lumora/config/query_settings.h"

#include "lumora/config/config_layout.h"
#include "lumora/config/config_sheet.h"
#include "lumora/config/separated_list.h"
#include "platform/excel/conversions.h"
#include "platform/excel/host_error.h"
#include "platform/excel/range.h"
#include "platform/excel/worksheet.h"

namespace lumora::config {

using platform::excel::Application;
using platform::excel::Range;

// For example 3 gives "Запрос3".
std::string DefaultQueryName(int query) { return "Запрос" + std::to_string(query); }

// Reading has a side effect: an empty name cell is filled with the default, so later reads and the
// sheet show the same name.
std::string QueryNameAt(Application& app, int query, int table) {
  Range cell = ConfigSheet(app).Cells(TableRow(table), QueryColumn(query, BlockCell::QueryName));
  std::string name = platform::excel::ToText(cell.Value());
  if (name.empty()) {
    name = DefaultQueryName(query);
    cell.SetValues({{platform::excel::Variant(name)}});
  }
  return name;
}

// Only a HostError from the Boolean conversion is caught; one raised while finding the sheet still
// propagates.
bool QueryIsActive(Application& app, int query, int table) {
  const platform::excel::Variant value =
      ConfigSheet(app).Cells(TableRow(table), QueryColumn(query, BlockCell::QueryActive)).Value();
  try {
    return platform::excel::ToBoolean(value);
  } catch (const platform::excel::HostError&) {
    return false;  // a stray text in the cell is not a flag that is set
  }
}

// Only zeros are replaced by the editor's current query or table; any other number is used as
// given.
std::string QueryOption(Application& app, const EditorSelection& editor, int field, int query,
                        int table) {
  if (query == 0) query = editor.CurrentQuery();
  if (table == 0) table = editor.CurrentTable();
  return QueryOption(app, field, query, table);
}

// Here table 0 reads row 1. With options "a;b;c", field 2 gives "b" and field 0 gives "3", the
// field count.
std::string QueryOption(Application& app, int field, int query, int table) {
  const std::string options = platform::excel::ToText(
      ConfigSheet(app).Cells(TableRow(table), QueryColumn(query, BlockCell::QueryOptions)).Value());
  return ListField(field, options, ";");
}

}  // namespace lumora::config
