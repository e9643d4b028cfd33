// TextBox.
#include "platform/forms/text_box.h"

#include "platform/forms/state_text.h"

namespace platform::forms {

void TextBox::SetText(std::string text) {
  // Assigning equal text returns before Touch, so no Change is raised and the revision stays the
  // same.
  if (text == text_) return;
  text_ = std::move(text);
  Touch();
  Raise(Event::Change);
}

std::string TextBox::StateText() const {
  std::string out = "text=" + Quoted(text_);
  if (locked_) out += " locked";
  return out;
}

}  // namespace platform::forms
