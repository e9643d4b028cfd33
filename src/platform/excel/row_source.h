// RowSource: the rows a range copies in one call (Range::CopyFromRecordset); recordsets
// implement it, so the object model needs nothing from the data-access layer.
#pragma once

#include "platform/excel/variant.h"

namespace platform::excel {

class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual int FieldCount() const = 0;
  // True when there is no current row.
  virtual bool AtEnd() const = 0;
  // Value of field `index` (0-based) of the current row.
  virtual Variant FieldValue(int index) const = 0;
  virtual void MoveNext() = 0;
};

}  // namespace platform::excel
