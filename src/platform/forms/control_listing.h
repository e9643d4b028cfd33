// Text listings of a control tree, one control a line, indented by depth: the checked-in
// layout listings compare against it, and `lumora form --dump` prints it with the state.
#pragma once

#include <string>

#include "platform/forms/control.h"

namespace platform::forms {

// Each line: kind, name, caption, tooltip, left/top/width/height (points), font, and the
// properties that shape a control (locked, multi-line, style, columns, selection mode).
// With `with_state`, also enabled and visible flags and the control's StateText.
std::string ListControls(const Control& root, bool with_state);

}  // namespace platform::forms
