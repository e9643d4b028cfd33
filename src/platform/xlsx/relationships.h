// Relationships: one .rels part (the links from a part to others), read, edited and written
// back with unknown attributes kept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/xlsx/xml_node.h"

namespace platform::xlsx {

struct Relationship {
  std::string id;
  std::string type;
  std::string target;  // as written
  bool external = false;
};

class Relationships {
 public:
  Relationships() = default;
  // Parses a .rels document. Throws PartError naming `part`.
  static Relationships Parse(std::string_view document, const std::string& part);

  const std::vector<Relationship>& Items() const { return items_; }
  const Relationship* FindById(std::string_view id) const;
  // The first relationship whose type ends with "/" + `kind` ("worksheet", "styles"...), so
  // that transitional and strict type names both match.
  const Relationship* FindByKind(std::string_view kind) const;
  // Adds a relationship with a fresh id ("rId<n>") and returns the id.
  std::string Add(std::string type, std::string target);
  void Remove(std::string_view id);
  std::string Write() const;

 private:
  std::vector<Relationship> items_;
  std::string root_name_ = "Relationships";
  std::vector<std::pair<std::string, std::string>> root_attributes_;
};

// True when the relationship type names `kind` (".../worksheet").
bool IsKind(std::string_view type, std::string_view kind);

}  // namespace platform::xlsx
