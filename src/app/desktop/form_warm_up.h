// WarmUpFormDialogs: what the first form dialog of the process pays for once, paid ahead in
// the workbench's idle time: the configuration form built as a dialog off screen and rendered
// into an image, so that its font is matched, its glyphs are cached and every widget class it
// uses is built, polished and painted once before a person opens it.
#pragma once

namespace app::desktop {

// Builds the configuration form's control tree (no handlers, no data) as a FormDialog that is
// never shown, renders it and every page of its page containers into an image, and drops it.
// Costs about one opening of the form on the calling (GUI) thread; shows nothing.
void WarmUpFormDialogs();

// True once WarmUpFormDialogs has run in this process.
bool FormDialogsWarm();

// Handles events until WarmUpFormDialogs has run or `timeout_ms` passed; returns
// FormDialogsWarm(). Benchmarks wait so, as a person who opens the form some time after the
// workbench appeared does.
bool WaitForFormDialogsWarm(int timeout_ms);

}  // namespace app::desktop
