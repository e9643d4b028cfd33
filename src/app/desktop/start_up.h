// StartWorkbench: the workbench's start-up, shared by the program and its benchmark, so that
// the benchmark measures what a user waits for.
#pragma once

#include <QString>
#include <memory>

#include "app/desktop/main_window.h"

namespace app::desktop {

// Builds and shows the window over `app` (which must outlive it) and opens `path` (none when
// empty), then connects the add-in. The file is read on a second thread while Qt builds the
// window and matches the cell fonts, so the first screen waits for little more than the
// loader; the window is not painted before the workbook is open, so what the user sees is the
// same as when the file is read after the window is built. A file that cannot be read gives
// the message OpenFile gives. A moment after the first screen is painted, the form dialogs are
// warmed (WarmUpFormDialogs), so that the configuration form's first opening costs what the
// later ones cost. Sets the C library's numbers (LC_NUMERIC) back to the C locale, which
// QApplication took from the environment.
std::unique_ptr<MainWindow> StartWorkbench(platform::excel::Application& app, const QString& path);

}  // namespace app::desktop
