// AppEvents: the sink interface through which the application raises its sheet events.
#pragma once

namespace platform::excel {

class Range;
class Worksheet;

// Receives the application's sheet events, synchronously on the caller's thread, while the
// application's EnableEvents is on. Default handlers ignore the event.
class AppEvents {
 public:
  virtual ~AppEvents() = default;
  // Cells of `target` on `sheet` were changed by a write or by the user.
  virtual void SheetChange(Worksheet& /*sheet*/, const Range& /*target*/) {}
  // The selection on `sheet` moved to `target`.
  virtual void SheetSelectionChange(Worksheet& /*sheet*/, const Range& /*target*/) {}
  // The sheet was recalculated.
  virtual void SheetCalculate(Worksheet& /*sheet*/) {}
};

}  // namespace platform::excel
