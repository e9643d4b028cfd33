// The workbook part: the sheet list, defined names, views and calculation settings, read into
// a tree and edited in place, so that whatever else it holds is written back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/xlsx/xml_node.h"

namespace platform::xlsx {

// The prefix bound to the relationships namespace on the workbook element ("r:"); binds "r"
// when the element has none.
std::string RelationshipPrefix(XmlNode& root);
// The relationship id of a <sheet> element, whatever prefix the file binds.
std::string SheetRelationshipId(const XmlNode& sheet);

// The <sheet> elements in order.
std::vector<const XmlNode*> SheetElements(const XmlNode& root);
// The <definedName> elements in order.
std::vector<const XmlNode*> DefinedNameElements(const XmlNode& root);

// Replace the children of <sheets> / <definedNames> (the latter dropped when empty), creating
// the container in its place when missing.
void SetSheetElements(XmlNode& root, std::vector<XmlNode> sheets);
void SetDefinedNameElements(XmlNode& root, std::vector<XmlNode> names);
// The first workbook view's active tab (index in the sheet list, chart sheets included).
int ActiveTab(const XmlNode& root);
void SetActiveTab(XmlNode& root, int tab);
// Marks the workbook for full recalculation when opened (calcPr fullCalcOnLoad).
void SetFullCalcOnLoad(XmlNode& root);
// True when the workbook counts dates from 1904.
bool UsesDate1904(const XmlNode& root);

// The host's built-in names, written with the "_xlnm." prefix in the file and without it in
// the object model ("_FilterDatabase", "Print_Area").
bool IsBuiltinName(std::string_view local_name);

}  // namespace platform::xlsx
