// CellFileData: encoding of the per-cell file data.
#include "platform/xlsx/cell_file_data.h"

#include <charconv>

namespace platform::xlsx {

// Each of the four text fields is followed by a NUL, and the group number comes last only when it
// is not negative, so a cell without a group ends in a NUL; e.g. empty attributes, type "str" and
// group 2 give "\0str\0\0\0" followed by "2".
std::string CellFileData::Encode() const {
  std::string out;
  out.reserve(attributes.size() + type.size() + inner.size() + rich.size() + 8);
  out += attributes;
  out += '\0';
  out += type;
  out += '\0';
  out += inner;
  out += '\0';
  out += rich;
  out += '\0';
  if (shared_group >= 0) out += std::to_string(shared_group);
  return out;
}

// Fields are filled in order up to each NUL; when a NUL is missing, the rest of the data fills the
// current field, later fields stay empty and shared_group stays -1. A group that is not a number
// also leaves -1, since from_chars writes nothing when it fails.
CellFileData CellFileData::Decode(std::string_view data) {
  CellFileData out;
  std::string* fields[] = {&out.attributes, &out.type, &out.inner, &out.rich};
  size_t pos = 0;
  for (std::string* field : fields) {
    size_t end = data.find('\0', pos);
    if (end == std::string_view::npos) {
      *field = std::string(data.substr(pos));
      return out;
    }
    *field = std::string(data.substr(pos, end - pos));
    pos = end + 1;
  }
  std::string_view group = data.substr(pos);
  if (!group.empty()) std::from_chars(group.data(), group.data() + group.size(), out.shared_group);
  return out;
}

}  // namespace platform::xlsx
