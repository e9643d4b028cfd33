// The per-workbook table of distinct cell styles.
#include "platform/excel/style.h"

namespace platform::excel {

StyleTable::StyleTable() {
  styles_.emplace_back();
  index_.emplace(styles_.back(), 0);
}

uint32_t StyleTable::Intern(const CellStyle& style) {
  auto it = index_.find(style);
  if (it != index_.end()) return it->second;
  uint32_t index = static_cast<uint32_t>(styles_.size());
  styles_.push_back(style);
  index_.emplace(style, index);
  return index;
}

}  // namespace platform::excel
