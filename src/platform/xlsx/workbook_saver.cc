// SaveWorkbook: the sheets from the model, the workbook part, shared texts and styles rebuilt,
// everything else copied from the loaded package; then one atomic write.
#include "platform/xlsx/workbook_saver.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "platform/excel/unicode.h"
#include "platform/xlsx/file_state.h"
#include "platform/xlsx/loaded_file.h"
#include "platform/xlsx/package.h"
#include "platform/xlsx/package_writer.h"
#include "platform/xlsx/parallel_deflate.h"
#include "platform/xlsx/shared_strings.h"
#include "platform/xlsx/workbook_part.h"
#include "platform/xlsx/worksheet_part.h"
#include "platform/xlsx/xlsx_error.h"

namespace platform::xlsx {
namespace {

// Content types given to the parts the saver creates: the workbook of a fresh package, new
// worksheets, and shared-text and style parts when the package had none.
constexpr char kMainType[] =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
constexpr char kWorksheetType[] =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
constexpr char kStylesType[] =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
constexpr char kSharedStringsType[] =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";

// Lower-cases ASCII letters only. Every comparison of part names goes through it, so names
// differing only in case count as the same part.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The state of a workbook that was never loaded: the parts every package needs.
void MakeFreshState(WorkbookState& state) {
  // Default types cover every .rels and .xml part. The workbook part gets its own override, and
  // the package relationships point officeDocument at it.
  state.content_types = ContentTypes::Parse(
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>",
      "[Content_Types].xml");
  state.content_types.SetOverride(state.workbook_part, kMainType);
  state.root_rels.Add(
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
      state.workbook_part);
  state.workbook_root = ParseXmlTree(
      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<bookViews><workbookView/></bookViews><sheets/></workbook>",
      state.workbook_part);
  state.styles = Styles::Default();
}

// Builds the new package for one workbook in a single Save call. parts_, dropped_ and deflated_
// fill up during that call and are read at its end.
class Saver {
 public:
  Saver(const excel::Workbook& book, const SaveOptions& options) : book_(book), options_(options) {}

  std::string Save() {
    const auto* loaded = dynamic_cast<const WorkbookState*>(book_.FileState());
    WorkbookState fresh;
    if (loaded == nullptr) MakeFreshState(fresh);
    // A workbook never loaded from a file is saved from the minimal fresh state, with no original
    // package to copy from.
    const WorkbookState& state = loaded != nullptr ? *loaded : fresh;
    std::unique_ptr<Package> original;
    if (state.package_bytes) original = std::make_unique<Package>(state.package_bytes);

    // These are working copies: saving edits them and never the loaded state, so a save that
    // throws leaves the workbook ready for another attempt.
    ContentTypes types = state.content_types;
    Relationships rels = state.workbook_rels;
    Styles styles = state.styles;
    XmlNode root = state.workbook_root;
    const std::string& wb = state.workbook_part;
    // New relationship types are built on the base matching the file's conformance; strict files
    // use the purl namespace.
    std::string rel_base =
        state.strict ? "http://purl.oclc.org/ooxml/officeDocument/relationships/"
                     : "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    std::set<std::string> taken;  // lower-cased part names in use
    // Every name in the loaded package counts as taken, so a new part never lands on one of them
    // in any case spelling.
    if (original) {
      for (const auto& name : original->PartNames()) taken.insert(Lower(name));
    }
    std::string rel_prefix = RelationshipPrefix(root);

    SharedStringsWriter shared_strings;
    SheetSaveContext context;
    context.styles = &styles;
    context.shared_strings = &shared_strings;
    context.style_table = &book_.Styles();
    context.date1904 = state.date1904;
    context.main_namespace = state.main_namespace;
    if (state.strict) {
      context.relationships_namespace = "http://purl.oclc.org/ooxml/officeDocument/relationships";
    }

    // The sheet list: worksheets in model order, the kept chart and other sheets after the
    // worksheet they followed.
    int max_sheet_id = 0;
    // New sheets take ids above the largest loaded one: loaded ids 1, 2 and 5 give the next new
    // sheet id 6.
    for (const XmlNode* element : SheetElements(state.workbook_root)) {
      max_sheet_id = std::max(max_sheet_id, std::atoi(element->AttrOr("sheetId", "0").c_str()));
    }
    std::vector<XmlNode> sheet_elements;
    std::map<uint64_t, int> file_index;  // sheet serial -> index in the new sheet list
    std::map<const excel::Worksheet*, int> sheet_index;
    std::set<uint64_t> placed_opaque;
    // Places the kept non-worksheet sheets recorded as following the worksheet with this serial.
    // placed_opaque lets each go in only once, and its index is recorded for names scoped to it.
    auto place_opaque_after = [&](uint64_t serial) {
      for (const auto& opaque : state.opaque_sheets) {
        if (opaque.after_serial == serial && placed_opaque.insert(opaque.serial).second) {
          file_index[opaque.serial] = static_cast<int>(sheet_elements.size());
          sheet_elements.push_back(opaque.sheet_element);
        }
      }
    };
    // Serial 0 covers the kept sheets that came before any worksheet, so they go first.
    place_opaque_after(0);
    std::set<std::string> written_sheet_parts;
    size_t loaded_formulas = 0;
    const auto& sheets = book_.GetWorksheets();
    std::set<const excel::Worksheet*> copied = CopiedSheets(original.get());
    // With every sheet copied the loaded shared texts are exactly what the parts refer to.
    bool all_copied = copied.size() == static_cast<size_t>(sheets.Count());
    if (!all_copied) KeepSharedTexts(copied, original.get(), state, shared_strings);
    for (int i = 1; i <= sheets.Count(); ++i) {
      const excel::Worksheet& sheet = sheets.Item(i);
      const auto* sheet_state = dynamic_cast<const SheetState*>(sheet.FileState());
      // A loaded sheet reuses its part and sheet element unless an earlier sheet in this save
      // already wrote that part, as when two sheets carry the same file state. The later sheet is
      // then saved as a new one.
      bool reuse = sheet_state != nullptr && original && original->Has(sheet_state->part) &&
                   written_sheet_parts.count(Lower(sheet_state->part)) == 0;
      XmlNode element;
      std::string part;
      if (reuse) {
        element = sheet_state->sheet_element;
        part = sheet_state->part;
        loaded_formulas += sheet_state->formula_cells;
      } else {
        // Clearing the state makes the sheet count as new below: it adds no formula count, gets no
        // file_index entry and has no kept sheets placed after it.
        sheet_state = nullptr;
        int n = 1;
        // Takes the first unused sheetN.xml: with sheet1.xml and sheet2.xml taken this gives
        // sheet3.xml.
        do {
          part = "xl/worksheets/sheet" + std::to_string(n++) + ".xml";
        } while (taken.count(Lower(part)) > 0);
        std::string id = rels.Add(rel_base + "worksheet", RelativeTarget(wb, part));
        types.SetOverride(part, kWorksheetType);
        element.name = root.Prefix() + "sheet";
        // The name starts empty so that it is the first attribute; its real value is set for every
        // sheet below.
        element.SetAttr("name", "");
        element.SetAttr("sheetId", std::to_string(++max_sheet_id));
        element.SetAttr(rel_prefix + "id", id);
      }
      taken.insert(Lower(part));
      written_sheet_parts.insert(Lower(part));
      element.SetAttr("name", sheet.Name());
      switch (sheet.Visible()) {
        case excel::SheetVisibility::Visible:
          element.RemoveAttr("state");
          break;
        case excel::SheetVisibility::Hidden:
          element.SetAttr("state", "hidden");
          break;
        case excel::SheetVisibility::VeryHidden:
          element.SetAttr("state", "veryHidden");
          break;
      }
      context.active = &sheet == book_.ActiveSheet();
      if (copied.count(&sheet) > 0) {
        // Its part goes over as the loaded file's compressed entry, with the original order.
        context.raw_formula_cells += sheet_state->formula_cells;
      } else {
        // A large sheet is compressed as it is written: only a few blocks of its markup are
        // held at a time.
        DeflateStream stream(options_.compression_level, options_.deflate_faults);
        WriteWorksheet(context, sheet, sheet_state, stream);
        // A compressed part keeps an empty entry in parts_ so it still holds its place in the
        // order; AddPart takes its bytes from deflated_.
        if (stream.Deflating()) {
          deflated_[Lower(part)] = stream.Finish();
          parts_.emplace_back(part, std::string());
        } else {
          parts_.emplace_back(part, stream.TakeBytes());
        }
      }
      // Both maps give the position in the new sheet list, which is what localSheetId counts, kept
      // sheets included: sheet_index by model sheet, file_index by file serial.
      sheet_index[&sheet] = static_cast<int>(sheet_elements.size());
      if (sheet_state != nullptr)
        file_index[sheet_state->serial] = static_cast<int>(sheet_elements.size());
      sheet_elements.push_back(std::move(element));
      if (sheet_state != nullptr) place_opaque_after(sheet_state->serial);
    }
    for (const auto& opaque : state.opaque_sheets) {  // those whose worksheet is gone
      if (placed_opaque.insert(opaque.serial).second) {
        file_index[opaque.serial] = static_cast<int>(sheet_elements.size());
        sheet_elements.push_back(opaque.sheet_element);
      }
    }

    // Worksheets the program deleted: their parts and relationships go.
    bool sheets_deleted = false;
    // A loaded worksheet part that no sheet wrote was deleted. Its first relationship resolving to
    // it, its content-type override, the part and its .rels part all leave the package.
    for (const auto& part : state.loaded_sheet_parts) {
      if (written_sheet_parts.count(Lower(part)) > 0) continue;
      sheets_deleted = true;
      for (const auto& rel : rels.Items()) {
        if (!rel.external && Lower(ResolveTarget(wb, rel.target)) == Lower(part)) {
          rels.Remove(std::string(rel.id));
          break;
        }
      }
      types.RemoveOverride(part);
      dropped_.insert(Lower(part));
      dropped_.insert(Lower(RelsPartOf(part)));
    }

    SetDefinedNameElements(root, NameElements(state, sheet_index, file_index));
    int active = 0;
    // If the active sheet is not one of the worksheets written here, or there is none, tab 0 stays
    // active.
    if (auto found = sheet_index.find(book_.ActiveSheet()); found != sheet_index.end()) {
      active = found->second;
    }
    SetActiveTab(root, active);
    SetSheetElements(root, std::move(sheet_elements));

    // Any formula written from the model marks the workbook for full recalculation when it is
    // opened.
    if (context.wrote_model_formula) SetFullCalcOnLoad(root);
    // The chain is kept only when the formula cells are as loaded. That means no model formula was
    // written, no sheet was deleted, and the raw formula cells counted while saving equal what the
    // reused sheets were loaded with.
    bool formulas_changed = context.wrote_model_formula || sheets_deleted ||
                            context.raw_formula_cells != loaded_formulas;
    if (formulas_changed) {
      // The calculation chain lists formula cells; a stale one makes spreadsheet
      // applications repair the file, so it goes and is rebuilt on the next calculation.
      if (const Relationship* chain = rels.FindByKind("calcChain")) {
        std::string part = ResolveTarget(wb, chain->target);
        rels.Remove(std::string(chain->id));
        types.RemoveOverride(part);
        dropped_.insert(Lower(part));
      }
    }

    // The loaded shared-text part is copied as it is only when every sheet is copied, so no cell
    // refers to a new index, and when the part and its relationship are still present.
    bool keep_shared_strings = all_copied && original && !state.shared_strings_part.empty() &&
                               original->Has(state.shared_strings_part) &&
                               rels.FindByKind("sharedStrings") != nullptr;
    if (keep_shared_strings) {
      // copied with the other parts the saver does not write
    } else if (shared_strings.Count() > 0 || !state.shared_strings_part.empty()) {
      std::string part = state.shared_strings_part;
      // A part name with no relationship behind it gets a fresh name and relationship.
      if (part.empty() || rels.FindByKind("sharedStrings") == nullptr) {
        part = FreePart(taken, "xl/sharedStrings", ".xml");
        rels.Add(rel_base + "sharedStrings", RelativeTarget(wb, part));
        types.SetOverride(part, kSharedStringsType);
      }
      parts_.emplace_back(part, shared_strings.Write(state.main_namespace));
    }
    // Unchanged loaded styles are copied with the other parts; a workbook with no styles part gets
    // one.
    if (styles.Changed() || state.styles_part.empty()) {
      std::string part = state.styles_part;
      if (part.empty()) {
        part = FreePart(taken, "xl/styles", ".xml");
        rels.Add(rel_base + "styles", RelativeTarget(wb, part));
        types.SetOverride(part, kStylesType);
      }
      parts_.emplace_back(part, styles.Write());
    }
    parts_.emplace_back(wb, WriteXmlDocument(root));
    parts_.emplace_back(RelsPartOf(wb), rels.Write());
    // Only a fresh package needs its root relationships written; a loaded one copies its own.
    if (!original) parts_.emplace_back("_rels/.rels", state.root_rels.Write());

    PackageWriter writer(options_.compression_level);
    writer.Add("[Content_Types].xml", types.Write());
    // Content types go first. `written` keeps any later part with the same name from being added
    // twice.
    std::set<std::string> written{Lower("[Content_Types].xml")};
    std::map<std::string, size_t> new_parts;
    for (size_t i = 0; i < parts_.size(); ++i) new_parts[Lower(parts_[i].first)] = i;
    if (original) {
      // Original order; rewritten parts take their old place.
      const auto& names = original->PartNames();
      for (size_t index = 0; index < names.size(); ++index) {
        const std::string& name = names[index];
        std::string key = Lower(name);
        // Skips zip directory entries (ending in '/'), names already written and dropped parts.
        if (name.empty() || name.back() == '/' || written.count(key) > 0 ||
            dropped_.count(key) > 0) {
          continue;
        }
        written.insert(key);
        // A rewritten part takes the old entry's place. Anything else, copied sheets included,
        // goes over as the original compressed entry, found by its index.
        if (auto found = new_parts.find(key); found != new_parts.end()) {
          auto& [part, contents] = parts_[found->second];
          AddPart(writer, part, std::move(contents));
        } else {
          writer.Copy(name, original->Archive(), static_cast<int64_t>(index));
        }
      }
    }
    // Parts new to the package follow, in the order the saver produced them.
    for (auto& [part, contents] : parts_) {
      if (written.insert(Lower(part)).second) AddPart(writer, part, std::move(contents));
    }
    return writer.Finish();
  }

 private:
  // Parts compressed while being written go in already deflated; the contents passed in for them
  // are only the empty placeholder.
  void AddPart(PackageWriter& writer, const std::string& part, std::string contents) {
    if (auto found = deflated_.find(Lower(part)); found != deflated_.end()) {
      writer.AddDeflated(part, std::move(found->second));
    } else {
      writer.Add(part, std::move(contents));
    }
  }

  // Returns the stem plus extension, or the first numbered name not taken, and marks the result
  // taken. With xl/styles.xml taken this gives xl/styles2.xml.
  static std::string FreePart(std::set<std::string>& taken, const std::string& stem,
                              const std::string& extension) {
    std::string part = stem + extension;
    for (int n = 2; taken.count(Lower(part)) > 0; ++n) part = stem + std::to_string(n) + extension;
    taken.insert(Lower(part));
    return part;
  }

  // The loaded sheets whose parts can be copied as they were: unchanged since loading, still
  // in the package, and selected as a tab exactly when they were.
  std::set<const excel::Worksheet*> CopiedSheets(Package* original) const {
    std::set<const excel::Worksheet*> out;
    if (original == nullptr) return out;
    std::set<std::string> parts;
    const auto& sheets = book_.GetWorksheets();
    for (int i = 1; i <= sheets.Count(); ++i) {
      const excel::Worksheet& sheet = sheets.Item(i);
      const auto* sheet_state = dynamic_cast<const SheetState*>(sheet.FileState());
      // Only the first sheet with a given part can be copied; a later sheet sharing that part is
      // written anew.
      if (sheet_state == nullptr || !parts.insert(Lower(sheet_state->part)).second) continue;
      if (sheet.ChangedSinceLoad() || !original->Has(sheet_state->part)) continue;
      // The copied part carries its own tabSelected flag, so it is usable only while that flag
      // still matches whether the sheet is active.
      if (LoadedTabSelected(*sheet_state) != (&sheet == book_.ActiveSheet())) continue;
      out.insert(&sheet);
    }
    return out;
  }

  // Reads the first sheetView of the last sheetViews child. No view means not selected, and only
  // "1" or "true" count as selected.
  static bool LoadedTabSelected(const SheetState& state) {
    const XmlNode* views = nullptr;
    for (const auto& child : state.root.children) {
      if (!child.IsText() && child.Local() == "sheetViews") views = &child;
    }
    const XmlNode* view = views != nullptr ? views->Child("sheetView") : nullptr;
    if (view == nullptr) return false;
    std::string selected = view->AttrOr("tabSelected", "0");
    return selected == "1" || selected == "true";
  }

  // Copied parts refer to shared texts by their loaded index: those items keep it.
  static void KeepSharedTexts(const std::set<const excel::Worksheet*>& copied, Package* original,
                              const WorkbookState& state, SharedStringsWriter& writer) {
    // used[i] is set when any copied sheet refers to loaded item i, and references totals their
    // shared-text cells. With no references, the writer keeps no loaded items.
    std::vector<bool> used;
    uint64_t references = 0;
    for (const excel::Worksheet* sheet : copied) {
      const auto& sheet_state = dynamic_cast<const SheetState&>(*sheet->FileState());
      if (sheet_state.shared_texts.size() > used.size())
        used.resize(sheet_state.shared_texts.size());
      for (size_t i = 0; i < sheet_state.shared_texts.size(); ++i) {
        if (sheet_state.shared_texts[i]) used[i] = true;
      }
      references += sheet_state.shared_text_cells;
    }
    if (references == 0) return;
    writer.KeepLoaded(ReadSharedStrings(*original, state.shared_strings_part), used, references);
  }

  std::vector<XmlNode> NameElements(const WorkbookState& state,
                                    const std::map<const excel::Worksheet*, int>& sheet_index,
                                    const std::map<uint64_t, int>& file_index) {
    std::vector<XmlNode> out;
    std::string name_tag = state.workbook_root.Prefix() + "definedName";
    const excel::Names& names = book_.GetNames();
    for (int i = 1; i <= names.Count(); ++i) {
      const excel::Name& name = names.Item(i);
      XmlNode element;
      element.name = name_tag;
      const std::string& local = name.LocalName();
      // Built-in names get the "_xlnm." prefix back, so Print_Area is written as _xlnm.Print_Area.
      element.SetAttr("name", IsBuiltinName(local) ? "_xlnm." + local : local);
      if (name.Scope() != nullptr) {
        auto found = sheet_index.find(name.Scope());
        // A name scoped to a sheet that is not written as a worksheet is left out.
        if (found == sheet_index.end()) continue;
        element.SetAttr("localSheetId", std::to_string(found->second));
      }
      if (!name.Visible()) element.SetAttr("hidden", "1");
      uint64_t scope_serial = 0;
      if (name.Scope() != nullptr) {
        const auto* scope_state = dynamic_cast<const SheetState*>(name.Scope()->FileState());
        // Workbook-level names look up serial 0. A scope sheet without file state gets all ones,
        // which keeps it apart from that 0.
        scope_serial = scope_state != nullptr ? scope_state->serial : ~uint64_t{0};
      }
      // Attributes kept from the file are found by scope and upper-cased name, so a name whose
      // case changed still gets them.
      auto kept = state.name_attributes.find({scope_serial, excel::UpperCase(local)});
      if (kept != state.name_attributes.end()) {
        for (const auto& [key, value] : kept->second) element.attributes.emplace_back(key, value);
      }
      XmlNode text;
      const std::string& refers_to = name.RefersTo();
      // The file stores the formula without its leading '=': "=Sheet1!$A$1" becomes Sheet1!$A$1.
      text.text = !refers_to.empty() && refers_to[0] == '=' ? refers_to.substr(1) : refers_to;
      element.children.push_back(std::move(text));
      out.push_back(std::move(element));
    }
    // Names kept as raw elements are written back as loaded, after the model's names. Their
    // localSheetId is recomputed from the new sheet positions and goes after the first attribute.
    for (const auto& raw : state.raw_names) {
      XmlNode element = raw.element;
      if (raw.scope_serial != 0) {
        auto found = file_index.find(raw.scope_serial);
        if (found == file_index.end()) continue;  // its sheet was deleted
        // localSheetId goes right after the name, where writers put it.
        element.attributes.insert(element.attributes.begin() + 1,
                                  {"localSheetId", std::to_string(found->second)});
      }
      out.push_back(std::move(element));
    }
    return out;
  }

  // Held by reference, so the workbook and options must outlive the Saver.
  const excel::Workbook& book_;
  const SaveOptions& options_;
  // Parts to write, as (name, contents), in the order they were produced.
  std::vector<std::pair<std::string, std::string>> parts_;
  // Lower-cased names of loaded parts left out of the new package.
  std::set<std::string> dropped_;
  std::map<std::string, DeflatedPart> deflated_;  // lower-cased part -> compressed markup
};

}  // namespace

std::string SaveWorkbookToBytes(const excel::Workbook& workbook, const std::string& file_label,
                                const SaveOptions& options) {
  // Errors naming a part, and running out of memory, become an XlsxError naming the file; other
  // exceptions pass through.
  try {
    return Saver(workbook, options).Save();
  } catch (const PartError& e) {
    throw XlsxError(file_label, e.Part(), "cannot save: " + std::string(e.what()));
  } catch (const std::bad_alloc&) {
    throw XlsxError(file_label, "", "cannot save: not enough memory");
  }
}

void SaveWorkbook(excel::Workbook& workbook, const std::string& path, const SaveOptions& options) {
  // The whole package is built in memory before the disk is touched, so an error here leaves the
  // file alone.
  std::string bytes = SaveWorkbookToBytes(workbook, path, options);
  auto* state = dynamic_cast<WorkbookState*>(workbook.FileState());
  try {
    // The stamp is used only when this save goes, by canonical target, to the file the workbook
    // was read from.
    std::string disk_file = CanonicalTarget(path);
    // Saving over the file it came from: only over the version it read.
    const FileStamp* expected =
        state != nullptr && state->disk_stamp && state->disk_file == disk_file ? &*state->disk_stamp
                                                                               : nullptr;
    WriteFileAtomically(path, bytes, options.faults, expected);
    // After a successful write the stamp is taken from the new file, so the next save is checked
    // against this version.
    if (state != nullptr) {
      state->disk_file = disk_file;
      state->disk_stamp = StampOf(disk_file);
    }
  } catch (const std::runtime_error& e) {
    throw XlsxError(path, "", std::string("cannot save, the file is left as it was: ") + e.what());
  }
  // The name and the saved bytes are recorded only after the write succeeded, since a failed write
  // has thrown by this point.
  workbook.SetFullName(path);
  RecordSavedFile(workbook, std::move(bytes));
}

}  // namespace platform::xlsx
