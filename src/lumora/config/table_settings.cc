// Table list scans and table-reference resolution over the _Config_ sheet.
#include "lumora/config/table_settings.h"

#include <limits>

#include "lumora/config/config_layout.h"
#include "lumora/config/config_sheet.h"
#include "platform/excel/conversions.h"
#include "platform/excel/host_error.h"
#include "platform/excel/range.h"
#include "platform/excel/ui_services.h"
#include "platform/excel/unicode.h"
#include "platform/excel/worksheet.h"

namespace lumora::config {

using platform::excel::Application;
using platform::excel::HostError;
using platform::excel::Variant;
using platform::excel::VariantKind;
using platform::excel::Worksheet;

namespace {

std::string NameInRow(Worksheet& sheet, int row) {
  return platform::excel::ToText(sheet.Cells(row, kTableNameColumn).Value());
}

// The host's numeric test, as far as table references need it.
bool PassesNumericTest(const Variant& value) {
  switch (value.Kind()) {
    case VariantKind::Empty:
    case VariantKind::Number:
    case VariantKind::Boolean:
      return true;
    case VariantKind::Text: {
      double ignored = 0;
      return platform::excel::ParseNumber(value.AsText(), &ignored);
    }
    default:
      return false;
  }
}

}  // namespace

int16_t TableCount(Application& app) {
  Worksheet& sheet = ConfigSheet(app);
  int16_t count = 0;
  // The count is a 16-bit number: the scan cannot go past the largest one.
  while (count < std::numeric_limits<int16_t>::max() &&
         !NameInRow(sheet, TableRow(count + 1)).empty()) {
    ++count;
  }
  return count;
}

int16_t FindTable(Application& app, std::string_view name) {
  Worksheet& sheet = ConfigSheet(app);
  const std::string wanted = platform::excel::UpperCase(name);
  const int count = TableCount(app);
  // The counter is wider than the count: a 16-bit one would wrap after table 32,767.
  for (int table = 1; table <= count; ++table) {
    if (platform::excel::UpperCase(NameInRow(sheet, TableRow(table))) == wanted) {
      return static_cast<int16_t>(table);
    }
  }
  return 0;
}

std::string TableNameAt(Application& app, int table) {
  return NameInRow(ConfigSheet(app), TableRow(table));
}

std::optional<int16_t> ResolveTableReference(Application& app, const Variant& reference) {
  if (!PassesNumericTest(reference)) {
    return FindTable(app, platform::excel::ToText(reference));
  }
  int16_t table = 0;
  try {
    table = platform::excel::ToInt16(reference);
  } catch (const HostError&) {
    return std::nullopt;  // beyond the 16-bit range
  }
  // Table -1 would be row 0: no such row.
  if (table < 0) return std::nullopt;
  return table;
}

Variant ReadSetting(Application& app, const Variant& reference, int column) {
  const std::optional<int16_t> table = ResolveTableReference(app, reference);
  if (!table) return Variant();
  return ConfigSheet(app).Cells(TableRow(*table), column).Value();
}

void WriteSetting(Application& app, const Variant& reference, int column, const Variant& value) {
  const std::optional<int16_t> table = ResolveTableReference(app, reference);
  if (!table) return;
  // Stored as the value it is, not as typed input: "'Итого", "007" and "=Итоги" stay texts.
  ConfigSheet(app).Cells(TableRow(*table), column).SetValues({{value}});
}

bool TableNameTaken(Application& app, std::string_view name, bool quiet) {
  if (FindTable(app, name) == 0) return false;
  if (!quiet) {
    namespace msgbox = platform::excel::msgbox;
    app.Ui().MsgBox("Таблица с таким именем уже существует", msgbox::kOkOnly | msgbox::kCritical,
                    "Lumora");
  }
  return true;
}

}  // namespace lumora::config
