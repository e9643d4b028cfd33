// TabStrip.
#include "platform/forms/tab_strip.h"

#include "platform/forms/state_text.h"

namespace platform::forms {

const std::string& TabStrip::TabCaption(int index) const {
  if (index < 0 || index >= TabCount())
    throw FormsError(Name() + ": no tab " + std::to_string(index));
  return tabs_[static_cast<size_t>(index)];
}

void TabStrip::AddTab(std::string caption) {
  tabs_.push_back(std::move(caption));
  Touch();
}

void TabStrip::ClearTabs() {
  tabs_.clear();
  Touch();
  // The tabs changed, so Touch runs in every case. The events follow only when a tab was chosen,
  // and value_ is reset first so that handlers see -1.
  if (value_ < 0) return;
  value_ = -1;
  Raise(Event::Change);
  Raise(Event::Click);
}

void TabStrip::SetValue(int index) {
  // -1 skips the check, and any other index must name a tab. Change is raised before Click, and
  // only when the choice really moves.
  if (index != -1) TabCaption(index);
  if (index == value_) return;
  value_ = index;
  Touch();
  Raise(Event::Change);
  Raise(Event::Click);
}

std::string TabStrip::StateText() const {
  std::string out = "value=" + std::to_string(value_) + " tabs=[";
  for (size_t i = 0; i < tabs_.size(); ++i) {
    if (i > 0) out += ", ";
    out += Quoted(tabs_[i]);
  }
  return out + "]";
}

}  // namespace platform::forms
