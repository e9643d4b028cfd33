// ContentTypes: parsing and writing [Content_Types].xml.
#include "platform/xlsx/content_types.h"

#include <algorithm>

#include "platform/xlsx/package.h"

namespace platform::xlsx {
namespace {
// Only ASCII capitals are lowered; other bytes pass through unchanged.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}
}  // namespace

// The root's prefix and attributes are kept so that Write reproduces them. Default extensions are
// stored lowercased, and override part names are normalised but keep their case. Other elements
// are dropped.
ContentTypes ContentTypes::Parse(std::string_view document, const std::string& part) {
  XmlNode root = ParseXmlTree(document, part);
  ContentTypes types;
  types.prefix_ = root.Prefix();
  types.root_attributes_ = root.attributes;
  for (const auto& child : root.children) {
    if (child.IsText()) continue;
    if (child.Local() == "Default") {
      types.defaults_.push_back(
          {Lower(child.AttrOr("Extension", "")), child.AttrOr("ContentType", "")});
    } else if (child.Local() == "Override") {
      types.overrides_.push_back(
          {NormalizePartName(child.AttrOr("PartName", "")), child.AttrOr("ContentType", "")});
    }
  }
  return types;
}

// An override matches case-insensitively and wins over the defaults. Otherwise the default for the
// lowercased text after the last dot is used, and "" is returned when neither matches.
std::string ContentTypes::TypeOf(std::string_view part) const {
  std::string name = Lower(NormalizePartName(part));
  for (const auto& entry : overrides_) {
    if (Lower(entry.key) == name) return entry.type;
  }
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    std::string extension = name.substr(dot + 1);
    for (const auto& entry : defaults_) {
      if (entry.key == extension) return entry.type;
    }
  }
  return "";
}

// An existing entry that matches case-insensitively keeps its stored name and only gets the new
// type; otherwise a new entry is appended.
void ContentTypes::SetOverride(std::string_view part, std::string_view type) {
  std::string name = NormalizePartName(part);
  for (auto& entry : overrides_) {
    if (Lower(entry.key) == Lower(name)) {
      entry.type = std::string(type);
      return;
    }
  }
  overrides_.push_back({name, std::string(type)});
}

// Every entry that matches case-insensitively is removed, including duplicates.
void ContentTypes::RemoveOverride(std::string_view part) {
  std::string name = Lower(NormalizePartName(part));
  overrides_.erase(std::remove_if(overrides_.begin(), overrides_.end(),
                                  [&](const Entry& e) { return Lower(e.key) == name; }),
                   overrides_.end());
}

// An extension that is already present keeps its type unchanged; a new one is added lowercased.
void ContentTypes::EnsureDefault(std::string_view extension, std::string_view type) {
  std::string key = Lower(extension);
  for (const auto& entry : defaults_) {
    if (entry.key == key) return;
  }
  defaults_.push_back({key, std::string(type)});
}

// Defaults are written before overrides, each with the stored prefix, and a '/' is put before
// every stored part name.
std::string ContentTypes::Write() const {
  XmlNode root;
  root.name = prefix_ + "Types";
  root.attributes = root_attributes_;
  // The namespace is added only when the parsed root had no attributes at all, as for a
  // ContentTypes that was never parsed.
  if (root.attributes.empty()) {
    root.SetAttr("xmlns", "http://schemas.openxmlformats.org/package/2006/content-types");
  }
  for (const auto& entry : defaults_) {
    XmlNode node;
    node.name = prefix_ + "Default";
    node.attributes = {{"Extension", entry.key}, {"ContentType", entry.type}};
    root.children.push_back(std::move(node));
  }
  for (const auto& entry : overrides_) {
    XmlNode node;
    node.name = prefix_ + "Override";
    node.attributes = {{"PartName", "/" + entry.key}, {"ContentType", entry.type}};
    root.children.push_back(std::move(node));
  }
  return WriteXmlDocument(root);
}

}  // namespace platform::xlsx
