// CheckBox and OptionButton.
#include "platform/forms/check_box.h"

namespace platform::forms {

void ToggleControl::SetValue(bool value) {
  // An unchanged value returns here, so assigning the value already held raises neither Change nor
  // Click.
  if (value == value_) return;
  value_ = value;
  Touch();
  Raise(Event::Change);
  Raise(Event::Click);
}

std::string ToggleControl::StateText() const { return value_ ? "value=True" : "value=False"; }

void OptionButton::SetValue(bool value) {
  // Only turning an off button on clears the group: each sibling on the same container goes off
  // through the base setter, which skips this loop, before this button's own events.
  if (value && !Value() && Parent() != nullptr) {
    for (const auto& sibling : Parent()->Children()) {
      auto* other = dynamic_cast<OptionButton*>(sibling.get());
      if (other != nullptr && other != this) {
        other->ToggleControl::SetValue(false);
      }
    }
  }
  ToggleControl::SetValue(value);
}

}  // namespace platform::forms
