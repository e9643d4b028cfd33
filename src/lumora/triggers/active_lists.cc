// The active-area lists, read through the configuration helpers at every use.
#include "lumora/triggers/active_lists.h"

#include "lumora/config/separated_list.h"
#include "lumora/config/table_settings.h"
#include "platform/excel/conversions.h"
#include "platform/excel/unicode.h"

namespace lumora::triggers {

namespace excel = platform::excel;

std::string SettingText(excel::Application& app, int table, int column) {
  // The table number goes to config::ReadSetting as a numeric Variant, and excel::ToText turns the
  // returned value into the host's text for it.
  return excel::ToText(
      config::ReadSetting(app, excel::Variant(static_cast<double>(table)), column));
}

std::vector<std::string> UpperEntries(excel::Application& app, int table, int column) {
  // The stored text is split at ";" into entries, and each is upper-cased so dispatch can compare
  // it with upper-cased area names by exact equality.
  std::vector<std::string> entries = config::SplitFields(SettingText(app, table, column), ";");
  for (std::string& entry : entries) entry = excel::UpperCase(entry);
  return entries;
}

}  // namespace lumora::triggers
