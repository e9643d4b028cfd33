// XmlNode: a small element tree for the parts the loader must edit and write back whole
// (workbook, styles, relationships, content types, and the parts of a sheet beside its
// cells). Built from XmlReader events; written with XmlWriter. Names keep their prefixes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/xlsx/xml_reader.h"
#include "platform/xlsx/xml_writer.h"

namespace platform::xlsx {

struct XmlNode {
  std::string name;  // empty for a text node
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<XmlNode> children;
  std::string text;  // a text node's characters

  bool IsText() const { return name.empty(); }
  std::string_view Local() const { return LocalName(name); }
  // The value of an attribute, or nullptr.
  const std::string* Attr(std::string_view attribute) const;
  std::string AttrOr(std::string_view attribute, std::string_view fallback) const;
  void SetAttr(std::string_view attribute, std::string_view value);
  void RemoveAttr(std::string_view attribute);
  // First child element of that local name, or nullptr.
  XmlNode* Child(std::string_view local);
  const XmlNode* Child(std::string_view local) const;
  // The concatenated text of the element's text children.
  std::string InnerText() const;
  // The name prefix with its colon ("x:" for "x:sheetData"; "" when none).
  std::string Prefix() const;

  void Write(XmlWriter& writer) const;
};

// Builds trees from reader events; a handler that only wants trees for some elements feeds it
// the events of those elements. Nodes cost far more memory than their markup, so a builder
// refuses (PartError) to hold more than kMaxNodes of them.
class XmlTreeBuilder {
 public:
  static constexpr size_t kMaxNodes = 2000000;
  explicit XmlTreeBuilder(std::string part = "") : part_(std::move(part)) {}
  void Start(std::string_view name, const char** attributes);
  void End();
  void Text(const char* data, size_t length);
  bool Open() const { return !stack_.empty(); }
  // The finished top-level element (valid once End closed it).
  XmlNode TakeRoot() { return std::move(root_); }

 private:
  void Count();
  std::string part_;
  size_t nodes_ = 0;
  XmlNode root_;
  std::vector<XmlNode*> stack_;
};

// Parses a whole document into its root element. Throws PartError naming `part`.
XmlNode ParseXmlTree(std::string_view document, const std::string& part);
// Writes a document: the declaration and the root.
std::string WriteXmlDocument(const XmlNode& root);

}  // namespace platform::xlsx
