// The sheet-event sink.
#include "lumora/triggers/active_range.h"

#include "lumora/triggers/dispatch.h"
#include "lumora/triggers/host_application.h"

namespace lumora::triggers {

ActiveRange::ActiveRange() : excel_(HostApplication()) {
  // It registers as a sink only when HostApplication gave an application; with none, none of the
  // handlers is ever attached.
  if (excel_ != nullptr) excel_->AddEventSink(this);
}

ActiveRange::~ActiveRange() {
  // It unregisters before clearing excel_, so the host no longer holds this object as a sink once
  // it is destroyed.
  if (excel_ != nullptr) excel_->RemoveEventSink(this);
  excel_ = nullptr;
}

void ActiveRange::SheetSelectionChange(platform::excel::Worksheet&,
                                       const platform::excel::Range& target) {
  // The sheet argument is not used, because the dispatcher works from the target and the host
  // application.
  DispatchSelectionChange(*excel_, target);
}

void ActiveRange::SheetChange(platform::excel::Worksheet&, const platform::excel::Range& target) {
  DispatchSheetChange(*excel_, target);
}

// Recalculations trigger nothing.
void ActiveRange::SheetCalculate(platform::excel::Worksheet&) {}

}  // namespace lumora::triggers
