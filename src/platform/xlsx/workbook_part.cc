// The workbook part: queries and edits of the workbook element tree.
#include "platform/xlsx/workbook_part.h"

#include <algorithm>

namespace platform::xlsx {
namespace {

// Children of the workbook element in the order the SpreadsheetML schema requires. Rank gives each
// name its position here, and Ensure uses that position to put a missing element where a reader
// expects it.
constexpr std::string_view kWorkbookOrder[] = {"fileVersion",    "fileSharing",
                                               "workbookPr",     "workbookProtection",
                                               "bookViews",      "sheets",
                                               "functionGroups", "externalReferences",
                                               "definedNames",   "calcPr",
                                               "oleSize",        "customWorkbookViews",
                                               "pivotCaches",    "smartTagPr",
                                               "smartTagTypes",  "webPublishing",
                                               "fileRecoveryPr", "webPublishObjects",
                                               "extLst"};

// Finds the position of a local name in kWorkbookOrder by a linear scan of its 19 names. Any name
// not listed, such as an element from another namespace, gives -1.
int Rank(std::string_view local) {
  for (size_t i = 0; i < std::size(kWorkbookOrder); ++i) {
    if (kWorkbookOrder[i] == local) return static_cast<int>(i);
  }
  return -1;
}

// The element of that local name, inserted in its place when missing.
XmlNode& Ensure(XmlNode& root, std::string_view local) {
  if (XmlNode* existing = root.Child(local)) return *existing;
  XmlNode node;
  node.name = root.Prefix() + std::string(local);
  // A missing element goes before the first child ranked after it. A child of unknown rank takes
  // the rank of the known child before it, so it stays behind that child. With children sheets,
  // foo, calcPr, a new definedNames (rank 8) passes sheets (5) and foo (counted as 5) and goes in
  // before calcPr (9), at index 2. With no later-ranked child it goes at the end.
  int rank = Rank(local);
  size_t at = root.children.size();
  int previous = -1;
  for (size_t i = 0; i < root.children.size(); ++i) {
    const XmlNode& child = root.children[i];
    // Text children carry no rank and leave `previous` alone. Because `at` counts them, the new
    // element lands right before the later-ranked element, after any text that precedes it.
    if (child.IsText()) continue;
    int r = Rank(child.Local());
    if (r < 0) r = previous;
    previous = r;
    if (r > rank) {
      at = i;
      break;
    }
  }
  root.children.insert(root.children.begin() + static_cast<long>(at), std::move(node));
  // The reference points into root.children and holds only until that vector next grows or
  // shrinks.
  return root.children[at];
}

// Collects the direct children of the first `container` child that have the given local name, in
// document order, and is empty when the container is missing. The pointers last only while the
// tree is not edited.
std::vector<const XmlNode*> ChildrenOf(const XmlNode& root, std::string_view container,
                                       std::string_view local) {
  std::vector<const XmlNode*> out;
  const XmlNode* parent = root.Child(container);
  if (parent == nullptr) return out;
  for (const auto& child : parent->children) {
    if (!child.IsText() && child.Local() == local) out.push_back(&child);
  }
  return out;
}

}  // namespace

std::string RelationshipPrefix(XmlNode& root) {
  for (const auto& [key, value] : root.attributes) {
    // The binding is found by a namespace ending in "/relationships", whatever prefix the file
    // chose. So xmlns:rel bound to such a namespace gives "rel:".
    if (key.rfind("xmlns:", 0) == 0 && value.size() >= 14 &&
        value.compare(value.size() - 14, 14, "/relationships") == 0) {
      return key.substr(6) + ":";
    }
  }
  root.SetAttr("xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
  return "r:";
}

std::string SheetRelationshipId(const XmlNode& sheet) {
  for (const auto& [key, value] : sheet.attributes) {
    // Any attribute ending in ":id" counts, such as "r:id". The first one wins, and a sheet with
    // none gives an empty id.
    if (key.size() > 3 && key.compare(key.size() - 3, 3, ":id") == 0) return value;
  }
  return "";
}

std::vector<const XmlNode*> SheetElements(const XmlNode& root) {
  return ChildrenOf(root, "sheets", "sheet");
}

std::vector<const XmlNode*> DefinedNameElements(const XmlNode& root) {
  return ChildrenOf(root, "definedNames", "definedName");
}

void SetSheetElements(XmlNode& root, std::vector<XmlNode> sheets) {
  XmlNode& container = Ensure(root, "sheets");
  container.children = std::move(sheets);
}

void SetDefinedNameElements(XmlNode& root, std::vector<XmlNode> names) {
  // With no names, every definedNames element is removed rather than left empty.
  if (names.empty()) {
    root.children.erase(
        std::remove_if(root.children.begin(), root.children.end(),
                       [](const XmlNode& n) { return !n.IsText() && n.Local() == "definedNames"; }),
        root.children.end());
    return;
  }
  XmlNode& container = Ensure(root, "definedNames");
  container.children = std::move(names);
}

int ActiveTab(const XmlNode& root) {
  const XmlNode* views = root.Child("bookViews");
  const XmlNode* view = views == nullptr ? nullptr : views->Child("workbookView");
  // A missing view, a missing attribute or a value atoi cannot read all give 0.
  return view == nullptr ? 0 : std::atoi(view->AttrOr("activeTab", "0").c_str());
}

void SetActiveTab(XmlNode& root, int tab) {
  XmlNode& views = Ensure(root, "bookViews");
  XmlNode* view = views.Child("workbookView");
  if (view == nullptr) {
    XmlNode node;
    node.name = root.Prefix() + "workbookView";
    views.children.push_back(std::move(node));
    view = &views.children.back();
  }
  // 0 is the default, so it is written by leaving the attribute out.
  if (tab == 0) {
    view->RemoveAttr("activeTab");
  } else {
    view->SetAttr("activeTab", std::to_string(tab));
  }
  // The first visible tab must not lie beyond the active one.
  if (std::atoi(view->AttrOr("firstSheet", "0").c_str()) > tab) view->RemoveAttr("firstSheet");
}

void SetFullCalcOnLoad(XmlNode& root) { Ensure(root, "calcPr").SetAttr("fullCalcOnLoad", "1"); }

bool UsesDate1904(const XmlNode& root) {
  const XmlNode* pr = root.Child("workbookPr");
  if (pr == nullptr) return false;
  // Only "1" and "true" switch it on; a missing workbookPr or attribute means 1900 dates.
  std::string value = pr->AttrOr("date1904", "0");
  return value == "1" || value == "true";
}

bool IsBuiltinName(std::string_view name) {
  static constexpr std::string_view kBuiltins[] = {
      "_FilterDatabase", "Print_Area",       "Print_Titles", "Criteria",  "Extract",
      "Database",        "Consolidate_Area", "Sheet_Title",  "Auto_Open", "Auto_Close",
      "Auto_Activate",   "Auto_Deactivate",  "Recorder",     "Data_Form"};
  // The match is exact and case-sensitive, so "print_area" is not built in.
  return std::find(std::begin(kBuiltins), std::end(kBuiltins), name) != std::end(kBuiltins);
}

}  // namespace platform::xlsx
