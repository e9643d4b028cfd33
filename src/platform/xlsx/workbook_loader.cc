// LoadWorkbook: from the package's entry relationships to the workbook part, its styles and
// shared texts, then every sheet, the names and the views.
#include "platform/xlsx/workbook_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/excel/host_error.h"
#include "platform/excel/unicode.h"
#include "platform/xlsx/file_state.h"
#include "platform/xlsx/workbook_part.h"
#include "platform/xlsx/worksheet_part.h"
#include "platform/xlsx/xlsx_error.h"

namespace platform::xlsx {
namespace {

// A package without this part is refused before anything else is read.
constexpr char kContentTypesPart[] = "[Content_Types].xml";

// Holds the inputs of one load. options_ is a reference, so the LoadOptions passed in must outlive
// Load. The free function below keeps the Loader a temporary for exactly that reason.
class Loader {
 public:
  Loader(std::shared_ptr<const std::string> bytes, const std::string& label,
         excel::Application& app, const LoadOptions& options)
      : bytes_(std::move(bytes)), label_(label), app_(app), options_(options) {}

  // Reads in dependency order: content types, the root relationships to find the workbook part,
  // then the workbook and its relationships, styles, shared strings, sheets, visibility, names and
  // the active sheet. The state is moved into the book only at the end, so any throw leaves no
  // half-built workbook.
  std::unique_ptr<excel::Workbook> Load() {
    Package package(bytes_, options_.package);
    auto state = std::make_unique<WorkbookState>();
    state->package_bytes = bytes_;
    if (!package.Has(kContentTypesPart)) {
      throw PartError(kContentTypesPart,
                      "the part is missing, so the file is no Office Open XML package");
    }
    state->content_types = ContentTypes::Parse(package.Read(kContentTypesPart), kContentTypesPart);
    if (package.Has("_rels/.rels")) {
      state->root_rels = Relationships::Parse(package.Read("_rels/.rels"), "_rels/.rels");
      if (const Relationship* main = state->root_rels.FindByKind("officeDocument")) {
        // Without _rels/.rels or an officeDocument relationship, workbook_part keeps the value
        // WorkbookState starts with.
        state->workbook_part = ResolveTarget("", main->target);
      }
    }
    const std::string& wb_part = state->workbook_part;
    std::string type = state->content_types.TypeOf(wb_part);
    // Catches word-processing and presentation packages early with a message naming what they are.
    // The "word" substring picks between the two.
    if (type.find("wordprocessingml") != std::string::npos ||
        type.find("presentationml") != std::string::npos) {
      throw PartError(wb_part,
                      "the package is a " +
                          std::string(type.find("word") != std::string::npos ? "text document"
                                                                             : "presentation") +
                          ", not a workbook");
    }
    if (!package.Has(wb_part)) throw PartError(wb_part, "the workbook part is missing");
    state->workbook_root = ParseXmlTree(package.Read(wb_part), wb_part);
    XmlNode& root = state->workbook_root;
    if (root.Local() != "workbook") {
      throw PartError(wb_part, "the main part holds <" + root.name + ">, not a workbook");
    }
    // Prefix() includes its trailing colon. A root "x:workbook" has prefix "x:", which gives
    // "xmlns:x", while an unprefixed root gives "xmlns". A missing attribute keeps the earlier
    // main_namespace.
    std::string ns_attribute = root.Prefix().empty()
                                   ? std::string("xmlns")
                                   : "xmlns:" + root.Prefix().substr(0, root.Prefix().size() - 1);
    state->main_namespace = root.AttrOr(ns_attribute, state->main_namespace);
    // The Strict variant of the format uses namespaces under purl.oclc.org.
    state->strict = state->main_namespace.find("purl.oclc.org") != std::string::npos;
    state->date1904 = UsesDate1904(root);

    std::string rels_part = RelsPartOf(wb_part);
    if (package.Has(rels_part)) {
      state->workbook_rels = Relationships::Parse(package.Read(rels_part), rels_part);
    }
    if (const Relationship* rel = state->workbook_rels.FindByKind("styles")) {
      std::string part = ResolveTarget(wb_part, rel->target);
      if (package.Has(part)) {
        state->styles_part = part;
        state->styles = Styles::Parse(package.Read(part), part);
      }
    }
    // A missing or unresolved styles part still gives the sheets a style table, with cell format 0
    // as the only format.
    if (state->styles_part.empty()) state->styles = Styles::Default();
    // shared_strings lives only for this call. The context points at it, so it must stay alive
    // while the sheets are read in the loop below.
    SharedStringTable shared_strings;
    if (const Relationship* rel = state->workbook_rels.FindByKind("sharedStrings")) {
      std::string part = ResolveTarget(wb_part, rel->target);
      if (package.Has(part)) {
        state->shared_strings_part = part;
        shared_strings = ReadSharedStrings(package, part);
      }
    }

    auto book = std::make_unique<excel::Workbook>(app_, label_);
    SheetLoadContext context;
    context.package = &package;
    context.styles = &state->styles;
    context.shared_strings = &shared_strings;
    context.style_table = &book->Styles();
    context.date1904 = state->date1904;
    context.max_text_bytes = options_.max_cell_text_bytes;

    // Sheets in file order; file_index -> (worksheet or nullptr for an opaque sheet, serial).
    std::vector<std::pair<excel::Worksheet*, uint64_t>> file_sheets;
    // Hidden states are applied only after every sheet is appended, so hiding an early sheet is
    // not refused for being the only visible one.
    std::vector<std::pair<excel::Worksheet*, std::string>> visibility;
    // Stored with each opaque sheet as the serial of the last worksheet loaded before it, or 0 if
    // there is none.
    uint64_t last_serial = 0;
    for (const XmlNode* element : SheetElements(root)) {
      std::string name = element->AttrOr("name", "");
      std::string id = SheetRelationshipId(*element);
      const Relationship* rel = state->workbook_rels.FindById(id);
      if (rel == nullptr) {
        throw PartError(wb_part, "sheet \"" + name + "\" refers to relationship \"" + id +
                                     "\", which does not exist");
      }
      // Every sheet element takes a serial in file order, whether it is a worksheet or not.
      uint64_t serial = state->next_serial++;
      // Relationships of other kinds, such as chart sheets, are kept as their workbook element and
      // are not loaded into the model.
      if (!IsKind(rel->type, "worksheet")) {
        state->opaque_sheets.push_back({*element, last_serial, serial});
        file_sheets.emplace_back(nullptr, serial);
        continue;
      }
      std::string part = ResolveTarget(wb_part, rel->target);
      if (!package.Has(part)) {
        throw PartError(part, "the part of sheet \"" + name + "\" is missing from the package");
      }
      excel::Worksheet* sheet = nullptr;
      try {
        sheet = &book->GetWorksheets().Append(name);
      } catch (const excel::HostError& e) {
        // The model refuses some sheet names. That refusal becomes an error on the workbook part
        // that names the reason.
        throw PartError(wb_part, e.what());
      }
      auto sheet_state = std::make_unique<SheetState>();
      sheet_state->serial = serial;
      sheet_state->part = part;
      sheet_state->sheet_element = *element;
      ReadWorksheet(context, part, *sheet, *sheet_state);
      state->loaded_sheet_parts.push_back(part);
      sheet->SetFileState(std::move(sheet_state));
      file_sheets.emplace_back(sheet, serial);
      visibility.emplace_back(sheet, element->AttrOr("state", "visible"));
      last_serial = serial;
    }
    // A package whose sheets are all of other kinds is refused.
    if (book->GetWorksheets().Count() == 0)
      throw PartError(wb_part, "the workbook holds no worksheet");
    for (const auto& [sheet, value] : visibility) {
      auto wanted = value == "hidden"       ? excel::SheetVisibility::Hidden
                    : value == "veryHidden" ? excel::SheetVisibility::VeryHidden
                                            : excel::SheetVisibility::Visible;
      if (wanted == excel::SheetVisibility::Visible) continue;
      try {
        sheet->SetVisible(wanted);
      } catch (const excel::HostError&) {
        // Every worksheet hidden (the visible sheet is a chart sheet): the model keeps one
        // worksheet visible, as the host would.
      }
    }
    LoadNames(*book, *state, file_sheets);
    int tab = ActiveTab(root);
    excel::Worksheet* active = nullptr;
    // activeTab counts every sheet element in file order. A tab naming an opaque sheet gives
    // nullptr, which falls through to the first visible worksheet and then to worksheet 1.
    if (tab >= 0 && tab < static_cast<int>(file_sheets.size()))
      active = file_sheets[static_cast<size_t>(tab)].first;
    if (active == nullptr || active->Visible() != excel::SheetVisibility::Visible) {
      active = nullptr;
      for (int i = 1; i <= book->GetWorksheets().Count() && active == nullptr; ++i) {
        excel::Worksheet& sheet = book->GetWorksheets().Item(i);
        if (sheet.Visible() == excel::SheetVisibility::Visible) active = &sheet;
      }
    }
    if (active == nullptr) active = &book->GetWorksheets().Item(1);
    book->SetActiveSheet(active);
    book->MarkLoaded();
    book->SetFullName(label_);
    book->SetFileState(std::move(state));
    return book;
  }

 private:
  // Each defined name goes either into the model or, when the model cannot hold it, into raw_names
  // unchanged.
  void LoadNames(excel::Workbook& book, WorkbookState& state,
                 const std::vector<std::pair<excel::Worksheet*, uint64_t>>& file_sheets) {
    for (const XmlNode* element : DefinedNameElements(state.workbook_root)) {
      std::string name = element->AttrOr("name", "");
      std::string text = element->InnerText();
      std::string hidden = element->AttrOr("hidden", "0");
      bool visible = !(hidden == "1" || hidden == "true");
      // Stays 0 for a workbook-level name. Scoped names take the serial of their sheet.
      uint64_t scope_serial = 0;
      excel::Worksheet* scope = nullptr;
      bool unusual = false;
      if (const std::string* local = element->Attr("localSheetId")) {
        // Non-numeric text gives 0, the first sheet.
        int index = std::atoi(local->c_str());
        // A name whose scope index has no sheet is dropped.
        if (index < 0 || index >= static_cast<int>(file_sheets.size())) continue;  // dangling
        scope = file_sheets[static_cast<size_t>(index)].first;
        scope_serial = file_sheets[static_cast<size_t>(index)].second;
        if (scope == nullptr) unusual = true;  // scoped to a chart sheet
      }
      // A macro or function name is no reference: kept as it was. Other attributes the
      // model does not hold are written back beside the name.
      std::vector<std::pair<std::string, std::string>> kept;
      for (const auto& [key, value] : element->attributes) {
        if (key == "name" || key == "localSheetId" || key == "hidden") continue;
        if ((key == "function" || key == "vbProcedure" || key == "xlm") && value != "0" &&
            value != "false") {
          unusual = true;
        }
        kept.emplace_back(key, value);
      }
      // Built-in names lose their prefix, so "_xlnm.Print_Area" becomes "Print_Area".
      std::string model_name = name.rfind("_xlnm.", 0) == 0 ? name.substr(6) : name;
      if (!unusual) {
        try {
          // A sheet-scoped name is added as "Sheet!Name" so the model scopes it to that sheet.
          book.GetNames().Add(scope == nullptr ? model_name : scope->Name() + "!" + model_name,
                              "=" + text, visible);
          if (!kept.empty()) {
            // The key uses the upper-cased name, matching names regardless of case.
            state.name_attributes[{scope_serial, excel::UpperCase(model_name)}] = std::move(kept);
          }
          continue;
        } catch (const excel::HostError&) {
          // A name or reference the model refuses: kept as it was.
        }
      }
      XmlNode copy = *element;
      // The scope is carried by scope_serial, so the index that would go stale if sheets move is
      // removed.
      copy.RemoveAttr("localSheetId");
      state.raw_names.push_back({std::move(copy), scope_serial});
    }
  }

  std::shared_ptr<const std::string> bytes_;
  std::string label_;
  excel::Application& app_;
  const LoadOptions& options_;
};

}  // namespace

// Turns loader errors into XlsxError with the file label, and keeps the failing part when one is
// known. Running out of memory is reported the same way. Other exceptions pass through unchanged.
std::unique_ptr<excel::Workbook> LoadWorkbookFromBytes(std::shared_ptr<const std::string> bytes,
                                                       const std::string& file_label,
                                                       excel::Application& app,
                                                       const LoadOptions& options) {
  try {
    return Loader(std::move(bytes), file_label, app, options).Load();
  } catch (const PartError& e) {
    throw XlsxError(file_label, e.Part(), e.what());
  } catch (const excel::HostError& e) {
    throw XlsxError(file_label, "", e.what());
  } catch (const std::bad_alloc&) {
    throw XlsxError(file_label, "", "not enough memory to load the workbook");
  } catch (const std::length_error&) {
    throw XlsxError(file_label, "", "not enough memory to load the workbook");
  }
}

std::unique_ptr<excel::Workbook> ReadWorkbookFile(const std::string& path, excel::Application& app,
                                                  const LoadOptions& options) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw XlsxError(path, "", std::string("cannot open the file: ") + std::strerror(errno));
  // Closes the descriptor on every exit, including the throws below.
  std::unique_ptr<int, void (*)(int*)> closer(&fd, [](int* f) { close(*f); });
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    throw XlsxError(path, "",
                    std::string("cannot read the file: ") +
                        std::strerror(S_ISDIR(st.st_mode) ? EISDIR : errno));
  }
  // Checks the size before the buffer is allocated.
  if (static_cast<uint64_t>(st.st_size) > options.max_file_bytes) {
    throw XlsxError(path, "", "the file is larger than " + SizeText(options.max_file_bytes));
  }
  auto bytes = std::make_shared<std::string>(static_cast<size_t>(st.st_size), '\0');
  // Reads until the stat size is filled and retries on EINTR. A result of 0, such as from a file
  // that shrank after fstat, is an error.
  for (size_t done = 0; done < bytes->size();) {
    ssize_t n = read(fd, bytes->data() + done, bytes->size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw XlsxError(path, "", "cannot read the file");
    done += static_cast<size_t>(n);
  }
  auto book = LoadWorkbookFromBytes(std::move(bytes), path, app, options);
  auto* state = dynamic_cast<WorkbookState*>(book->FileState());
  state->disk_file = CanonicalTarget(path);
  // The stamp comes from the fstat taken before reading.
  state->disk_stamp = StampFrom(st);
  return book;
}

excel::Workbook& LoadWorkbook(const std::string& path, excel::Application& app,
                              const LoadOptions& options) {
  // The workbook collection takes ownership of the book, and the returned reference points into
  // it.
  return app.GetWorkbooks().Adopt(ReadWorkbookFile(path, app, options));
}

// True only when the sheet's part has a sheetProtection element whose sheet attribute is "1" or
// "true". A sheet without file state counts as unprotected.
bool SheetProtected(const excel::Worksheet& sheet) {
  const auto* state = dynamic_cast<const SheetState*>(sheet.FileState());
  if (state == nullptr) return false;
  const XmlNode* protection = state->root.Child("sheetProtection");
  if (protection == nullptr) return false;
  std::string on = protection->AttrOr("sheet", "0");
  return on == "1" || on == "true";
}

}  // namespace platform::xlsx
