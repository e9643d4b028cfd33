// The user-action surface.
#include "platform/forms/user_actions.h"

#include "platform/forms/check_box.h"
#include "platform/forms/combo_box.h"
#include "platform/forms/list_box.h"
#include "platform/forms/multi_page.h"
#include "platform/forms/static_controls.h"
#include "platform/forms/tab_strip.h"
#include "platform/forms/text_box.h"

namespace platform::forms {
namespace {

// The value an edit is measured against: the text of a TextBox or ComboBox, or "" for any other
// control.
std::string EditValue(const Control& control) {
  if (const auto* box = dynamic_cast<const TextBox*>(&control)) return box->Text();
  if (const auto* combo = dynamic_cast<const ComboBox*>(&control)) return combo->Text();
  return "";
}

[[noreturn]] void Refuse(std::string_view name, std::string_view why) {
  throw UserActionError(std::string(name) + ": " + std::string(why));
}

}  // namespace

Control& UserActions::Reach(std::string_view name) {
  Control* control = form_->Find(name);
  // Find can return the form itself, but an action cannot target the form.
  if (control == nullptr || control == form_) Refuse(name, "no such control on the form");
  if (!form_->Visible()) Refuse(name, "the form is not shown");
  // The checks run in this order, and nothing has been committed or focused when any of them
  // throws.
  if (!control->Reachable()) Refuse(name, "the control is disabled, hidden or on a page not shown");
  // The previous control's AfterUpdate is raised before this control takes the focus.
  if (editing_ != nullptr && editing_ != control) Commit();
  control->SetFocus();
  return *control;
}

void UserActions::Click(std::string_view name) {
  Control& control = Reach(name);
  if (control.Kind() == ControlKind::CommandButton) {
    control.Raise(Event::Click);
  } else if (auto* toggle = dynamic_cast<ToggleControl*>(&control)) {
    // An option button only turns on, while a check box toggles. Clicking an option that is
    // already on returns with no events. AfterUpdate comes after whatever SetValue raised.
    bool on = control.Kind() == ControlKind::OptionButton ? true : !toggle->Value();
    if (on == toggle->Value()) return;
    toggle->SetValue(on);
    control.Raise(Event::AfterUpdate);
  } else {
    Refuse(name, "not a button, check box or option button");
  }
}

void UserActions::Type(std::string_view name, std::string_view text) {
  Control& control = Reach(name);
  auto* box = dynamic_cast<TextBox*>(&control);
  auto* combo = dynamic_cast<ComboBox*>(&control);
  // Only a DropDownCombo accepts typing. Other combo styles are refused just like non-text
  // controls.
  if (box == nullptr && (combo == nullptr || combo->Style() != ComboStyle::DropDownCombo)) {
    Refuse(name, "not a text box or an editable combo box");
  }
  // Locked is enforced only here, because SetText itself lets code change a locked box.
  if (box != nullptr && box->Locked()) Refuse(name, "the text box is locked");
  // The start value is recorded only when an edit begins. Several Type calls on one control are
  // therefore compared with the text from before the first call: typing "x" and then "" into an
  // empty box ends with no AfterUpdate.
  if (editing_ != &control) {
    editing_ = &control;
    value_at_start_ = EditValue(control);
  }
  if (box != nullptr) {
    box->SetText(std::string(text));
  } else {
    combo->SetText(std::string(text));
  }
}

void UserActions::Commit() {
  Control* control = editing_;
  if (control == nullptr) return;
  // Cleared before raising, so the edit counts as ended even if a handler throws.
  editing_ = nullptr;
  if (EditValue(*control) != value_at_start_) control->Raise(Event::AfterUpdate);
}

void UserActions::TypeAndCommit(std::string_view name, std::string_view text) {
  Type(name, text);
  Commit();
}

void UserActions::SelectItem(std::string_view name, int row) {
  Control& control = Reach(name);
  if (auto* list = dynamic_cast<ListBox*>(&control)) {
    if (row < 0 || row >= list->ListCount()) Refuse(name, "no row " + std::to_string(row));
    // Delegates to Tick, whose own Reach finds the control already focused and no other edit
    // pending.
    if (list->GetMultiSelect() == MultiSelect::Multi) {
      Tick(name, row, !list->Selected(row));
      return;
    }
    // This is computed before SelectOnly, because afterwards the row is always the only selected
    // one. With rows 1 and 3 selected, selecting 3 finds the count is 2, so the selection counts
    // as changed.
    bool changed = !list->Selected(row) || list->SelectedCount() != 1;
    list->SelectOnly(row);
    if (changed) control.Raise(Event::AfterUpdate);
  } else if (auto* combo = dynamic_cast<ComboBox*>(&control)) {
    if (row < 0 || row >= combo->ListCount()) Refuse(name, "no row " + std::to_string(row));
    // Comparing the text before and after means that choosing the row already shown raises no
    // AfterUpdate.
    std::string before = combo->Text();
    combo->SetListIndex(row);
    if (combo->Text() != before) control.Raise(Event::AfterUpdate);
  } else {
    Refuse(name, "not a list or combo box");
  }
}

void UserActions::Tick(std::string_view name, int row, bool on) {
  Control& control = Reach(name);
  auto* list = dynamic_cast<ListBox*>(&control);
  // Accepts both Multi and Extended selection.
  if (list == nullptr || list->GetMultiSelect() == MultiSelect::Single) {
    Refuse(name, "not a list with multiple selection");
  }
  if (row < 0 || row >= list->ListCount()) Refuse(name, "no row " + std::to_string(row));
  // The focus row moves even when the selection stays the same.
  list->SetListIndex(row);
  if (list->Selected(row) == on) return;
  list->SetSelected(row, on);
  control.Raise(Event::AfterUpdate);
}

void UserActions::ChooseTab(std::string_view name, int index) {
  Control& control = Reach(name);
  if (auto* strip = dynamic_cast<TabStrip*>(&control)) {
    // Range-checked here so that a bad index gives a UserActionError. This also refuses -1, which
    // TabStrip::SetValue itself accepts.
    if (index < 0 || index >= strip->TabCount()) Refuse(name, "no tab " + std::to_string(index));
    strip->SetValue(index);
  } else if (auto* pages = dynamic_cast<MultiPage*>(&control)) {
    // Short-circuit order: Pages is called only after the index has passed the bounds test. A
    // hidden page is refused even though it exists.
    if (index < 0 || index >= pages->PageCount() || !pages->Pages(index).Visible()) {
      Refuse(name, "no page " + std::to_string(index) + " on offer");
    }
    pages->SetValue(index);
  } else {
    Refuse(name, "not a tab strip or multi-page");
  }
}

// Does not go through Reach, so nothing is focused or committed and visibility is not checked. If
// Find returns null, the dynamic_casts yield null and the method refuses.
int UserActions::ItemIndex(std::string_view name, std::string_view text) const {
  Control* control = form_->Find(name);
  // Covers both ListBox and ComboBox, matching their first column.
  if (auto* list = dynamic_cast<ListControl*>(control)) {
    int row = list->FindRow(text);
    if (row >= 0) return row;
  } else if (auto* strip = dynamic_cast<TabStrip*>(control)) {
    for (int i = 0; i < strip->TabCount(); ++i) {
      if (strip->TabCaption(i) == text) return i;
    }
  } else if (auto* pages = dynamic_cast<MultiPage*>(control)) {
    for (int i = 0; i < pages->PageCount(); ++i) {
      // Hidden pages are skipped, so a hidden page's caption is never found even though its index
      // exists.
      if (pages->Pages(i).Visible() && pages->Pages(i).Caption() == text) return i;
    }
  } else {
    Refuse(name, "no list, combo box, tab strip or multi-page of that name");
  }
  // Reached when the control is of a kind that has items but none of them matched.
  Refuse(name, "no item \"" + std::string(text) + "\"");
}

}  // namespace platform::forms
