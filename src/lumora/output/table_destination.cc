// Reading a table's output settings and resolving its destination.
#include "lumora/output/table_destination.h"

#include <charconv>

#include "lumora/config/config_layout.h"
#include "lumora/config/config_sheet.h"
#include "lumora/config/table_settings.h"
#include "lumora/config/workbook_names.h"
#include "platform/excel/conversions.h"
#include "platform/excel/host_error.h"
#include "platform/excel/workbook.h"

namespace lumora::output {
namespace {

namespace excel = platform::excel;

// Separates the heading of a message from its detail line in the message box text.
constexpr char kCr = '\r';

// Reads column `column` of the settings row of table number `table`.
excel::Variant Setting(excel::Application& app, int table, int column) {
  return config::ReadSetting(app, excel::Variant(table), column);
}

// A shift: the cell's numeric value rounded to an integer, 0 for anything that is no number.
int Shift(const excel::Variant& value) {
  if (value.IsNumber()) return excel::ToInt16(value);
  double n;
  // A text that parses as a number is converted like a number, so "3" gives 3; Booleans, empty
  // cells and other texts give 0 instead of throwing.
  if (value.IsText() && excel::ParseNumber(value.AsText(), &n)) return excel::ToInt16(value);
  return 0;
}

}  // namespace

double LeadingNumber(const excel::Variant& value) {
  if (value.IsNumber()) return value.AsNumber();
  // Booleans and dates take the host's numeric conversion; every other value is scanned as text.
  if (value.IsBoolean() || value.IsDate()) return excel::ToNumber(value);
  std::string text = excel::ToText(value);
  // The scan skips leading spaces and tabs, then takes an optional sign and a run of digits and
  // dots.
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) ++i;
  // An exponent is taken only when a digit follows it: "2e5x" scans "2e5" and gives 200000, while
  // "2ex" stops before the e and gives 2.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t e = i + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    if (e < text.size() && text[e] >= '0' && text[e] <= '9') {
      i = e;
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    }
  }
  // Cut to the longest prefix that reads as a number ("1.2.3" gives 1.2).
  for (size_t end = i; end > start; --end) {
    double n;
    if (excel::ParseNumber(std::string_view(text).substr(start, end - start), &n)) return n;
  }
  // No prefix parses, as for "abc" or a lone "-".
  return 0;
}

TableOutputSettings ReadTableOutputSettings(excel::Application& app, int table) {
  TableOutputSettings s;
  s.table = table;
  s.table_name = config::TableNameAt(app, table);
  s.address = excel::ToText(Setting(app, table, config::kAddressColumn));
  // ToInt16 throws HostError when the mode cell does not convert, and the caller gets the
  // exception.
  s.mode = excel::ToInt16(Setting(app, table, config::kTableModeOutputColumn));
  s.hshift = Shift(Setting(app, table, config::kTableOutputHShiftColumn));
  s.vshift = Shift(Setting(app, table, config::kTableOutputVShiftColumn));
  s.header = excel::ToBoolean(Setting(app, table, config::kHeaderColumn));
  s.autofilter = excel::ToBoolean(Setting(app, table, config::kTableAutoFilterColumn));
  s.border = excel::ToBoolean(Setting(app, table, config::kTableBorderColumn));
  // The style goes through LeadingNumber, so a text such as "3 classic" gives style 3 and a text
  // without a leading number gives 0.
  s.style =
      excel::ToInt32(excel::Variant(LeadingNumber(Setting(app, table, config::kTableStyleColumn))));
  return s;
}

std::string ConfigSheetMessage(const std::string& sheet_name, const std::string& what) {
  return std::string("Ошибка вывода данных") + kCr + "Лист <" + sheet_name +
         "> хранит конфигурацию: вывод " + what + " в него запрещён";
}

DestinationOrMessage ResolveTableDestination(excel::Application& app, const TableOutputSettings& s,
                                             const std::optional<excel::Range>& target) {
  DestinationOrMessage out;
  TableDestination d;
  // Interactive output starts at the triggering cell moved vshift rows and hshift columns: target
  // B2 with vshift 1 and hshift 2 gives D3.
  if (s.mode == 1) {
    // Both shifts at zero is reported as a missing offset. Only this message puts the table name
    // in its title.
    if (s.hshift == 0 && s.vshift == 0) {
      out.message =
          std::string("Ошибка вывода данных") + kCr + "Смещения интерактивного вывода не задано ";
      out.title = "Lumora " + s.table_name;
      return out;
    }
    // This check comes after the offset check, so a missing offset is reported even when there is
    // no target cell.
    if (!target) {
      throw excel::HostError(excel::HostErrorCode::ApplicationDefined,
                             "interactive output needs a cell to start from");
    }
    excel::Range cell = target->Offset(s.vshift, s.hshift);
    d.kind = DestinationKind::Interactive;
    d.address_text = cell.Address();
    d.comparison_text = d.address_text;
    // The sheet is the active sheet's name, not read from the target cell.
    d.sheet_name = app.ActiveSheet()->Name();
    d.anchor_row = cell.Row();
    d.anchor_column = cell.Column();
  } else if (s.mode == 0) {
    if (s.address.empty()) {
      out.message = std::string("Ошибка вывода данных") + kCr + "Адрес для вывода таблицы " +
                    s.table_name + " не задан";
      out.title = "Lumora";
      return out;
    }
    d.comparison_text = s.address;
    // Any '$' in the address selects whole-sheet output. The sheet name is the address without its
    // last character, so "Data$" gives "Data".
    if (s.address.find('$') != std::string::npos) {
      d.kind = DestinationKind::WholeSheet;
      d.sheet_name = s.address.substr(0, s.address.size() - 1);
    } else if (config::IsMultiRowName(app, s.address)) {
      excel::Range range = app.ActiveWorkbook()->GetNames().Item(s.address).RefersToRange();
      d.kind = DestinationKind::NamedRange;
      d.range = range;
      // For a merged range the address text becomes its top-left cell's address instead of the
      // name.
      d.address_text = range.MergeCells() ? range.Cells(1, 1).Address() : s.address;
      d.sheet_name = range.GetWorksheet().Name();
      d.anchor_row = range.Row();
      d.anchor_column = range.Column();
    } else {
      out.message =
          std::string("Ошибка вывода данных") + kCr + "Имя <" + s.address + "> не найдено";
      out.title = "Lumora";
      return out;
    }
  } else {
    // Every mode other than 0 and 1 writes into named cells. This kind has no sheet, so the
    // configuration-sheet check below skips it.
    d.kind = DestinationKind::NamedCells;
  }
  // The check covers the named-range, whole-sheet and interactive kinds, including interactive
  // output triggered from the configuration sheet.
  if (d.kind != DestinationKind::NamedCells && config::IsConfigSheetName(d.sheet_name)) {
    // Writing there would overwrite the whole configuration.
    out.message = ConfigSheetMessage(d.sheet_name, "таблицы " + s.table_name);
    out.title = "Lumora";
    return out;
  }
  // The message and title stay empty whenever a destination is returned.
  out.destination = d;
  return out;
}

}  // namespace lumora::output
