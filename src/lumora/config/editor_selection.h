// EditorSelection: what the configuration helpers consult of the configuration editor, the
// table and query it shows, so that a 0 passed for either can mean "the current one".
#pragma once

#include <cstdint>

namespace lumora::config {

// Implemented by the editor's form state. Before the editor has selected anything both
// numbers are 0.
class EditorSelection {
 public:
  virtual ~EditorSelection() = default;
  // Number of the table being edited (its row is this number plus 1).
  virtual int16_t CurrentTable() const = 0;
  // Number (1 to 16) of the query the query pages show.
  virtual int16_t CurrentQuery() const = 0;
};

}  // namespace lumora::config
