// The common part of every control.
#include "platform/forms/control.h"

#include "platform/forms/multi_page.h"
#include "platform/forms/user_form.h"

namespace platform::forms {

// Gives the host library's name of the kind; "?" is reached only for a value outside the
// enumeration.
std::string_view KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::UserForm:
      return "UserForm";
    case ControlKind::Frame:
      return "Frame";
    case ControlKind::Label:
      return "Label";
    case ControlKind::TextBox:
      return "TextBox";
    case ControlKind::CheckBox:
      return "CheckBox";
    case ControlKind::OptionButton:
      return "OptionButton";
    case ControlKind::CommandButton:
      return "CommandButton";
    case ControlKind::ListBox:
      return "ListBox";
    case ControlKind::ComboBox:
      return "ComboBox";
    case ControlKind::MultiPage:
      return "MultiPage";
    case ControlKind::Page:
      return "Page";
    case ControlKind::TabStrip:
      return "TabStrip";
  }
  return "?";
}

Control::Control(ControlKind kind, std::string name) : kind_(kind), name_(std::move(name)) {}

// Walks from this control up to the root, so one disabled or hidden container anywhere above hides
// everything below it.
bool Control::Reachable() const {
  for (const Control* c = this; c != nullptr; c = c->parent_) {
    if (!c->enabled_ || !c->visible_) return false;
    if (c->kind_ == ControlKind::Page && c->parent_ != nullptr) {
      // The cast takes a Page's parent to be a MultiPage; a page that is not the selected one
      // makes its whole contents unreachable.
      const auto* pages = static_cast<const MultiPage*>(c->parent_);
      if (pages->SelectedPage() != c) return false;
    }
  }
  return true;
}

void Control::SetBounds(double left, double top, double width, double height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Touch();
}

// Recurses depth first, so every descendant is touched and its revision grows, not only this
// control's.
void Control::SetFontTree(const Font& font) {
  font_ = font;
  Touch();
  for (auto& child : children_) child->SetFontTree(font);
}

void Control::Adopt(std::unique_ptr<Control> child) {
  // The child copies the font once, when adopted; a later font change on this container reaches it
  // only through SetFontTree.
  child->parent_ = this;
  child->font_ = font_;
  children_.push_back(std::move(child));
  // The container is touched because its children changed; the child's own revision is left as it
  // was.
  Touch();
}

Control* Control::Find(std::string_view name) {
  // Reuses the const search; casting the result back is sound because this object is itself
  // non-const.
  return const_cast<Control*>(static_cast<const Control*>(this)->Find(name));
}

const Control* Control::Find(std::string_view name) const {
  // Checks this control before its children, so a repeated name yields the first match in
  // preorder: this control, then each child's whole subtree in the order added.
  if (name_ == name) return this;
  for (const auto& child : children_) {
    if (const Control* found = child->Find(name)) return found;
  }
  return nullptr;
}

UserForm* Control::Form() {
  Control* root = this;
  while (root->parent_ != nullptr) root = root->parent_;
  // A tree whose root is not a UserForm gives nullptr.
  return root->kind_ == ControlKind::UserForm ? static_cast<UserForm*>(root) : nullptr;
}

void Control::SetFocus() {
  // Outside a form this does nothing.
  if (UserForm* form = Form()) form->SetActiveControl(this);
}

void Control::On(Event event, std::function<void()> handler) {
  // The event's value indexes the four-slot array, so each event holds at most one handler.
  handlers_[static_cast<size_t>(event)] = std::move(handler);
}

void Control::Raise(Event event) {
  // A copy, so a handler may replace itself while it runs.
  auto handler = handlers_[static_cast<size_t>(event)];
  if (handler) handler();
}

}  // namespace platform::forms
