// MultiPage and Page.
#include "platform/forms/multi_page.h"

namespace platform::forms {

Page& MultiPage::AddPage(std::string name, std::string caption) {
  Page& page = Add<Page>(std::move(name));
  page.SetCaption(std::move(caption));
  // Only the first page moves value_ from -1 to 0. Later pages leave the shown page alone, and no
  // Change is raised.
  if (value_ < 0) value_ = 0;
  Touch();
  return page;
}

Page& MultiPage::Pages(int index) const {
  if (index < 0 || index >= PageCount()) {
    throw FormsError(Name() + ": no page " + std::to_string(index));
  }
  return static_cast<Page&>(*Children()[static_cast<size_t>(index)]);
}

void MultiPage::SetValue(int index) {
  // Called only for its bounds check, which throws before anything changes.
  Pages(index);
  if (index == value_) return;
  value_ = index;
  Touch();
  Raise(Event::Change);
}

// Null only before the first page exists. Pages checks value_ once more.
const Page* MultiPage::SelectedPage() const { return value_ < 0 ? nullptr : &Pages(value_); }

std::string MultiPage::StateText() const { return "value=" + std::to_string(value_); }

}  // namespace platform::forms
