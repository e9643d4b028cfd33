// RunScreenshotTour: walks the window through its views and dialogs and saves a PNG of each
// into a folder, for people to look at (scripts/screenshots runs it under Xvfb).
#pragma once

#include <QString>

namespace app::desktop {

class MainWindow;

// Needs a workbook with a list validation on the active sheet for the drop-down picture (the
// example workbook has one). Returns the number of pictures saved. Leaves the window open.
int RunScreenshotTour(MainWindow& window, const QString& folder);

}  // namespace app::desktop
