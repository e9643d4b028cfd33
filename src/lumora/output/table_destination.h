// What a table refresh reads from the table's settings row and where its output goes: the
// destination kind, sheet, anchor cell and the text that marks a query reading its own output.
#pragma once

#include <optional>
#include <string>

#include "platform/excel/application.h"

namespace lumora::output {

enum class DestinationKind { NamedRange, WholeSheet, Interactive, NamedCells };

struct TableOutputSettings {
  int table = 0;
  std::string table_name;
  std::string address;  // Address: a workbook name, "Sheet$" or empty
  bool header = false;
  bool autofilter = false;
  bool border = false;
  int style = 0;  // autoformat number; values above 0 apply
  int mode = 0;   // 0 named range or sheet, 1 interactive, anything else named cells
  int hshift = 0;
  int vshift = 0;
};

struct TableDestination {
  DestinationKind kind = DestinationKind::NamedCells;
  std::string sheet_name;
  // The name itself, the top-left address of a merged named range, or the offset cell's
  // address of interactive output; empty for a whole sheet.
  std::string address_text;
  // What a query's first source is compared with to send it down the scratch path.
  std::string comparison_text;
  int anchor_row = 1;
  int anchor_column = 1;
  std::optional<platform::excel::Range> range;  // the named range
};

// Reads the table's output settings. Throws HostError for a setting that does not convert.
TableOutputSettings ReadTableOutputSettings(platform::excel::Application& app, int table);

// The numeric value of a text's leading number ("12 шт" gives 12, "abc" 0); numbers as they are.
double LeadingNumber(const platform::excel::Variant& value);

// The outcome of resolving a destination: a destination, or a message to show.
struct DestinationOrMessage {
  std::optional<TableDestination> destination;
  std::string message;
  std::string title;
};

// The message shown instead of writing into the configuration sheet `sheet_name`; `what`
// says what would have been written there ("таблицы Итоги", "запроса Запрос1").
std::string ConfigSheetMessage(const std::string& sheet_name, const std::string& what);

// Resolves where the table writes. `target` is the triggering cell (already defaulted to the
// active cell). Returns the message text and title of the configuration errors instead of
// a destination: the three of a missing offset, address or name, and a destination on the
// configuration sheet, which is never written. Throws HostError when a name's range cannot be read.
DestinationOrMessage ResolveTableDestination(platform::excel::Application& app,
                                             const TableOutputSettings& settings,
                                             const std::optional<platform::excel::Range>& target);

}  // namespace lumora::output
