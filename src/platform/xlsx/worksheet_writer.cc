// Writing a worksheet part: the cells straight from the cell store, the elements the model
// holds (selection, column widths, autofilter, merged areas, list validations) from the model,
// and every other element as it was loaded, all in the order the format prescribes.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "platform/excel/variant.h"
#include "platform/xlsx/cell_file_data.h"
#include "platform/xlsx/cell_reference.h"
#include "platform/xlsx/formula_text.h"
#include "platform/xlsx/parallel_deflate.h"
#include "platform/xlsx/worksheet_part.h"
#include "platform/xlsx/xml_writer.h"

namespace platform::xlsx {
namespace {

// Subtracted from a date cell's serial number before it is written whenever the context's date1904
// flag is set; other cell kinds never use it.
constexpr double kDays1904 = 1462;

// Rank() takes a name's position here. Modelled elements missing from the loaded file are placed
// by that position, so a new element lands before the first loaded element that ranks above it.
constexpr std::string_view kWorksheetOrder[] = {"sheetPr",
                                                "dimension",
                                                "sheetViews",
                                                "sheetFormatPr",
                                                "cols",
                                                "sheetData",
                                                "sheetCalcPr",
                                                "sheetProtection",
                                                "protectedRanges",
                                                "scenarios",
                                                "autoFilter",
                                                "sortState",
                                                "dataConsolidate",
                                                "customSheetViews",
                                                "mergeCells",
                                                "phoneticPr",
                                                "conditionalFormatting",
                                                "dataValidations",
                                                "hyperlinks",
                                                "printOptions",
                                                "pageMargins",
                                                "pageSetup",
                                                "headerFooter",
                                                "rowBreaks",
                                                "colBreaks",
                                                "customProperties",
                                                "cellWatches",
                                                "ignoredErrors",
                                                "smartTags",
                                                "drawing",
                                                "legacyDrawing",
                                                "legacyDrawingHF",
                                                "drawingHF",
                                                "picture",
                                                "oleObjects",
                                                "controls",
                                                "webPublishItems",
                                                "tableParts",
                                                "extLst"};
// Write() dispatches each of these to a model-driven writer. Any of them absent from the loaded
// root is inserted as an entry with no node, so dimension and sheetData always pass through their
// writers even if the file lacked them.
constexpr std::string_view kModelled[] = {"dimension",  "sheetViews", "cols",           "sheetData",
                                          "autoFilter", "mergeCells", "dataValidations"};

// Linear search by local name. For example Rank("cols") is 4 and Rank("sheetData") is 5, while any
// name not in kWorksheetOrder gives -1.
int Rank(std::string_view local) {
  for (size_t i = 0; i < std::size(kWorksheetOrder); ++i) {
    if (kWorksheetOrder[i] == local) return static_cast<int>(i);
  }
  return -1;
}

// Builds one worksheet's XML in the deflate stream's buffer. Both the XmlWriter and direct appends
// to out_ write into that same string, and rows and merged cells call stream_.Flush() as they
// finish.
class SheetWriter {
 public:
  // out_ binds to the stream's buffer and w_ is given its address, so markup from w_ and from
  // direct appends lands in the order of the calls.
  SheetWriter(SheetSaveContext& context, const excel::Worksheet& sheet, const SheetState* state,
              DeflateStream& stream)
      : context_(context),
        sheet_(sheet),
        state_(state),
        store_(sheet.Store()),
        stream_(stream),
        out_(stream.Buffer()),
        w_(&out_) {}

  // With a loaded state the root keeps its original name and attributes, so namespace declarations
  // survive. Without one, a plain worksheet root with the context's two namespaces is written.
  void Write() {
    w_.Declaration();
    XmlNode root;
    if (state_ != nullptr) {
      root.name = state_->root.name;
      root.attributes = state_->root.attributes;
    } else {
      root.name = "worksheet";
      root.attributes = {{"xmlns", context_.main_namespace},
                         {"xmlns:r", context_.relationships_namespace}};
    }
    // Every child element name built by Name() reuses the root's prefix, so a prefixed file stays
    // consistently prefixed.
    prefix_ = root.Prefix();
    w_.Open(root.name);
    for (const auto& [key, value] : root.attributes) w_.Attr(key, value);
    w_.EndOpen();

    // Elements in file order, the modelled ones that the file lacked inserted by rank.
    struct Entry {
      std::string local;
      const XmlNode* node;
    };
    std::vector<Entry> entries;
    if (state_ != nullptr) {
      for (const auto& child : state_->root.children) {
        if (!child.IsText()) entries.push_back({std::string(child.Local()), &child});
      }
    }
    // Names are inserted in kModelled order, so each insertion can see the earlier ones. Example:
    // for loaded sheetPr, sheetData, x, pageMargins, "cols" (rank 4) goes before sheetData (5).
    // Then "autoFilter" (10) skips x, which borrows rank 5, and lands before pageMargins (20).
    for (std::string_view local : kModelled) {
      bool present = std::any_of(entries.begin(), entries.end(),
                                 [&](const Entry& e) { return e.local == local; });
      if (present) continue;
      int rank = Rank(local);
      // If no entry ranks higher, the name is appended at the end.
      size_t at = entries.size();
      int previous_rank = -1;
      for (size_t i = 0; i < entries.size(); ++i) {
        int r = Rank(entries[i].local);
        // Unknown elements at the very start take -1, so nothing is ever inserted ahead of them.
        if (r < 0) r = previous_rank;  // unknown elements stay with the one before them
        previous_rank = r;
        if (r > rank) {
          at = i;
          break;
        }
      }
      entries.insert(entries.begin() + static_cast<long>(at), {std::string(local), nullptr});
    }
    for (const auto& entry : entries) {
      if (entry.local == "dimension") {
        WriteDimension();
      } else if (entry.local == "sheetViews") {
        WriteSheetViews(entry.node);
      } else if (entry.local == "cols") {
        WriteColumns(entry.node);
      } else if (entry.local == "sheetData") {
        WriteCells(entry.node);
      } else if (entry.local == "autoFilter") {
        WriteAutoFilter(entry.node);
      } else if (entry.local == "mergeCells") {
        WriteMergedAreas();
      } else if (entry.local == "dataValidations") {
        WriteValidations(entry.node);
      } else {
        entry.node->Write(w_);
      }
    }
    w_.Close(root.name);
  }

 private:
  std::string Name(std::string_view local) const { return prefix_ + std::string(local); }

  // An empty store has no bounds, and then the reference falls back to "A1".
  void WriteDimension() {
    auto bounds = store_.Bounds();
    w_.Open(Name("dimension"));
    w_.Attr("ref", bounds ? excel::RelativeAddress(*bounds) : std::string("A1"));
    w_.EndEmpty();
  }

  // Starts from a copy of the loaded element so unknown attributes and children survive.
  // tabSelected is always reset from context_.active. The selection is rewritten only when the
  // model's selection or active cell differs from what was loaded, and always when there is no
  // state.
  void WriteSheetViews(const XmlNode* original) {
    XmlNode views;
    if (original != nullptr) {
      views = *original;
    } else {
      views.name = Name("sheetViews");
    }
    XmlNode* view = views.Child("sheetView");
    // A missing sheetView gets workbookViewId 0 and is put first, so the pointer to the front
    // element is valid.
    if (view == nullptr) {
      XmlNode node;
      node.name = Name("sheetView");
      node.SetAttr("workbookViewId", "0");
      views.children.insert(views.children.begin(), std::move(node));
      view = &views.children.front();
    }
    if (context_.active) {
      view->SetAttr("tabSelected", "1");
    } else {
      view->RemoveAttr("tabSelected");
    }
    bool unchanged = state_ != nullptr && sheet_.SelectionArea() == state_->loaded_selection &&
                     sheet_.ActiveCellRow() == state_->loaded_active_row &&
                     sheet_.ActiveCellColumn() == state_->loaded_active_column;
    if (!unchanged) {
      // The selection that gets edited is the one for the pane's activePane, with topLeft as the
      // default. The loop keeps the last matching selection and notes the slot just after the last
      // pane or selection child.
      std::string pane = "topLeft";
      if (const XmlNode* p = view->Child("pane")) pane = p->AttrOr("activePane", "topLeft");
      XmlNode* selection = nullptr;
      size_t insert_at = 0;
      for (size_t i = 0; i < view->children.size(); ++i) {
        XmlNode& child = view->children[i];
        if (child.IsText()) continue;
        if (child.Local() == "pane" || child.Local() == "selection") insert_at = i + 1;
        if (child.Local() == "selection" && child.AttrOr("pane", "topLeft") == pane) {
          selection = &child;
        }
      }
      // A new selection goes in that slot, or first if the view had neither a pane nor a
      // selection. The pane attribute is added only when the pane isn't topLeft.
      if (selection == nullptr) {
        XmlNode node;
        node.name = Name("selection");
        if (pane != "topLeft") node.SetAttr("pane", pane);
        view->children.insert(view->children.begin() + static_cast<long>(insert_at),
                              std::move(node));
        selection = &view->children[insert_at];
      }
      std::string active;
      excel::AppendA1(active, sheet_.ActiveCellRow(), sheet_.ActiveCellColumn());
      // activeCellId is dropped because the sqref list it pointed into is replaced below.
      selection->RemoveAttr("activeCellId");
      selection->SetAttr("activeCell", active);
      selection->SetAttr("sqref", excel::RelativeAddress(sheet_.SelectionArea()));
    }
    views.Write(w_);
  }

  // Unchanged widths copy the loaded element as is. Otherwise each col range is spread into
  // per-column attribute lists, the model's widths are laid over them, and runs are merged again.
  // Example: loaded col 2..4 style=3 with model widths {3: 12.5} gives three col elements (2, 3
  // with width and customWidth, and 4) because their attributes now differ.
  void WriteColumns(const XmlNode* original) {
    const auto& widths = sheet_.ColumnWidths();
    if (original != nullptr && state_ != nullptr && widths == state_->loaded_widths) {
      original->Write(w_);
      return;
    }
    // Per-column attributes (all but min and max), the model's widths laid over them.
    using Attributes = std::vector<std::pair<std::string, std::string>>;
    std::map<int, Attributes> columns;
    if (original != nullptr) {
      for (const auto& col : original->children) {
        if (col.IsText() || col.Local() != "col") continue;
        // atoi yields 0 for a missing or non-numeric min or max, and the check below then skips
        // that col.
        int first = std::atoi(col.AttrOr("min", "0").c_str());
        int last = std::min(std::atoi(col.AttrOr("max", "0").c_str()), excel::kMaxColumns);
        if (first < 1 || last < first) continue;
        Attributes attributes;
        for (const auto& attribute : col.attributes) {
          if (attribute.first != "min" && attribute.first != "max") attributes.push_back(attribute);
        }
        // Where loaded ranges overlap, the later col's attributes replace the earlier ones for the
        // shared columns.
        for (int c = first; c <= last; ++c) columns[c] = attributes;
      }
    }
    auto set = [](Attributes& attributes, const std::string& key, const std::string& value) {
      for (auto& attribute : attributes) {
        if (attribute.first == key) {
          attribute.second = value;
          return;
        }
      }
      attributes.emplace_back(key, value);
    };
    // A width in the file that the model no longer has is removed together with its customWidth
    // flag, while other attributes such as style stay.
    for (auto& [c, attributes] : columns) {
      if (widths.count(c) == 0) {
        std::erase_if(attributes,
                      [](const auto& a) { return a.first == "width" || a.first == "customWidth"; });
      }
    }
    for (const auto& [c, width] : widths) {
      // Widths outside 1..kMaxColumns are ignored.
      if (c < 1 || c > excel::kMaxColumns) continue;
      std::string text;
      AppendNumber(text, width);
      // operator[] creates an empty list for a column the file didn't describe.
      Attributes& attributes = columns[c];
      set(attributes, "width", text);
      set(attributes, "customWidth", "1");
    }
    // Columns left with no attributes are dropped. If none remain, no cols element is written at
    // all.
    std::erase_if(columns, [](const auto& entry) { return entry.second.empty(); });
    if (columns.empty()) return;
    w_.Open(Name("cols"));
    w_.EndOpen();
    // Joins consecutive columns with identical attributes into one col. For example, widths {5:
    // 10, 6: 10} with no file data produce a single col with min 5 and max 6.
    for (auto it = columns.begin(); it != columns.end();) {
      auto next = std::next(it);
      int last = it->first;
      while (next != columns.end() && next->first == last + 1 && next->second == it->second) {
        last = next->first;
        ++next;
      }
      w_.Open(Name("col"));
      w_.Attr("min", static_cast<int64_t>(it->first));
      w_.Attr("max", static_cast<int64_t>(last));
      for (const auto& [key, value] : it->second) w_.Attr(key, value);
      w_.EndEmpty();
      it = next;
    }
    w_.Close(Name("cols"));
  }

  // With no model area the element is omitted even if the file had one. The loaded element, with
  // its filter settings, is reused only when the area equals the loaded one; otherwise only ref is
  // written.
  void WriteAutoFilter(const XmlNode* original) {
    const auto& area = sheet_.AutoFilterArea();
    if (!area) return;
    if (original != nullptr && state_ != nullptr && state_->loaded_autofilter == area) {
      original->Write(w_);
      return;
    }
    w_.Open(Name("autoFilter"));
    w_.Attr("ref", excel::RelativeAddress(*area));
    w_.EndEmpty();
  }

  // Merged areas always come from the model and no loaded element is copied. count is the number
  // of areas, and each mergeCell is appended directly to the buffer, with a flush after each one.
  void WriteMergedAreas() {
    const auto& merged = sheet_.MergedAreas();
    if (merged.empty()) return;
    w_.Open(Name("mergeCells"));
    w_.Attr("count", static_cast<int64_t>(merged.size()));
    w_.EndOpen();
    std::string ref;
    for (const auto& area : merged) {
      out_ += '<';
      out_ += prefix_;
      out_ += "mergeCell ref=\"";
      out_ += excel::RelativeAddress(area);
      out_ += "\"/>";
      stream_.Flush();
    }
    w_.Close(Name("mergeCells"));
  }

  // Pairs model list validations one-to-one with loaded ones that have the same area and formula1.
  // Example: loaded list element 0 with sqref "A1 B2" and a model that keeps only A1 gives element
  // 0 rewritten with sqref "A1". Non-list elements are copied unchanged and unmatched model
  // validations are appended as new list elements.
  void WriteValidations(const XmlNode* original) {
    std::vector<XmlNode> elements;
    std::map<size_t, std::vector<excel::Area>> kept;  // list element -> areas still in the model
    std::vector<const excel::ListValidation*> added;
    // Loaded validations by area and formula, so that matching the model's stays n log n.
    std::map<std::tuple<int, int, int, int, std::string>, std::vector<size_t>> loaded;
    if (state_ != nullptr) {
      // Indices are pushed in descending order, so back() of each vector is the smallest unmatched
      // index.
      for (size_t i = state_->list_validations.size(); i-- > 0;) {
        const auto& v = state_->list_validations[i];
        loaded[{v.area.first_row, v.area.first_column, v.area.last_row, v.area.last_column,
                v.formula1}]
            .push_back(i);
      }
    }
    for (const auto& validation : sheet_.Validations()) {
      const excel::Area& a = validation.area;
      auto found = loaded.find(
          {a.first_row, a.first_column, a.last_row, a.last_column, validation.formula1});
      if (found != loaded.end() && !found->second.empty()) {
        size_t i = found->second.back();  // the earliest loaded one not matched yet
        found->second.pop_back();
        // state_ is non-null here, because loaded is filled only when a state exists.
        kept[state_->list_validations[i].element].push_back(a);
      } else {
        added.push_back(&validation);
      }
    }
    if (state_ != nullptr) {
      for (size_t i = 0; i < state_->validation_elements.size(); ++i) {
        const XmlNode& element = state_->validation_elements[i];
        if (element.AttrOr("type", "none") != "list") {
          elements.push_back(element);
          continue;
        }
        auto found = kept.find(i);
        // A list element whose validations all left the model is dropped entirely.
        if (found == kept.end()) continue;  // the program removed it
        XmlNode copy = element;
        std::string sqref;
        for (const auto& area : found->second) {
          if (!sqref.empty()) sqref += ' ';
          sqref += excel::RelativeAddress(area);
        }
        copy.SetAttr("sqref", sqref);
        elements.push_back(std::move(copy));
      }
    }
    for (const auto* validation : added) {
      XmlNode element;
      element.name = Name("dataValidation");
      element.attributes = {{"type", "list"},
                            {"allowBlank", "1"},
                            {"showInputMessage", "1"},
                            {"showErrorMessage", "1"},
                            {"sqref", excel::RelativeAddress(validation->area)}};
      XmlNode formula;
      formula.name = Name("formula1");
      XmlNode text;
      text.text = ListFormulaToFile(validation->formula1);
      formula.children.push_back(std::move(text));
      element.children.push_back(std::move(formula));
      elements.push_back(std::move(element));
    }
    // If nothing is left, no dataValidations element is written, even if the file had one.
    if (elements.empty()) return;
    XmlNode node;
    if (original != nullptr) {
      node.name = original->name;
      node.attributes = original->attributes;
    } else {
      node.name = Name("dataValidations");
    }
    // count always matches the number of child elements actually written.
    node.SetAttr("count", std::to_string(elements.size()));
    node.children = std::move(elements);
    node.Write(w_);
  }

  // Maps a style index to an xf index through a cache kept in the context, with separate arrays
  // for date and non-date cells. Entries of -1 are unresolved and get filled once from
  // styles->XfFor.
  int XfOf(uint32_t style, bool date) {
    auto& cache = context_.xf_of_style[date ? 1 : 0];
    // The first growth sizes the cache to the whole style table, and the second covers any index
    // beyond it.
    if (style >= cache.size()) cache.resize(context_.style_table->Count(), -1);
    if (style >= cache.size()) cache.resize(style + 1, -1);
    int& xf = cache[style];
    if (xf < 0) xf = context_.styles->XfFor(context_.style_table->Get(style), date);
    return xf;
  }

  // Shared formula groups whose master cell the program has overwritten: their dependent
  // cells are written with their own formulas.
  void FindBrokenGroups() {
    // Without a loaded state there are no shared groups, so none can be broken.
    if (state_ == nullptr) return;
    for (const auto& [group, cell] : state_->shared_masters) {
      const excel::CellExtra* extra = store_.Extra(cell.first, cell.second);
      // A master counts as intact only if its stored file data still exists and its inner markup
      // still contains "shared".
      bool intact =
          extra != nullptr && !extra->file_data.empty() &&
          CellFileData::Decode(extra->file_data).inner.find("shared") != std::string::npos;
      if (!intact) broken_groups_.insert(group);
    }
  }

  // Rows before `row` that hold only attributes (a height, hidden).
  void FlushAttributeRows(int row) {
    // next_row_attributes_ is a cursor over the sorted row_attributes_, so each stored row is
    // written at most once and in row order. Each is written as an empty row with its attributes
    // appended as stored.
    while (next_row_attributes_ < row_attributes_.size() &&
           row_attributes_[next_row_attributes_].first < row) {
      const auto& [r, attributes] = row_attributes_[next_row_attributes_++];
      out_ += '<';
      out_ += prefix_;
      out_ += "row r=\"";
      out_ += std::to_string(r);
      out_ += '"';
      out_ += attributes;
      out_ += "/>";
    }
  }

  // Example: with stored attributes for rows 2 and 5 and the first cells in row 5, row 2 is
  // written as an empty row. Row 5's attributes then go onto the open tag being written here.
  void OpenRow(int row) {
    FlushAttributeRows(row);
    out_ += '<';
    out_ += prefix_;
    out_ += "row r=\"";
    out_ += std::to_string(row);
    out_ += '"';
    if (next_row_attributes_ < row_attributes_.size() &&
        row_attributes_[next_row_attributes_].first == row) {
      out_ += row_attributes_[next_row_attributes_++].second;
    }
    out_ += '>';
  }

  void CloseRow() {
    out_ += "</";
    out_ += prefix_;
    out_ += "row>";
    stream_.Flush();
  }

  // Broken groups must be known before any cell is written. The stable sort orders rows while
  // keeping duplicates in load order.
  void WriteCells(const XmlNode* placeholder) {
    FindBrokenGroups();
    if (state_ != nullptr) {
      row_attributes_ = state_->row_attributes;
      std::stable_sort(row_attributes_.begin(), row_attributes_.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    std::string name = placeholder != nullptr ? placeholder->name : Name("sheetData");
    w_.Open(name);
    if (placeholder != nullptr) {
      for (const auto& [key, value] : placeholder->attributes) w_.Attr(key, value);
    }
    w_.EndOpen();
    auto bounds = store_.Bounds();
    // 0 means no row is open yet. A new row tag opens whenever the row number changes, so cells of
    // one row must arrive together.
    int current_row = 0;
    if (bounds) {
      store_.ForEachIn(*bounds, [&](int row, const excel::Cell& cell) {
        if (row != current_row) {
          if (current_row != 0) CloseRow();
          OpenRow(row);
          current_row = row;
        }
        WriteCell(row, cell);
      });
    }
    if (current_row != 0) CloseRow();
    // A bound past the last row writes every attribute-only row that remains after the last cell.
    FlushAttributeRows(excel::kMaxRows + 1);
    w_.Close(name);
  }

  // Leaves the c tag open so the caller can add t, stored attributes and the closing part. The s
  // attribute is omitted when the xf is 0.
  void OpenCell(int row, const excel::Cell& cell, int xf) {
    out_ += '<';
    out_ += prefix_;
    out_ += "c r=\"";
    excel::AppendA1(out_, row, cell.Column());
    out_ += '"';
    if (xf != 0) {
      out_ += " s=\"";
      out_ += std::to_string(xf);
      out_ += '"';
    }
  }

  // The caller must pass text that is already escaped, because it is appended unchanged.
  void Element(std::string_view local, std::string_view escaped_text) {
    out_ += '<';
    out_ += prefix_;
    out_ += local;
    out_ += '>';
    out_ += escaped_text;
    out_ += "</";
    out_ += prefix_;
    out_ += local;
    out_ += '>';
  }

  // Cells with stored file markup whose shared group isn't broken are written from that markup,
  // with only the xf taken fresh from the model. All others are built from the model's value. Even
  // then the decoded data still supplies extra attributes and rich text runs.
  void WriteCell(int row, const excel::Cell& cell) {
    const excel::CellExtra* extra = cell.HasExtra() ? store_.Extra(row, cell.Column()) : nullptr;
    bool date = cell.Kind() == excel::VariantKind::Date;
    int xf = XfOf(cell.Style(), date);
    CellFileData data;
    if (extra != nullptr && !extra->file_data.empty()) {
      data = CellFileData::Decode(extra->file_data);
      bool broken = data.shared_group >= 0 && broken_groups_.count(data.shared_group) > 0;
      if (!data.inner.empty() && !broken) {
        OpenCell(row, cell, xf);
        if (!data.type.empty()) {
          out_ += " t=\"";
          out_ += data.type;
          out_ += '"';
        }
        out_ += data.attributes;
        out_ += '>';
        out_ += data.inner;
        out_ += "</";
        out_ += prefix_;
        out_ += "c>";
        // Counts a verbatim cell as a formula cell if it has a formula or belongs to a shared
        // group.
        if (!extra->formula.empty() || data.shared_group >= 0) ++context_.raw_formula_cells;
        return;
      }
    }
    OpenCell(row, cell, xf);
    bool formula = extra != nullptr && !extra->formula.empty();
    // Marks that at least one formula came from the model rather than from loaded markup.
    if (formula && data.inner.empty()) context_.wrote_model_formula = true;
    if (formula && !data.inner.empty()) ++context_.raw_formula_cells;  // a rewritten dependent
    std::string value;
    const char* type = nullptr;
    switch (cell.Kind()) {
      case excel::VariantKind::Text:
        // A text result of a formula is written inline with type str. Plain text goes through the
        // shared string table, using the rich runs from the file when there are any.
        if (formula) {
          type = "str";
          XmlWriter(&value).CellText(cell.TextView());
        } else {
          type = "s";
          uint32_t index = data.rich.empty() ? context_.shared_strings->Index(cell.TextView())
                                             : context_.shared_strings->RichIndex(data.rich);
          value = std::to_string(index);
        }
        break;
      case excel::VariantKind::Number:
        // NaN and infinities can't be stored as numbers, so they become a #NUM! error.
        if (std::isfinite(cell.Number())) {
          AppendNumber(value, cell.Number());
        } else {
          type = "e";
          value = "#NUM!";
        }
        break;
      case excel::VariantKind::Date:
        // Example: in a 1904-based workbook a model serial of 45000 is written as 43538.
        AppendNumber(value, context_.date1904 ? cell.Number() - kDays1904 : cell.Number());
        break;
      case excel::VariantKind::Boolean:
        type = "b";
        value = cell.Value().AsBoolean() ? "1" : "0";
        break;
      case excel::VariantKind::Error:
        type = "e";
        XmlWriter(&value).Text(excel::ErrorText(cell.Value().AsError()));
        break;
      default:
        break;
    }
    if (type != nullptr) {
      out_ += " t=\"";
      out_ += type;
      out_ += '"';
    }
    out_ += data.attributes;
    // A cell with no formula and no value, such as an empty styled cell, closes as an empty
    // element. Text cells always get a v element, even an empty one.
    if (!formula && value.empty() && cell.Kind() != excel::VariantKind::Text) {
      out_ += "/>";
      return;
    }
    out_ += '>';
    if (formula) {
      std::string text;
      XmlWriter(&text).Text(extra->formula);
      Element("f", text);
    }
    if (!value.empty() || cell.Kind() == excel::VariantKind::Text) Element("v", value);
    out_ += "</";
    out_ += prefix_;
    out_ += "c>";
  }

  SheetSaveContext& context_;
  const excel::Worksheet& sheet_;
  const SheetState* state_;
  const excel::CellStore& store_;
  DeflateStream& stream_;
  std::string& out_;  // the stream's buffer
  XmlWriter w_;
  std::string prefix_;
  // Shared group ids whose master no longer holds shared markup, filled once per WriteCells.
  std::set<int> broken_groups_;
  // Attribute-only row entries copied from the state and sorted by row.
  std::vector<std::pair<int, std::string>> row_attributes_;
  size_t next_row_attributes_ = 0;
};

}  // namespace

// Reserves roughly 40 bytes a cell plus 1 KiB, capped at the sum of the two deflate constants.
// Example: 1000 cells reserve 41024 bytes. A new writer handles each call.
void WriteWorksheet(SheetSaveContext& context, const excel::Worksheet& sheet,
                    const SheetState* state, DeflateStream& out) {
  // About 40 bytes of markup a cell; a large sheet goes out in blocks, not whole.
  out.Buffer().reserve(
      std::min(sheet.Store().CellCount() * 40 + 1024, kParallelDeflateBytes + kDeflateBlockBytes));
  SheetWriter(context, sheet, state, out).Write();
}

}  // namespace platform::xlsx
