// Relationships: parsing and writing .rels parts.
#include "platform/xlsx/relationships.h"

#include <algorithm>

namespace platform::xlsx {

// `type` must be longer than `kind`, end with it, and have '/' just before it: ".../worksheet"
// matches "worksheet", but a bare "worksheet" does not, and "chartsheet" does not match "sheet".
bool IsKind(std::string_view type, std::string_view kind) {
  return type.size() > kind.size() && type.substr(type.size() - kind.size()) == kind &&
         type[type.size() - kind.size() - 1] == '/';
}

// The root's name and attributes are kept for Write; text and other children are skipped, and a
// missing attribute becomes an empty string.
Relationships Relationships::Parse(std::string_view document, const std::string& part) {
  XmlNode root = ParseXmlTree(document, part);
  Relationships rels;
  rels.root_name_ = root.name;
  rels.root_attributes_ = root.attributes;
  for (const auto& child : root.children) {
    if (child.IsText() || child.Local() != "Relationship") continue;
    Relationship rel;
    rel.id = child.AttrOr("Id", "");
    rel.type = child.AttrOr("Type", "");
    rel.target = child.AttrOr("Target", "");
    rel.external = child.AttrOr("TargetMode", "") == "External";
    rels.items_.push_back(std::move(rel));
  }
  return rels;
}

const Relationship* Relationships::FindById(std::string_view id) const {
  for (const auto& rel : items_) {
    if (rel.id == id) return &rel;
  }
  return nullptr;
}

const Relationship* Relationships::FindByKind(std::string_view kind) const {
  for (const auto& rel : items_) {
    if (IsKind(rel.type, kind)) return &rel;
  }
  return nullptr;
}

// Tries ids from the count plus one upward: with rId1 and rId3 present it tries rId3, finds it
// taken, and returns rId4.
std::string Relationships::Add(std::string type, std::string target) {
  int n = static_cast<int>(items_.size()) + 1;
  std::string id;
  do {
    id = "rId" + std::to_string(n++);
  } while (FindById(id) != nullptr);
  items_.push_back({id, std::move(type), std::move(target), false});
  return id;
}

void Relationships::Remove(std::string_view id) {
  // Removes every relationship with that id; an unknown id changes nothing.
  items_.erase(std::remove_if(items_.begin(), items_.end(),
                              [&](const Relationship& r) { return r.id == id; }),
               items_.end());
}

std::string Relationships::Write() const {
  XmlNode root;
  root.name = root_name_;
  root.attributes = root_attributes_;
  // The default namespace is added only to an unprefixed root without one.
  if (root.Attr("xmlns") == nullptr && root.name == "Relationships") {
    root.SetAttr("xmlns", "http://schemas.openxmlformats.org/package/2006/relationships");
  }
  // Child names reuse the root's prefix.
  std::string prefix = root.Prefix();
  for (const auto& rel : items_) {
    XmlNode node;
    node.name = prefix + "Relationship";
    node.attributes = {{"Id", rel.id}, {"Type", rel.type}, {"Target", rel.target}};
    if (rel.external) node.SetAttr("TargetMode", "External");
    root.children.push_back(std::move(node));
  }
  return WriteXmlDocument(root);
}

}  // namespace platform::xlsx
