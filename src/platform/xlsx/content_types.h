// ContentTypes: the package's [Content_Types].xml: the content type of every part, by
// extension default or by a part's own override.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/xlsx/xml_node.h"

namespace platform::xlsx {

class ContentTypes {
 public:
  ContentTypes() = default;
  // Throws PartError naming `part`.
  static ContentTypes Parse(std::string_view document, const std::string& part);

  // The content type of a part (override first, then the extension default); "" when none.
  std::string TypeOf(std::string_view part) const;
  void SetOverride(std::string_view part, std::string_view type);
  void RemoveOverride(std::string_view part);
  void EnsureDefault(std::string_view extension, std::string_view type);
  std::string Write() const;

 private:
  struct Entry {
    std::string key;  // extension (lower case) or part name without the leading "/"
    std::string type;
  };
  std::vector<Entry> defaults_;
  std::vector<Entry> overrides_;
  std::string prefix_;
  std::vector<std::pair<std::string, std::string>> root_attributes_;
};

}  // namespace platform::xlsx
