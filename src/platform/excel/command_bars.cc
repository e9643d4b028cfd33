// The host's command bars: controls, their properties, deletion, clicks and notification.
#include "platform/excel/command_bars.h"

#include <algorithm>

#include "platform/excel/host_error.h"
#include "platform/excel/unicode.h"

namespace platform::excel {

namespace {

// Builds the "Method '...' failed" error used when a call has no valid target.
HostError Failed(std::string_view what) {
  return HostError(HostErrorCode::ApplicationDefined, "Method '" + std::string(what) + "' failed");
}

}  // namespace

// Controls are numbered from 1, in the order they were added.
CommandBarControl& CommandBarControls::Item(int index) const {
  if (index < 1 || index > Count()) {
    throw HostError(HostErrorCode::SubscriptOutOfRange, "Subscript out of range");
  }
  return *controls_[index - 1];
}

std::shared_ptr<CommandBarControl> CommandBarControls::Find(std::string_view caption) const {
  // The refusal hook runs before the search, so a refused find throws instead of returning
  // nullptr; a list with no bars is not checked.
  if (bars_ != nullptr) bars_->Check(CommandBarOperation::FindControl);
  for (const auto& control : controls_) {
    // Captions match exactly and case-sensitively, and the first match wins.
    if (control->caption_ == caption) return control;
  }
  return nullptr;
}

CommandBarControl& CommandBarControls::Item(std::string_view caption) const {
  auto control = Find(caption);
  if (control == nullptr) throw Failed("Controls");
  return *control;
}

std::shared_ptr<CommandBarControl> CommandBarControls::Add(int type, bool temporary) {
  // bars_ is null for the child list of a deleted control, since Detach clears it.
  if (bars_ == nullptr) throw Failed("Add");
  bars_->Check(CommandBarOperation::AddControl);
  if (type != control_type::kButton && type != control_type::kPopup) {
    throw HostError(HostErrorCode::ApplicationDefined, "Invalid control type");
  }
  auto control = std::make_shared<CommandBarControl>(bars_, type, temporary);
  // Recording the parent list lets Delete and UserClick find the shared_ptr that owns this
  // control.
  control->parent_ = this;
  controls_.push_back(control);
  bars_->NotifyChanged();
  return control;
}

// The child list shares the same bars, so controls added under a popup are checked and notify like
// top-level ones.
CommandBarControl::CommandBarControl(CommandBars* bars, int type, bool temporary)
    : bars_(bars), type_(type), temporary_(temporary), controls_(bars) {}

// bars_ is null only after Detach, which Delete and the owning CommandBars run; every getter calls
// this, so a deleted control throws rather than returning stale values.
void CommandBarControl::CheckAlive() const {
  if (bars_ == nullptr) {
    throw HostError(HostErrorCode::ApplicationDefined, "The control has been deleted");
  }
}

// Checks liveness before calling Check through bars_, which a deleted control no longer has.
void CommandBarControl::Changing() {
  CheckAlive();
  bars_->Check(CommandBarOperation::SetProperty);
}

void CommandBarControl::Changed() { bars_->NotifyChanged(); }

int CommandBarControl::Type() const {
  CheckAlive();
  return type_;
}
bool CommandBarControl::Temporary() const {
  CheckAlive();
  return temporary_;
}
const std::string& CommandBarControl::Caption() const {
  CheckAlive();
  return caption_;
}
bool CommandBarControl::BeginGroup() const {
  CheckAlive();
  return begin_group_;
}
bool CommandBarControl::Enabled() const {
  CheckAlive();
  return enabled_;
}
const std::string& CommandBarControl::OnAction() const {
  CheckAlive();
  return on_action_;
}
int CommandBarControl::FaceId() const {
  CheckAlive();
  return face_id_;
}

// Each setter calls Changing first, so a refused change throws before the field is written and
// nothing is notified.
void CommandBarControl::SetCaption(std::string caption) {
  Changing();
  caption_ = std::move(caption);
  Changed();
}

void CommandBarControl::SetBeginGroup(bool on) {
  Changing();
  begin_group_ = on;
  Changed();
}

void CommandBarControl::SetEnabled(bool on) {
  Changing();
  enabled_ = on;
  Changed();
}

void CommandBarControl::SetOnAction(std::string action) {
  Changing();
  on_action_ = std::move(action);
  Changed();
}

void CommandBarControl::SetFaceId(int face_id) {
  Changing();
  face_id_ = face_id;
  Changed();
}

CommandBarControls& CommandBarControl::Controls() {
  CheckAlive();
  // Only popups have child controls; buttons throw.
  if (type_ != control_type::kPopup) throw Failed("Controls");
  return controls_;
}

// Delegates to the non-const version, which only reads; the const_cast just avoids repeating the
// checks.
const CommandBarControls& CommandBarControl::Controls() const {
  return const_cast<CommandBarControl*>(this)->Controls();
}

void CommandBarControl::Delete() {
  CheckAlive();
  // Kept aside because Detach clears bars_ before the notification below.
  CommandBars* bars = bars_;
  bars->Check(CommandBarOperation::DeleteControl);
  // Keep this object alive while it leaves its parent's list.
  std::shared_ptr<CommandBarControl> self;
  if (parent_ != nullptr) {
    auto& siblings = parent_->controls_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [&](const auto& c) { return c.get() == this; });
    if (it != siblings.end()) {
      // If the parent list held the last owner, erasing it would destroy this control while Delete
      // still runs; `self` keeps it alive until the function returns.
      self = *it;
      siblings.erase(it);
    }
  }
  Detach();
  bars->NotifyChanged();
}

// Detaches the whole subtree, children first, and empties it, so every control below becomes
// deleted too and later calls on any of them throw.
void CommandBarControl::Detach() {
  for (auto& item : controls_.controls_) item->Detach();
  controls_.controls_.clear();
  controls_.bars_ = nullptr;
  bars_ = nullptr;
  parent_ = nullptr;
}

void CommandBarControl::AddClickSink(CommandBarButtonEvents* sink) {
  // Registering the same sink twice keeps one entry, so each click reaches it once.
  if (std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) sinks_.push_back(sink);
}

void CommandBarControl::RemoveClickSink(CommandBarButtonEvents* sink) { std::erase(sinks_, sink); }

void CommandBarControl::UserClick() {
  // Deleted, disabled and popup controls ignore clicks without an error.
  if (bars_ == nullptr || !enabled_ || type_ != control_type::kButton) return;
  // A handler may delete the control or unregister; walk a copy and keep the control alive.
  std::shared_ptr<CommandBarControl> self;
  if (parent_ != nullptr) {
    for (const auto& c : parent_->controls_) {
      if (c.get() == this) self = c;
    }
  }
  // Sinks are called from a copy, so a handler may add or remove sinks; cancel_default is shared,
  // so each sink sees what earlier ones set.
  std::vector<CommandBarButtonEvents*> sinks = sinks_;
  bool cancel_default = false;
  for (CommandBarButtonEvents* sink : sinks) sink->Click(*this, cancel_default);
}

CommandBars::CommandBars() {
  // The set starts with this one bar, found by name through Item.
  bars_.push_back(std::unique_ptr<CommandBar>(new CommandBar(this, "Worksheet Menu Bar")));
}

CommandBars::~CommandBars() {
  // References held elsewhere outlive the bars: they become deleted controls.
  for (auto& bar : bars_) {
    // Detaching every top-level control, with its subtree, leaves shared_ptrs held elsewhere
    // pointing to deleted controls instead of to the destroyed bars.
    for (auto& control : bar->controls_.controls_) control->Detach();
  }
}

CommandBar& CommandBars::Item(std::string_view name) {
  Check(CommandBarOperation::GetBar);
  for (auto& bar : bars_) {
    // Bar names match regardless of case.
    if (EqualsIgnoreCase(bar->name_, name)) return *bar;
  }
  throw HostError(HostErrorCode::SubscriptOutOfRange, "Subscript out of range");
}

void CommandBars::DiscardTemporary() {
  bool changed = false;
  // A std::function lets the lambda call itself for nested lists. A temporary control is removed
  // with all its children without looking inside; other controls are searched for temporary
  // children.
  std::function<void(CommandBarControls&)> discard = [&](CommandBarControls& list) {
    auto& controls = list.controls_;
    for (auto it = controls.begin(); it != controls.end();) {
      if ((*it)->temporary_) {
        (*it)->Detach();
        it = controls.erase(it);
        changed = true;
      } else {
        discard((*it)->controls_);
        ++it;
      }
    }
  };
  for (auto& bar : bars_) discard(bar->controls_);
  // Observers hear of it once, and only if something was removed.
  if (changed) NotifyChanged();
}

void CommandBars::AddObserver(CommandBarsObserver* observer) {
  // Adding an observer already present has no effect.
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
  }
}

void CommandBars::RemoveObserver(CommandBarsObserver* observer) {
  std::erase(observers_, observer);
}

void CommandBars::Check(CommandBarOperation operation) const {
  // An empty hook refuses nothing; otherwise it decides per operation, and a refusal throws before
  // the caller changes anything.
  if (fail_ && fail_(operation)) {
    throw HostError(HostErrorCode::ApplicationDefined,
                    "Automation error: the command bar refused the operation");
  }
}

void CommandBars::NotifyChanged() {
  // Observers are called from a copy, so one may add or remove observers while being notified.
  std::vector<CommandBarsObserver*> observers = observers_;
  for (CommandBarsObserver* observer : observers) observer->CommandBarsChanged();
}

}  // namespace platform::excel
