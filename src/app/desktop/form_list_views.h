// The views of the two list kinds, ListBox and ComboBox, for the factory of form_widgets.h.
#pragma once

#include <QWidget>
#include <memory>

#include "app/desktop/form_widgets.h"

namespace app::desktop {

// A list box as a FormListView over its rows: presses, Ctrl, Shift and the space bar select
// or tick rows through the user-action surface; the selection and check boxes are drawn back
// from the model, and a list refilled by a handler keeps its scroll position.
std::unique_ptr<ControlView> MakeListBoxView(platform::forms::Control& control, FormDialog& dialog,
                                             QWidget* area);
// A combo box: editable (typed into the model, committed on leaving it or Enter) or a
// drop-down list (a text no row bears shows as its placeholder).
std::unique_ptr<ControlView> MakeComboBoxView(platform::forms::Control& control, FormDialog& dialog,
                                              QWidget* area);

}  // namespace app::desktop
