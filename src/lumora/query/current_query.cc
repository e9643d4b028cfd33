// Query block operations over the _Config_ sheet.
#include "lumora/query/current_query.h"

#include "lumora/config/config_sheet.h"
#include "lumora/query/sql_builder.h"
#include "platform/excel/conversions.h"
#include "platform/excel/host_error.h"
#include "platform/excel/range.h"
#include "platform/excel/worksheet.h"

namespace lumora::query {

using config::BlockCell;
using config::EditorSelection;
using config::QueryColumn;
using config::TableRow;
using platform::excel::Application;
using platform::excel::Range;
using platform::excel::Variant;

namespace {

// The block cell lies on the table's row, in the query's column for that cell.
Range BlockCellRange(Application& app, int table, int query, BlockCell cell) {
  return config::ConfigSheet(app).Cells(TableRow(table), QueryColumn(query, cell));
}

Range CurrentCell(Application& app, const EditorSelection& editor, BlockCell cell) {
  return BlockCellRange(app, editor.CurrentTable(), editor.CurrentQuery(), cell);
}

// The host's conversion of a cell text to a Boolean; a text that is no Boolean is not True.
bool ReadsTrue(const std::string& text) {
  // Empty text is false without calling the host conversion.
  if (text.empty()) return false;
  try {
    // The conversion throws HostError for text that is not a Boolean; that text is read as false.
    return platform::excel::ToBoolean(Variant(text));
  } catch (const platform::excel::HostError&) {
    return false;
  }
}

}  // namespace

std::string QueryCell(Application& app, const EditorSelection& editor, BlockCell cell, int query) {
  // Query 0 is replaced by the current query. The table is always the editor's current table.
  if (query == 0) query = editor.CurrentQuery();
  return platform::excel::ToText(BlockCellRange(app, editor.CurrentTable(), query, cell).Value());
}

void SetQS(Application& app, const EditorSelection& editor, BlockCell set_no,
           const Variant& value) {
  // The value keeps its own type: a stored text is never read as typed input.
  CurrentCell(app, editor, set_no).SetValues({{value}});
}

void SetQueryOption(Application& app, const EditorSelection& editor, int field,
                    std::string_view text) {
  Range cell = CurrentCell(app, editor, BlockCell::QueryOptions);
  // Reads the whole options text, changes one field through WithOption, and writes it back, so the
  // other fields survive.
  cell.SetValues({{Variant(WithOption(platform::excel::ToText(cell.Value()), field, text))}});
}

void SetQueryOption(Application& app, const EditorSelection& editor, QueryOptionField field,
                    std::string_view text) {
  SetQueryOption(app, editor, static_cast<int>(field), text);
}

QueryBlock ReadQueryBlock(Application& app, int query, int table) {
  const Range block = config::ConfigSheet(app)
                          .Cells(TableRow(table), config::QueryFirstColumn(query))
                          .Resize(1, config::kQueryCellCount);
  QueryBlock texts;
  const std::vector<std::vector<Variant>> values = block.Values();
  // The loop runs over the size of `texts.cells`; `at` throws if the read block has fewer columns.
  for (size_t k = 0; k < texts.cells.size(); ++k) {
    texts.cells[k] = platform::excel::ToText(values.at(0).at(k));
  }
  return texts;
}

void ClearQueryCells(Application& app, const EditorSelection& editor) {
  Range first = CurrentCell(app, editor, BlockCell::Sources);
  first.ClearContents();
  // The offset is counted from the Sources cell. With Query as cell 4 of 12, the offset is 3 and
  // the width is 9, which clears cells 4 to 12 and leaves cells 2 and 3 untouched.
  first.Offset(0, static_cast<int>(BlockCell::Query) - 1)
      .Resize(1, config::kQueryCellCount - static_cast<int>(BlockCell::Query) + 1)
      .ClearContents();
  // Written after the clearing, which covers this cell; in the other order it would end up empty.
  CurrentCell(app, editor, BlockCell::QueryActive).SetValues({{Variant(true)}});
}

void CopyQueryBlock(Application& app, int table, int from_query, int to_query) {
  platform::excel::Worksheet& sheet = config::ConfigSheet(app);
  const Range source = sheet.Cells(TableRow(table), config::QueryFirstColumn(from_query))
                           .Resize(1, config::kQueryCellCount);
  // The copy goes to a single top-left cell, which the host expands to the full one-row block.
  source.Copy(sheet.Cells(TableRow(table), config::QueryFirstColumn(to_query)));
}

int FindEmptyQuery(Application& app, const EditorSelection& editor) {
  // Queries are tried from kFirstQuery through kQueryCount inclusive, and the first unused one
  // wins.
  for (int query = config::kFirstQuery; query <= config::kQueryCount; ++query) {
    // Short-circuits, so Sources is read only when ManualQuery does not read true.
    const bool used = ReadsTrue(QueryCell(app, editor, BlockCell::ManualQuery, query)) ||
                      !QueryCell(app, editor, BlockCell::Sources, query).empty();
    if (!used) return query;
  }
  return 0;
}

std::optional<std::string> BuildCurrentQuery(Application& app, const EditorSelection& editor,
                                             bool manual_query) {
  // With the manual switch on, nothing is read or written.
  if (manual_query) return std::nullopt;
  BuiltSql built = BuildSql(ReadQueryBlock(app, editor.CurrentQuery(), editor.CurrentTable()));
  // The built text, including the builder's error text, is stored as a text through SetQS, so it
  // is never read as a formula.
  SetQS(app, editor, BlockCell::Query, Variant(built.text));
  return std::move(built.text);
}

std::optional<std::string> BuildCurrentQuery(Application& app, const EditorSelection& editor) {
  // The switch goes through ReadsTrue, so an empty cell or text that is no Boolean counts as off
  // and the query is rebuilt.
  return BuildCurrentQuery(app, editor, ReadsTrue(QueryCell(app, editor, BlockCell::ManualQuery)));
}

}  // namespace lumora::query
