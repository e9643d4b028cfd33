// The table refresh engine: resolves the destination, runs queries 1 to 16 and writes each
// recordset down one of three paths (scratch sheet, the query's own destination, the table
// block), then redefines the destination name and applies grid, autoformat and autofilter.
#include "lumora/output/refresh_table.h"

#include <algorithm>

#include "lumora/config/config_layout.h"
#include "lumora/config/config_sheet.h"
#include "lumora/config/query_settings.h"
#include "lumora/config/table_settings.h"
#include "lumora/config/workbook_names.h"
#include "lumora/data/macro_parameters.h"
#include "lumora/data/platform_error.h"
#include "lumora/data/query_execution.h"
#include "lumora/output/sheet_helpers.h"
#include "lumora/output/table_destination.h"
#include "lumora/query/query_options.h"
#include "platform/excel/conversions.h"
#include "platform/excel/unicode.h"
#include "platform/excel/workbook.h"

namespace lumora::output {
namespace {

namespace excel = platform::excel;
using platform::adodb::Recordset;

constexpr char kCr = '\r';
// Hidden sheet used by ScratchPath to paste a recordset. Any sheet with this name is deleted
// before use and again afterwards.
constexpr const char* kScratchSheet = "_QueryTMP_";

using query::QueryOptionField;

// Switches screen updating and events off for the run and back on at its end, but only
// what it switched off itself.
class HostQuiet {
 public:
  // Reads both states first and switches off only what was on. Inside RefreshAllTables, which has
  // already switched both off, it changes nothing and later restores nothing.
  explicit HostQuiet(excel::Application& app) : app_(app) {
    screen_ = app.ScreenUpdating();
    events_ = app.EnableEvents();
    if (screen_) app.SetScreenUpdating(false);
    if (events_) app.SetEnableEvents(false);
  }
  ~HostQuiet() {
    if (screen_) app_.SetScreenUpdating(true);
    if (events_) app_.SetEnableEvents(true);
  }
  HostQuiet(const HostQuiet&) = delete;
  HostQuiet& operator=(const HostQuiet&) = delete;

 private:
  excel::Application& app_;
  bool screen_, events_;
};

// The cell write rule: a text not starting with "=" gets an apostrophe so the host keeps it
// as text; formulas and other values are written as they are.
void WriteFieldValue(excel::Range cell, const excel::Variant& value) {
  // Example: text "007" is written as "'007" and stays text, "=A1" is written as a formula, an
  // empty text becomes a lone apostrophe, and a number goes in unchanged.
  if (value.IsText() && (value.AsText().empty() || value.AsText().front() != '=')) {
    cell.SetValue(excel::Variant("'" + value.AsText()));
  } else {
    cell.SetValue(value);
  }
}

// The reference text of a redefined name. The sheet name is quoted where a reference needs
// it, so names on sheets such as "Лист 1" can be redefined.
std::string ReferenceText(const std::string& sheet_name, const excel::Area& area) {
  return "=" + excel::QuoteSheetName(sheet_name) + "!" + excel::AbsoluteAddress(area);
}

// One run writes one table. Its fields carry the layout of what earlier queries wrote on to later
// queries and to FinishBlock.
class RefreshRun {
 public:
  RefreshRun(excel::Application& app, const TableOutputSettings& settings,
             const TableDestination& destination, std::optional<excel::Range> target,
             RefreshObserver* observer)
      : app_(app), s_(settings), d_(destination), target_(std::move(target)), observer_(observer) {}

  void Run() {
    for (int q = config::kFirstQuery; q <= config::kQueryCount; ++q) {
      query_ = q;
      if (observer_) observer_->QueryStarting(q);
      // A null recordset means this query has nothing to write, and the loop moves on.
      Recordset* rs = data::ExecuteQuery(app_, s_.table, q, target_, false);
      if (rs == nullptr) continue;
      if (d_.kind == DestinationKind::NamedCells) {
        WriteNamedCells(*rs);
        // Query 0 tells the observer that the run's queries are over, as it does after the loop.
        if (observer_) observer_->QueryStarting(0);
        return;  // only the first query that returns rows is written
      }
      // Choosing the path: if the first source equals the destination's comparison text, the
      // scratch sheet is used. If the query output names a sheet ("Data$") or a multi-row name,
      // the rows go there. Anything else joins the table block.
      std::string first_source = FirstSource(q);
      std::string query_output =
          query::QueryOption(app_, QueryOptionField::QueryOutput, q, s_.table);
      if (excel::EqualsIgnoreCase(first_source, d_.comparison_text)) {
        ScratchPath(*rs);
      } else if (!query_output.empty() && (query_output.find('$') != std::string::npos ||
                                           config::IsMultiRowName(app_, query_output))) {
        QueryDestinationPath(*rs, q, query_output);
      } else {
        TableDestinationPath(*rs, q);
      }
    }
    if (observer_) observer_->QueryStarting(0);
    // Named cells have no block to finish and no sheet to filter, also when no query ran.
    if (d_.kind == DestinationKind::NamedCells) return;
    FinishBlock();
    AutoFilterStep();
  }

 private:
  excel::Worksheet& DestinationSheet() {
    return app_.ActiveWorkbook()->GetWorksheets().Item(d_.sheet_name);
  }
  excel::Range Cell(int row, int column) { return DestinationSheet().Cells(row, column); }

  std::string FirstSource(int q) {
    std::string sources = excel::ToText(config::ReadSetting(
        app_, excel::Variant(s_.table), config::QueryColumn(q, config::BlockCell::Sources)));
    // Returns the text up to the first comma, so "Data$,Costs$" gives "Data$". Without a comma,
    // find returns npos and the whole text is kept.
    return sources.substr(0, sources.find(','));
  }

  bool Option(QueryOptionField field, int q) {
    return query::QueryOptionIsOn(app_, field, q, s_.table);
  }

  // Writes the first record into the names that bear its field names; a result without
  // records empties them, as an ordinary answer "nothing matches".
  void WriteNamedCells(Recordset& rs) {
    // Checked before any field is written. The recordset is never advanced, so only the first
    // record is used.
    const bool empty = rs.AtEnd();
    for (int i = 0; i < rs.FieldCount(); ++i) {
      std::string name = rs.GetFields().Item(i).Name();
      // Spaces at both ends are trimmed and inner spaces become underscores, so " Total sum "
      // looks for the name "Total_sum". An all-space field name becomes empty.
      size_t first = name.find_first_not_of(' '), last = name.find_last_not_of(' ');
      name = first == std::string::npos ? "" : name.substr(first, last - first + 1);
      std::replace(name.begin(), name.end(), ' ', '_');
      // Fields without a matching workbook name are skipped without a message.
      if (!data::NameExists(app_, name)) continue;
      excel::Range cells = app_.GetRange(name);
      if (RefuseConfigSheet(cells.GetWorksheet().Name(), "поля в имя <" + name + ">")) continue;
      if (empty) {
        cells.ClearContents();
      } else {
        WriteFieldValue(cells, rs.FieldValue(i));
      }
      Written(cells.GetWorksheet().Name(), cells.GetArea(), empty ? 0 : 1, 1);
    }
  }

  // True, after saying so, when `sheet_name` is the configuration sheet, which output
  // never overwrites.
  bool RefuseConfigSheet(const std::string& sheet_name, const std::string& what) {
    if (!config::IsConfigSheetName(sheet_name)) return false;
    app_.Ui().MsgBox(ConfigSheetMessage(sheet_name, what), excel::msgbox::kCritical, "Lumora");
    return true;
  }

  void WriteHeaderAcross(excel::Worksheet& sheet, Recordset& rs, int row, int column) {
    for (int i = 0; i < rs.FieldCount(); ++i) {
      sheet.Cells(row, column + i).SetValue(excel::Variant(rs.GetFields().Item(i).Name()));
    }
  }

  void WriteHeaderDown(Recordset& rs, int row, int column) {
    for (int i = 0; i < rs.FieldCount(); ++i) {
      Cell(row + i, column).SetValue(excel::Variant(rs.GetFields().Item(i).Name()));
    }
  }

  // Writes records as columns from `column` on, fields down from `row`; returns the count.
  int WriteRecordsAcross(Recordset& rs, int row, int column) {
    int records = 0;
    // The loop consumes the recordset. For example, 3 fields and 2 records written from (5, 2)
    // fill rows 5 to 7 of columns 2 and 3.
    for (; !rs.AtEnd(); rs.MoveNext(), ++records) {
      for (int f = 0; f < rs.FieldCount(); ++f) {
        WriteFieldValue(Cell(row + f, column + records), rs.FieldValue(f));
      }
    }
    return records;
  }

  void ScratchPath(Recordset& rs) {
    // The active sheet's name is kept so that sheet can be activated again after the scratch sheet
    // is deleted.
    std::string remembered = app_.ActiveSheet()->Name();
    DeleteSheet(app_, kScratchSheet);
    CreateSheet(app_, kScratchSheet);
    HideSheet(app_, kScratchSheet);
    excel::Worksheet& scratch = app_.ActiveWorkbook()->GetWorksheets().Item(kScratchSheet);
    // On the scratch sheet the header, if any, is row 1 and the records start at row 2.
    if (s_.header) WriteHeaderAcross(scratch, rs, 1, 1);
    scratch.Cells(2, 1).CopyFromRecordset(rs);
    // Both counts are taken before Close.
    int fields = rs.FieldCount();
    const long records = rs.RecordCount();
    rs.Close();
    // Clear what the query is about to replace; formats stay.
    if (d_.range) {
      excel::Range(*d_.range).ClearContents();
    } else if (d_.kind == DestinationKind::WholeSheet) {
      DestinationSheet().UsedRange().ClearContents();
    }
    excel::Range block = scratch.UsedRange();
    // With a header, the whole used block, header included, is pasted as values at the anchor.
    // Without one, it is copied one row below the anchor and the anchor row is left untouched.
    if (s_.header) {
      block.Copy();
      Cell(d_.anchor_row, d_.anchor_column).PasteSpecial(excel::PasteType::Values);
    } else {
      block.Copy(Cell(d_.anchor_row + 1, d_.anchor_column));
    }
    DeleteSheet(app_, kScratchSheet);
    app_.ActiveWorkbook()->GetWorksheets().Item(remembered).Activate();
    // Example: anchor row 3, a header, 10 records and 4 fields report rows 3 to 13 and four
    // columns from the anchor column. Zero fields still report one column.
    const int first = s_.header ? d_.anchor_row : d_.anchor_row + 1;
    Written(d_.sheet_name,
            {first, d_.anchor_column, first + static_cast<int>(records) + (s_.header ? 1 : 0) - 1,
             d_.anchor_column + std::max(fields, 1) - 1},
            records, fields);
    // After a header, later table-block writes start one row lower and `fields` columns to the
    // right, and FinishBlock counts those columns in the block width.
    if (s_.header) {
      row_offset_ += 1;
      column_shift_ = fields;
    }
  }

  void QueryDestinationPath(Recordset& rs, int q, const std::string& query_output) {
    excel::Worksheet* sheet;
    std::optional<excel::Range> range;
    std::string address_text;
    int anchor_row = 1, anchor_column = 1;
    // A multi-row name gives a range whose top-left cell is the anchor; for a merged range,
    // address_text is that first cell's address instead of the name. Otherwise the text names a
    // sheet by a trailing "$", which is dropped, and the anchor is A1.
    if (config::IsMultiRowName(app_, query_output)) {
      range = app_.ActiveWorkbook()->GetNames().Item(query_output).RefersToRange();
      address_text = range->MergeCells() ? range->Cells(1, 1).Address() : query_output;
      anchor_row = range->Row();
      anchor_column = range->Column();
      sheet = &range->GetWorksheet();
    } else {
      sheet = &app_.ActiveWorkbook()->GetWorksheets().Item(
          query_output.substr(0, query_output.size() - 1));
    }
    if (RefuseConfigSheet(sheet->Name(), "запроса " + config::QueryNameAt(app_, q, s_.table))) {
      return;
    }
    int data_row;
    // With the clear option, a range loses its formats too only when border or style is set, a
    // sheet loses its whole used range, and a header row is written at the anchor. Without the
    // option nothing is cleared and no header is written.
    if (Option(QueryOptionField::QueryClearRange, q)) {
      if (range) {
        if (s_.border || s_.style > 0) {
          range->Clear();
        } else {
          range->ClearContents();
        }
      } else {
        sheet->UsedRange().Clear();
      }
      WriteHeaderAcross(*sheet, rs, anchor_row, anchor_column);
      data_row = anchor_row + 1;
    } else {
      // Appends below what is already there. For example, a used range of 11 rows with anchor row
      // 1 puts the first record at row 12.
      data_row = sheet->UsedRange().RowsCount() + anchor_row;
    }
    sheet->Cells(data_row, anchor_column).CopyFromRecordset(rs);
    const long records = rs.RecordCount();
    // With the clear option the reported area starts at the header row.
    const int first_row = Option(QueryOptionField::QueryClearRange, q) ? anchor_row : data_row;
    Written(sheet->Name(),
            {first_row, anchor_column, data_row + static_cast<int>(records) - 1,
             anchor_column + std::max(rs.FieldCount(), 1) - 1},
            records, rs.FieldCount());
    // The name is redefined to the current region around the anchor only when that region has more
    // than one row. A result that is only a header keeps the name's previous extent.
    if (range && NameDefined(app_, address_text)) {
      excel::Range region = sheet->Cells(anchor_row, anchor_column).CurrentRegion();
      if (region.RowsCount() > 1) {
        app_.ActiveWorkbook()->GetNames().Add(address_text,
                                              ReferenceText(sheet->Name(), region.GetArea()));
      }
    }
  }

  void TableDestinationPath(Recordset& rs, int q) {
    // Only the first table-block write clears, and never for an interactive destination; later
    // queries add to what the first one wrote.
    if (d_.kind != DestinationKind::Interactive && first_output_) {
      if (d_.kind == DestinationKind::WholeSheet) {
        DestinationSheet().UsedRange().Clear();
      } else if (s_.border || s_.style > 0) {
        excel::Range(*d_.range).Clear();
      } else {
        excel::Range(*d_.range).ClearContents();
      }
    }
    // Attach puts this query's block to the right of the previous one. Horizontal writes records
    // as columns, with the header running down.
    const bool attach = Option(QueryOptionField::QueryAttach, q),
               horizontal = Option(QueryOptionField::QueryHorz, q);
    const int hdr = s_.header ? 1 : 0, fields = rs.FieldCount();
    const int row = d_.anchor_row, column = d_.anchor_column;
    const int rows_before = row_offset_;
    long records = 0;
    excel::Area area;
    if (attach && horizontal) {
      // Example: after a block 4 columns wide, 3 fields and 5 records with a header put the header
      // in column+4 and the records in column+5 to column+9. This sets block_width_ to 6 and
      // row_offset_ to 3.
      column_shift_ += block_width_;
      if (s_.header) WriteHeaderDown(rs, row, column + column_shift_);
      records = WriteRecordsAcross(rs, row, column + column_shift_ + hdr);
      area = {row, column + column_shift_, row + fields - 1,
              column + column_shift_ + hdr + static_cast<int>(records) - 1};
      row_offset_ = fields;
      block_height_ = std::max(block_height_, fields);
      block_width_ = hdr + static_cast<int>(records);
    } else if (attach) {
      column_shift_ += block_width_;
      if (s_.header) WriteHeaderAcross(DestinationSheet(), rs, row, column + column_shift_);
      Cell(row + hdr, column + column_shift_).CopyFromRecordset(rs);
      records = rs.RecordCount();
      area = {row, column + column_shift_, row + hdr + static_cast<int>(records) - 1,
              column + column_shift_ + fields - 1};
      // The next attached block starts `fields` columns further right.
      row_offset_ = rs.RecordCount() + hdr;
      block_height_ = std::max(block_height_, row_offset_);
      block_width_ = fields;
    } else if (horizontal) {
      // Stacks under what earlier queries wrote, starting at the anchor column; column_shift_ is
      // not applied on this path.
      if (s_.header) WriteHeaderDown(rs, row + row_offset_, column);
      records = WriteRecordsAcross(rs, row + row_offset_, column + hdr);
      area = {row + rows_before, column, row + rows_before + fields - 1,
              column + hdr + static_cast<int>(records) - 1};
      row_offset_ += fields;
      block_height_ = std::max(block_height_, row_offset_);
      block_width_ = std::max(block_width_, hdr + static_cast<int>(records));
    } else {
      int start = row_offset_;
      // The header goes only above the first output, so stacked queries read as one table.
      // Example: a header and 10 records at anchor row 2 fill rows 2 to 12 and set row_offset_ to
      // 11, so the next query's records start at row 13.
      if (first_output_ && s_.header) {
        WriteHeaderAcross(DestinationSheet(), rs, row + row_offset_, column + column_shift_);
        start += 1;
      }
      Cell(row + start, column + column_shift_).CopyFromRecordset(rs);
      records = rs.RecordCount();
      area = {row + rows_before, column + column_shift_,
              row + start + static_cast<int>(records) - 1, column + column_shift_ + fields - 1};
      row_offset_ = rs.RecordCount() + start;
      block_height_ = std::max(block_height_, row_offset_);
      block_width_ = std::max(block_width_, fields);
    }
    // From here on no query clears the block or writes the stacked header.
    first_output_ = false;
    Written(d_.sheet_name, area, records, fields);
  }

  // Tells the observer where the current query's rows went; an empty block (no header, no
  // records) is reported with its last row or column before its first.
  void Written(const std::string& sheet, const excel::Area& area, long records, int fields) {
    if (observer_) observer_->QueryWritten(query_, sheet, area, records, fields);
  }

  void FinishBlock() {
    // When the destination's address text is not a defined name, the block is neither redefined
    // nor formatted.
    if (!NameDefined(app_, d_.address_text)) return;
    // At least one cell each way. For example, block_height_ 11, column_shift_ 0 and block_width_
    // 4 at anchor (2, 1) give rows 2 to 12 and columns 1 to 4.
    excel::Area block{d_.anchor_row, d_.anchor_column,
                      d_.anchor_row + std::max(block_height_, 1) - 1,
                      d_.anchor_column + std::max(column_shift_ + block_width_, 1) - 1};
    excel::Range range = DestinationSheet().GetRange(block);
    // A one-row block, which is a header alone or nothing, leaves the name's previous extent.
    if (block.Rows() > 1) {
      app_.ActiveWorkbook()->GetNames().Add(d_.address_text, ReferenceText(d_.sheet_name, block));
    }
    // Interactive output gets the name but no borders and no autoformat.
    if (d_.kind == DestinationKind::Interactive) return;
    if (s_.border) {
      range.SetBorderLineStyle(excel::BorderIndex::InsideHorizontal, excel::LineStyle::Continuous);
      range.SetBorderLineStyle(excel::BorderIndex::InsideVertical, excel::LineStyle::Continuous);
      // The outline is drawn with weight 3, which the host draws as a medium line.
      range.BorderAround(excel::LineStyle::Continuous, excel::BorderWeight::Medium);
    }
    if (s_.style > 0) range.AutoFormat(s_.style);
  }

  void AutoFilterStep() {
    excel::Worksheet& sheet = DestinationSheet();
    // Filter mode is turned off on every run. It is set again at the anchor only for a
    // non-interactive table with the autofilter option.
    sheet.SetAutoFilterMode(false);
    if (d_.kind == DestinationKind::Interactive || !s_.autofilter) return;
    sheet.Cells(d_.anchor_row, d_.anchor_column).AutoFilter();
    sheet.SetEnableAutoFilter(true);
  }

  excel::Application& app_;
  // Held by reference: these are RefreshTable's locals, which outlive the run.
  const TableOutputSettings& s_;
  const TableDestination& d_;
  std::optional<excel::Range> target_;
  RefreshObserver* observer_;
  int query_ = 0;
  // Rows below the anchor already used by stacked output; the next stacked query starts there.
  int row_offset_ = 0;
  // Columns to the right of the anchor where the current attached block begins.
  int column_shift_ = 0;
  // Width of the last attached block or of the widest stacked output; FinishBlock adds it to
  // column_shift_.
  int block_width_ = 0;
  int block_height_ = 0;
  // True until the first table-block write, which is the one that clears and writes the header.
  bool first_output_ = true;
};

void ShowOutputError(excel::Application& app, const std::string& description) {
  app.Ui().MsgBox(std::string("Ошибка вывода данных") + kCr + kCr + description,
                  excel::msgbox::kCritical, "Lumora");
}

}  // namespace

// Returns false only after an error box, when reading the settings or running the queries failed.
// A destination refused with its own message still returns true. HostQuiet covers the whole call,
// error boxes included.
bool RefreshTable(excel::Application& app, const excel::Variant& table_reference,
                  std::optional<excel::Range> target, RefreshObserver* observer) {
  HostQuiet quiet(app);
  TableOutputSettings settings;
  TableDestination destination;
  try {
    // A reference that does not resolve goes on as table 0.
    int table = config::ResolveTableReference(app, table_reference).value_or(0);
    settings = ReadTableOutputSettings(app, table);
    // Without a target, the active cell is used, also for resolving the destination.
    if (!target) target = app.ActiveCell();
    DestinationOrMessage resolved = ResolveTableDestination(app, settings, target);
    if (!resolved.destination) {
      app.Ui().MsgBox(resolved.message, excel::msgbox::kCritical, resolved.title);
      return true;
    }
    destination = *resolved.destination;
  } catch (...) {
    // A setting that does not convert or a name whose range cannot be read.
    ShowOutputError(app, data::PlatformErrorMessage());
    return false;
  }
  try {
    RefreshRun(app, settings, destination, target, observer).Run();
  } catch (...) {
    ShowOutputError(app, data::PlatformErrorMessage());
    return false;
  }
  return true;
}

}  // namespace lumora::output
