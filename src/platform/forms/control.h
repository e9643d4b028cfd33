// Control: what every control of the forms library shares: identity, caption, tooltip,
// enabled and visible flags, geometry in points, font, its place in the control tree, focus
// and the events with the host forms library's timing (see Event).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::forms {

class UserForm;

// The kinds of controls, with the host library's names.
enum class ControlKind {
  UserForm,
  Frame,
  Label,
  TextBox,
  CheckBox,
  OptionButton,
  CommandButton,
  ListBox,
  ComboBox,
  MultiPage,
  Page,
  TabStrip,
};
std::string_view KindName(ControlKind kind);

// The events the add-in handles. Timing, as the host forms library raises them:
//   Change      on every change of a control's value, whether the user or code made it,
//               synchronously, before the assignment returns;
//   Click       a button pressed; a check box or option button whose value changed (also
//               from code); a list or combo item selected (also from code); a tab chosen;
//   AfterUpdate only when the user has committed a changed value (never from code);
//   Activate    a form being shown (see UserForm).
enum class Event { Change, Click, AfterUpdate, Activate };

// A property assignment or a lookup the library refuses (a missing control, a control of
// another kind, a row outside a list).
class FormsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Font {
  std::string name = "Tahoma";
  double size = 8.25;
  int charset = 0;  // the Windows character set number: 0 ANSI, 204 Cyrillic
};

class Control {
 public:
  Control(ControlKind kind, std::string name);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  ControlKind Kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) {
    caption_ = std::move(caption);
    Touch();
  }
  const std::string& ControlTipText() const { return tip_; }
  void SetControlTipText(std::string tip) {
    tip_ = std::move(tip);
    Touch();
  }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) {
    enabled_ = enabled;
    Touch();
  }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) {
    visible_ = visible;
    Touch();
  }
  // True when this control and every container above it are visible and enabled, and the
  // page holding it (if any) is the shown one: what a person at the form can act on.
  bool Reachable() const;

  // Position inside the parent's client area and size, in points.
  double Left() const { return left_; }
  double Top() const { return top_; }
  double Width() const { return width_; }
  double Height() const { return height_; }
  void SetBounds(double left, double top, double width, double height);

  // A control takes its container's font when it is added.
  const Font& GetFont() const { return font_; }
  // Sets the font of this control and of every control below it.
  void SetFontTree(const Font& font);

  Control* Parent() const { return parent_; }
  const std::vector<std::unique_ptr<Control>>& Children() const { return children_; }
  // Adds a child control built from `args` (its name first); it takes this control's font.
  template <class T, class... Args>
  T& Add(Args&&... args) {
    auto child = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *child;
    Adopt(std::move(child));
    return ref;
  }
  // This control or the first control below it (depth first) with that name (exact); nullptr
  // when none.
  Control* Find(std::string_view name);
  const Control* Find(std::string_view name) const;
  // Like Find, as the named kind. Throws FormsError when missing or of another kind.
  template <class T>
  T& Get(std::string_view name) {
    T* typed = dynamic_cast<T*>(Find(name));
    if (typed == nullptr) throw FormsError("no control " + std::string(name) + " of that kind");
    return *typed;
  }

  // The form at the root of the tree; nullptr for a control not placed on a form.
  UserForm* Form();
  // Gives this control the focus: it becomes the form's active control. No event.
  void SetFocus();

  // Installs the handler of an event, replacing an earlier one.
  void On(Event event, std::function<void()> handler);

  // A number that grows with every change of this control's properties, value, rows,
  // selection or children, whoever made it (code or the user-action surface); views compare
  // it with the number they last drew, so they redraw only what changed.
  uint64_t Revision() const { return revision_; }

  // The control's value state on one line (value, rows, selection), for listings; empty
  // for controls without a value.
  virtual std::string StateText() const { return ""; }

 protected:
  friend class UserActions;  // the user-action surface raises the user-only events
  // Runs the event's handler, if any, synchronously.
  void Raise(Event event);
  // Marks a change for views (see Revision); every setter calls it.
  void Touch() { ++revision_; }

 private:
  void Adopt(std::unique_ptr<Control> child);

  ControlKind kind_;
  std::string name_;
  std::string caption_;
  std::string tip_;
  bool enabled_ = true;
  bool visible_ = true;
  double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  Font font_;
  Control* parent_ = nullptr;
  std::vector<std::unique_ptr<Control>> children_;
  std::array<std::function<void()>, 4> handlers_;
  uint64_t revision_ = 0;
};

}  // namespace platform::forms
