// MultiPage with its Pages: a container showing one page at a time; Value is the index of
// the shown page.
#pragma once

#include "platform/forms/control.h"

namespace platform::forms {

// One page of a MultiPage; its caption is the tab's text. A hidden page has no tab.
class Page : public Control {
 public:
  explicit Page(std::string name) : Control(ControlKind::Page, std::move(name)) {}
};

class MultiPage : public Control {
 public:
  explicit MultiPage(std::string name) : Control(ControlKind::MultiPage, std::move(name)) {}

  // Adds a page at the end (the first page added becomes the shown one, without an event).
  Page& AddPage(std::string name, std::string caption);
  int PageCount() const { return static_cast<int>(Children().size()); }
  Page& Pages(int index) const;  // 0-based; throws FormsError outside

  // Index of the shown page (-1 before any page exists).
  int Value() const { return value_; }
  // Shows page `index`; raises Change when it differs from the shown one (also from code).
  // Throws FormsError outside the pages.
  void SetValue(int index);
  const Page* SelectedPage() const;

  std::string StateText() const override;

 private:
  int value_ = -1;
};

}  // namespace platform::forms
