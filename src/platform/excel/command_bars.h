// CommandBars: the host's menu bars with their pop-up and button controls, the Click event
// of a button, a user's click, change notification for windows that draw the bars, and
// injectable failures for tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::excel {

class CommandBars;
class CommandBarControl;

// Control types with the host's values (msoControlButton, msoControlPopup).
namespace control_type {
inline constexpr int kButton = 1;
inline constexpr int kPopup = 10;
}  // namespace control_type

// The command-bar operations a test can make fail, as a missing bar or a protected menu does.
enum class CommandBarOperation { GetBar, FindControl, AddControl, SetProperty, DeleteControl };

// Receives a button's Click event. The object that holds the button registers itself, so a
// click reaches it (the host's "WithEvents" button).
class CommandBarButtonEvents {
 public:
  virtual ~CommandBarButtonEvents() = default;
  // `cancel_default` starts false; setting it stops the host's own action for the control.
  virtual void Click(CommandBarControl& control, bool& cancel_default) = 0;
};

// Told after any change of the bars (a control added, deleted or changed), so that a window
// can redraw its menu.
class CommandBarsObserver {
 public:
  virtual ~CommandBarsObserver() = default;
  virtual void CommandBarsChanged() = 0;
};

// The controls of a bar or a pop-up, in menu order.
class CommandBarControls {
 public:
  int Count() const { return static_cast<int>(controls_.size()); }
  // 1-based; throws HostError(SubscriptOutOfRange) outside 1..Count.
  CommandBarControl& Item(int index) const;
  // The first control whose caption equals `caption` exactly; nullptr when none. Throws
  // HostError when the FindControl failure is injected.
  std::shared_ptr<CommandBarControl> Find(std::string_view caption) const;
  // Like Find, but throws HostError(ApplicationDefined) when there is none.
  CommandBarControl& Item(std::string_view caption) const;
  // Adds a control of `type` (control_type::kButton or kPopup) at the end, enabled, with an
  // empty caption. A temporary control disappears when the host closes
  // (CommandBars::DiscardTemporary). The caller may keep the returned reference; it stays
  // valid after Delete, but every operation on a deleted control throws HostError. Throws
  // HostError for another type or when the AddControl failure is injected.
  std::shared_ptr<CommandBarControl> Add(int type, bool temporary);

  const std::vector<std::shared_ptr<CommandBarControl>>& All() const { return controls_; }

 private:
  friend class CommandBarControl;
  friend class CommandBar;
  friend class CommandBars;
  explicit CommandBarControls(CommandBars* bars) : bars_(bars) {}
  CommandBars* bars_;
  std::vector<std::shared_ptr<CommandBarControl>> controls_;
};

// A button or a pop-up. Reading a property of a deleted control throws HostError; so does
// setting one when the SetProperty failure is injected.
class CommandBarControl {
 public:
  CommandBarControl(CommandBars* bars, int type, bool temporary);
  CommandBarControl(const CommandBarControl&) = delete;
  CommandBarControl& operator=(const CommandBarControl&) = delete;

  int Type() const;
  bool Temporary() const;
  const std::string& Caption() const;
  void SetCaption(std::string caption);
  bool BeginGroup() const;
  void SetBeginGroup(bool on);
  bool Enabled() const;
  void SetEnabled(bool on);
  const std::string& OnAction() const;
  void SetOnAction(std::string action);
  // The icon number; 0 is none.
  int FaceId() const;
  void SetFaceId(int face_id);
  // The items of a pop-up; throws HostError for a button.
  CommandBarControls& Controls();
  const CommandBarControls& Controls() const;
  // Removes the control (and a pop-up's items) from its bar. Throws HostError when already
  // deleted or when the DeleteControl failure is injected.
  void Delete();
  bool Deleted() const { return bars_ == nullptr; }

  // Event sinks are not owned and must unregister before they die.
  void AddClickSink(CommandBarButtonEvents* sink);
  void RemoveClickSink(CommandBarButtonEvents* sink);
  // What a user's click does: a deleted, disabled or pop-up control does nothing; a button
  // raises Click to every sink, in the order they registered.
  void UserClick();

 private:
  friend class CommandBarControls;
  friend class CommandBars;
  void CheckAlive() const;
  void Changing();  // fault check before a property is set
  void Changed();
  void Detach();  // marks this control and its items deleted

  CommandBars* bars_;
  int type_;
  bool temporary_;
  std::string caption_;
  bool begin_group_ = false;
  bool enabled_ = true;
  std::string on_action_;
  int face_id_ = 0;
  CommandBarControls controls_;
  CommandBarControls* parent_ = nullptr;
  std::vector<CommandBarButtonEvents*> sinks_;
};

// One bar ("Worksheet Menu Bar").
class CommandBar {
 public:
  const std::string& Name() const { return name_; }
  CommandBarControls& Controls() { return controls_; }
  const CommandBarControls& Controls() const { return controls_; }

 private:
  friend class CommandBars;
  CommandBar(CommandBars* bars, std::string name) : name_(std::move(name)), controls_(bars) {}
  std::string name_;
  CommandBarControls controls_;
};

// The host's bars. A new host has the bar "Worksheet Menu Bar" with no controls.
class CommandBars {
 public:
  CommandBars();
  ~CommandBars();
  CommandBars(const CommandBars&) = delete;
  CommandBars& operator=(const CommandBars&) = delete;

  int Count() const { return static_cast<int>(bars_.size()); }
  // By name, without regard to case. Throws HostError(SubscriptOutOfRange) when there is no
  // such bar or when the GetBar failure is injected.
  CommandBar& Item(std::string_view name);
  // Removes every temporary control, as the host does when it closes.
  void DiscardTemporary();

  void AddObserver(CommandBarsObserver* observer);
  void RemoveObserver(CommandBarsObserver* observer);

  // Test seam: when set, an operation for which it returns true throws HostError instead.
  void SetFaults(std::function<bool(CommandBarOperation)> fail) { fail_ = std::move(fail); }

 private:
  friend class CommandBarControls;
  friend class CommandBarControl;
  void Check(CommandBarOperation operation) const;
  void NotifyChanged();

  std::vector<std::unique_ptr<CommandBar>> bars_;
  std::vector<CommandBarsObserver*> observers_;
  std::function<bool(CommandBarOperation)> fail_;
};

}  // namespace platform::excel
