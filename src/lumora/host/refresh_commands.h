// The refresh commands: refresh every table of the active workbook, or table 1 to 9,
// without opening the configuration form.
#pragma once

#include <functional>
#include <string>

#include "platform/excel/application.h"

namespace lumora::host {

// Refreshes every table in table order, skipping interactive tables (mode 1), with screen
// updating and events off for the whole run (and on again afterwards). Without a _Config_
// sheet shows "Конфигурация для текущей книги не создана" and does nothing else.
// `progress`, when given, hears of each table before it is refreshed (number, count, name).
using RefreshProgress = std::function<void(int table, int count, const std::string& name)>;
void RefreshAllTables(platform::excel::Application& app, const RefreshProgress& progress = {});

// Refreshes table `n` unless the workbook has fewer tables or the table is interactive.
// Without a _Config_ sheet shows the same message as RefreshAllTables.
void RefreshTableNumber(platform::excel::Application& app, int n);

// True for a table in mode 1 (output next to the edited cell), which the commands skip. A
// mode that does not convert is not 1: the refresh itself then reports it.
bool IsInteractiveTable(platform::excel::Application& app, int table);

// The nine single-table commands the host can invoke.
void RefreshTable1(platform::excel::Application& app);
void RefreshTable2(platform::excel::Application& app);
void RefreshTable3(platform::excel::Application& app);
void RefreshTable4(platform::excel::Application& app);
void RefreshTable5(platform::excel::Application& app);
void RefreshTable6(platform::excel::Application& app);
void RefreshTable7(platform::excel::Application& app);
void RefreshTable8(platform::excel::Application& app);
void RefreshTable9(platform::excel::Application& app);

}  // namespace lumora::host
