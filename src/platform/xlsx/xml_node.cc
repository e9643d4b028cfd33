// XmlNode: building, querying and writing small element trees.
#include "platform/xlsx/xml_node.h"

#include "platform/xlsx/xlsx_error.h"

namespace platform::xlsx {

// Searches the attributes in their stored order. The returned pointer points into the attributes
// vector, so any later change to that vector can leave it dangling.
const std::string* XmlNode::Attr(std::string_view attribute) const {
  for (const auto& [key, value] : attributes) {
    if (key == attribute) return &value;
  }
  return nullptr;
}

std::string XmlNode::AttrOr(std::string_view attribute, std::string_view fallback) const {
  const std::string* value = Attr(attribute);
  return value == nullptr ? std::string(fallback) : *value;
}

// An existing name keeps its position and only its value changes. A new name goes at the end, so
// attributes are written in the order they were first set.
void XmlNode::SetAttr(std::string_view attribute, std::string_view value) {
  for (auto& [key, existing] : attributes) {
    if (key == attribute) {
      existing = std::string(value);
      return;
    }
  }
  attributes.emplace_back(std::string(attribute), std::string(value));
}

// Only the first match is erased, and nothing happens when the name is absent.
void XmlNode::RemoveAttr(std::string_view attribute) {
  for (auto it = attributes.begin(); it != attributes.end(); ++it) {
    if (it->first == attribute) {
      attributes.erase(it);
      return;
    }
  }
}

// Matching is by local name, so "x:row" and "row" both match "row". Text children are skipped,
// which also stops an empty `local` from matching their empty names.
XmlNode* XmlNode::Child(std::string_view local) {
  for (auto& child : children) {
    if (!child.IsText() && child.Local() == local) return &child;
  }
  return nullptr;
}

// The non-const search changes nothing, so the const overload shares it.
const XmlNode* XmlNode::Child(std::string_view local) const {
  return const_cast<XmlNode*>(this)->Child(local);
}

// Only direct text children count, so text inside nested elements is left out: <a>x<b>y</b>z</a>
// gives "xz".
std::string XmlNode::InnerText() const {
  std::string out;
  for (const auto& child : children) {
    if (child.IsText()) out += child.text;
  }
  return out;
}

std::string XmlNode::Prefix() const {
  size_t colon = name.find(':');
  return colon == std::string::npos ? std::string() : name.substr(0, colon + 1);
}

void XmlNode::Write(XmlWriter& writer) const {
  // Iterative, so that a deep tree cannot exhaust the stack.
  struct Frame {
    const XmlNode* node;
    // Index of the next child of `node` to write.
    size_t next;
  };
  std::vector<Frame> stack;
  auto open = [&](const XmlNode& node) {
    if (node.IsText()) {
      writer.Text(node.text);
      return;
    }
    writer.Open(node.name);
    for (const auto& [key, value] : node.attributes) writer.Attr(key, value);
    if (node.children.empty()) {
      writer.EndEmpty();
    } else {
      writer.EndOpen();
      stack.push_back({&node, 0});
    }
  };
  // A root without children closes itself and pushes no frame, so the loop below never runs.
  open(*this);
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next < frame.node->children.size()) {
      // `next` is advanced before `open` runs, because `open` may push onto `stack` and reallocate
      // it, which leaves `frame` dangling.
      const XmlNode& child = frame.node->children[frame.next++];
      open(child);
    } else {
      // Every child has been written, so the end tag follows and the frame is dropped.
      writer.Close(frame.node->name);
      stack.pop_back();
    }
  }
}

void XmlTreeBuilder::Count() {
  // The counter is raised before the comparison, so the node that would be number kMaxNodes + 1
  // (2,000,001) throws and is never added.
  if (++nodes_ > kMaxNodes) {
    throw PartError(part_, "the part holds more than " + std::to_string(kMaxNodes) +
                               " elements besides the cells");
  }
}

void XmlTreeBuilder::Start(std::string_view name, const char** attributes) {
  Count();
  XmlNode node;
  node.name = std::string(name);
  for (const char** a = attributes; *a != nullptr; a += 2) node.attributes.emplace_back(a[0], a[1]);
  // An empty stack means this is the top-level element, which is held in root_ rather than in a
  // children vector.
  if (stack_.empty()) {
    root_ = std::move(node);
    stack_.push_back(&root_);
  } else {
    XmlNode* parent = stack_.back();
    // Only the innermost open element's children grow. Its earlier children are already closed and
    // off the stack, and each ancestor lives in a vector that is not touched while it is open, so
    // the stored pointers stay valid.
    parent->children.push_back(std::move(node));
    stack_.push_back(&parent->children.back());
  }
}

void XmlTreeBuilder::End() { stack_.pop_back(); }

void XmlTreeBuilder::Text(const char* data, size_t length) {
  // Text outside any element, before or after the root, is dropped.
  if (stack_.empty()) return;
  XmlNode* parent = stack_.back();
  // Text that the reader splits into several pieces is merged into one node, so it counts once
  // toward kMaxNodes.
  if (!parent->children.empty() && parent->children.back().IsText()) {
    parent->children.back().text.append(data, length);
    return;
  }
  Count();
  XmlNode text;
  text.text.assign(data, length);
  parent->children.push_back(std::move(text));
}

namespace {
// Passes each reader event straight on to an XmlTreeBuilder.
class TreeHandler : public XmlHandler {
 public:
  explicit TreeHandler(const std::string& part) : builder(part) {}
  void StartElement(std::string_view name, const char** attributes) override {
    builder.Start(name, attributes);
  }
  void EndElement(std::string_view) override { builder.End(); }
  void Text(const char* data, size_t length) override { builder.Text(data, length); }
  XmlTreeBuilder builder;
};
}  // namespace

XmlNode ParseXmlTree(std::string_view document, const std::string& part) {
  TreeHandler handler(part);
  XmlReader reader(handler, part);
  reader.ParseAll(document);
  XmlNode root = handler.builder.TakeRoot();
  // An empty name means Start never ran, so root_ is still default-constructed and would otherwise
  // pass for a text node.
  if (root.name.empty()) throw PartError(part, "the part holds no XML element");
  return root;
}

std::string WriteXmlDocument(const XmlNode& root) {
  std::string out;
  XmlWriter writer(&out);
  writer.Declaration();
  root.Write(writer);
  return out;
}

}  // namespace platform::xlsx
