// The two dispatchers of the sheet events: a selection that moves into a menu area, and
// cells changed inside an active area or a table menu.
#pragma once

#include "platform/excel/application.h"

namespace lumora::triggers {

// The selection moved to `target`. For every table in table order, every entry of its
// "active menu" list that equals (without regard to case) a name at the target puts the
// table's data menu on the target (ShowDataMenu), and every such entry of its "table menu"
// list puts that area's table menu there (ShowTableMenu): once per matching pair. Reads no
// configuration when no name meets the target, does nothing without a _Config_ sheet, shows
// no message of its own and never throws (a refresh reports its own errors).
void DispatchSelectionChange(platform::excel::Application& app,
                             const platform::excel::Range& target);

// Cells of `target` were changed. For every table k in table order: every entry of its
// "active areas" list equal to a name at the target refreshes k with the target (once per
// matching pair); every entry of its "table menu" list equal to a name at the target
// refreshes, with the target, every table j whose caption equals the target's displayed text
// exactly (case matters; an empty text chooses nothing). Same silence as above.
void DispatchSheetChange(platform::excel::Application& app, const platform::excel::Range& target);

}  // namespace lumora::triggers
