// The dry run: the real refresh engine on the loaded copy, observed query by query and
// compared with the workbook as it is on disk.
#include "app/cli/dry_run.h"

#include <iostream>
#include <map>
#include <optional>

#include "app/cli/console.h"
#include "app/cli/exit_status.h"
#include "lumora/config/config_layout.h"
#include "lumora/config/query_settings.h"
#include "lumora/config/table_settings.h"
#include "lumora/output/refresh_table.h"
#include "lumora/query/query_options.h"
#include "platform/excel/conversions.h"
#include "platform/excel/host_error.h"
#include "platform/excel/names.h"
#include "platform/excel/range.h"
#include "platform/excel/unicode.h"
#include "platform/excel/workbook.h"

namespace app::cli {
namespace {

namespace excel = platform::excel;
namespace config = lumora::config;
using lumora::query::QueryOptionField;

// The cap on overwritten cells listed per table; any beyond it are summed up in one line.
constexpr int kOverwrittenShown = 20;

// One query's written block as the refresh observer reported it: its sheet and area, with the
// record and field counts.
struct QueryBlock {
  int query = 0;
  std::string sheet;
  excel::Area area;
  long records = 0;
  int fields = 0;
};

// Observes RefreshTable. It points the UI's place at each query as that query starts, so critical
// messages name it, and it collects every written block in the order reported.
class BlockRecorder : public lumora::output::RefreshObserver {
 public:
  BlockRecorder(WorkbookSession& session, ErrorPlace table_place)
      : session_(session), table_place_(std::move(table_place)) {}
  void QueryStarting(int query) override {
    ErrorPlace place = table_place_;
    // Query 0 leaves the place at the table alone.
    if (query != 0) {
      place.query = query;
      place.query_name = QueryName(query);
    }
    session_.Ui().SetPlace(place);
  }
  void QueryWritten(int query, const std::string& sheet, const excel::Area& area, long records,
                    int fields) override {
    blocks_.push_back({query, sheet, area, records, fields});
  }
  // Reads the query's name from the table's _Config_ row in the loaded copy. An empty cell falls
  // back to the default name for that query number.
  std::string QueryName(int query) {
    std::string name = excel::ToText(
        config::ReadSetting(session_.App(), excel::Variant(table_place_.table),
                            config::QueryColumn(query, config::BlockCell::QueryName)));
    return name.empty() ? config::DefaultQueryName(query) : name;
  }
  const std::vector<QueryBlock>& Blocks() const { return blocks_; }

 private:
  WorkbookSession& session_;
  ErrorPlace table_place_;
  std::vector<QueryBlock> blocks_;
};

// Maps each workbook name to its RefersTo text. It is taken before and after a refresh so that
// added and redefined names can be found.
std::map<std::string, std::string> NameReferences(excel::Workbook& book) {
  std::map<std::string, std::string> names;
  const excel::Names& all = book.GetNames();
  for (int i = 1; i <= all.Count(); ++i) names[all.Item(i).GetName()] = all.Item(i).RefersTo();
  return names;
}

std::string Place(const std::string& sheet, const excel::Area& area) {
  // An inverted area means the query wrote nothing.
  if (area.last_row < area.first_row || area.last_column < area.first_column) {
    return sheet + " (nothing)";
  }
  return excel::QuoteSheetName(sheet) + "!" + excel::RelativeAddress(area);
}

// The blocks a table owns in the workbook as it is on disk: its destination's and its
// queries' own destinations; a whole sheet owns everything on it.
class PreviousBlocks {
 public:
  // Settings are read through the loaded copy's application, but each address is resolved against
  // the names of the on-disk workbook, so the blocks are the ones the file holds.
  PreviousBlocks(excel::Application& app, excel::Workbook& on_disk, int table) {
    Add(on_disk,
        excel::ToText(config::ReadSetting(app, excel::Variant(table), config::kAddressColumn)));
    for (int q = config::kFirstQuery; q <= config::kQueryCount; ++q) {
      Add(on_disk, lumora::query::QueryOption(app, QueryOptionField::QueryOutput, q, table));
    }
  }
  bool Contains(const std::string& sheet, int row, int column) const {
    for (const auto& [block_sheet, area] : blocks_) {
      if (!excel::EqualsIgnoreCase(block_sheet, sheet)) continue;
      // A block with no area stands for a whole sheet and owns every cell on it. Sheet names
      // compare without regard to case.
      if (!area || area->Contains(row, column)) return true;
    }
    return false;
  }

 private:
  void Add(excel::Workbook& on_disk, const std::string& address) {
    if (address.empty()) return;
    // An address holding '$' is kept as a whole-sheet block with no area, stored under its text
    // minus the last character.
    if (address.find('$') != std::string::npos) {
      blocks_.push_back({address.substr(0, address.size() - 1), std::nullopt});
      return;
    }
    // Any other address is looked up as a name; an unknown name adds nothing.
    excel::Name* name = on_disk.GetNames().Find(address);
    if (name == nullptr) return;
    try {
      excel::Range range = name->RefersToRange();
      blocks_.push_back({range.GetWorksheet().Name(), range.GetArea()});
    } catch (const excel::HostError&) {
      // A name of no range owns nothing.
    }
  }
  std::vector<std::pair<std::string, std::optional<excel::Area>>> blocks_;
};

// Cells of the written blocks that held a value or formula on disk outside the table's
// previous blocks, as "Отчёт!B9: formula =SUM(A1:A3)".
std::vector<std::string> Overwritten(excel::Workbook& on_disk, const PreviousBlocks& previous,
                                     const std::vector<QueryBlock>& blocks) {
  std::vector<std::string> cells;
  for (const QueryBlock& block : blocks) {
    // A block on a sheet that the disk copy lacks overwrites nothing there.
    excel::Worksheet* sheet = on_disk.GetWorksheets().Find(block.sheet);
    if (sheet == nullptr) continue;
    const excel::Area used = sheet->UsedRange().GetArea();
    // The scan is limited to where the block meets the used range. For example, a block of rows 1
    // to 1000 on a sheet used down to row 30 checks rows 1 to 30 only.
    for (int r = std::max(block.area.first_row, used.first_row);
         r <= std::min(block.area.last_row, used.last_row); ++r) {
      for (int c = std::max(block.area.first_column, used.first_column);
           c <= std::min(block.area.last_column, used.last_column); ++c) {
        // Cells the table already owned are expected to be replaced, so they are not reported.
        if (previous.Contains(block.sheet, r, c)) continue;
        excel::Range cell = sheet->Cells(r, c);
        const excel::Variant value = cell.Value();
        const std::string formula = cell.Formula();
        // A text value equal to the formula string is a literal that begins with '=', not a
        // formula.
        const bool is_formula =
            !formula.empty() && formula[0] == '=' && !(value.IsText() && value.AsText() == formula);
        if (value.IsEmpty() && !is_formula) continue;
        const std::string what =
            is_formula ? "formula " + formula : "value " + excel::ToText(value);
        const std::string place = Place(block.sheet, {r, c, r, c});
        // Overlapping blocks can reach the same cell, but each cell is listed only once.
        if (std::find(cells.begin(), cells.end(), place + ": " + what) == cells.end()) {
          cells.push_back(place + ": " + what);
        }
      }
    }
  }
  return cells;
}

}  // namespace

int RunDryRun(WorkbookSession& session, const std::vector<int>& tables) {
  Console& console = Console::Get();
  excel::Application& app = session.App();
  // A second, untouched session on the same file gives the state on disk to compare with, because
  // the refresh changes session only in memory.
  WorkbookSession on_disk;
  if (!on_disk.Open(session.Path())) return kExitUnusable;
  int failed = 0;
  for (const int t : tables) {
    const ErrorPlace table_place = ErrorPlace::Table(t, config::TableNameAt(app, t));
    console.Progress("table " + std::to_string(t) + " \"" + table_place.table_name + "\"");
    // The snapshot is taken right before this table refreshes, so the name differences printed
    // below belong to this table alone.
    const auto names_before = NameReferences(session.Book());
    const PreviousBlocks previous(app, on_disk.Book(), t);
    BlockRecorder recorder(session, table_place);
    // A table's errors are the critical messages raised while it runs, found by comparing the UI's
    // running total before and after.
    const int errors_before = session.Ui().Errors();
    const bool written =
        lumora::output::RefreshTable(app, excel::Variant(t), std::nullopt, &recorder);
    // The place is cleared so that messages after this table are not charged to it.
    session.Ui().SetPlace({});
    const bool ok = written && session.Ui().Errors() == errors_before;
    if (!ok) ++failed;
    // The progress line is cleared before the table's report is printed, so the two do not mix on
    // a terminal.
    console.EndProgress();

    std::cout << table_place.Text() << (ok ? "" : " (reported errors)") << "\n";
    for (const QueryBlock& block : recorder.Blocks()) {
      std::cout << "  query " << block.query << " \"" << recorder.QueryName(block.query)
                << "\": " << Place(block.sheet, block.area) << ", " << block.records
                << (block.records == 1 ? " record" : " records") << " of " << block.fields
                << (block.fields == 1 ? " field" : " fields") << "\n";
    }
    if (recorder.Blocks().empty()) std::cout << "  no query writes anything\n";
    // Only names present after the refresh are compared, so a name the refresh removed is not
    // reported.
    for (const auto& [name, refers_to] : NameReferences(session.Book())) {
      auto before = names_before.find(name);
      if (before == names_before.end()) {
        std::cout << "  name " << name << " would be added: " << refers_to << "\n";
      } else if (before->second != refers_to) {
        std::cout << "  name " << name << " would be redefined: " << before->second << " -> "
                  << refers_to << "\n";
      }
    }
    const std::vector<std::string> overwritten =
        Overwritten(on_disk.Book(), previous, recorder.Blocks());
    for (size_t i = 0; i < overwritten.size() && i < kOverwrittenShown; ++i) {
      std::cout << "  would overwrite " << overwritten[i] << "\n";
    }
    // For example, 25 cells give 20 listed lines followed by "... and 5 more".
    if (overwritten.size() > kOverwrittenShown) {
      std::cout << "  ... and " << overwritten.size() - kOverwrittenShown
                << " more cells outside the table's previous block\n";
    }
  }
  // The failed count includes tables that RefreshTable rejected and tables that raised a critical
  // message.
  console.Note("dry run: " + std::to_string(tables.size() - failed) + " table(s) would be " +
               "refreshed, " + std::to_string(failed) + " reported errors; nothing was written");
  return failed == 0 ? kExitOk : kExitFailed;
}

}  // namespace app::cli
