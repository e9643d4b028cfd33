// Reading a worksheet part: one streaming pass over the cells, straight into the cell store,
// with the elements beside the cells kept as small trees.
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/excel/conversions.h"
#include "platform/excel/host_error.h"
#include "platform/xlsx/cell_file_data.h"
#include "platform/xlsx/cell_reference.h"
#include "platform/xlsx/fast_xml_reader.h"
#include "platform/xlsx/formula_text.h"
#include "platform/xlsx/package.h"
#include "platform/xlsx/worksheet_part.h"
#include "platform/xlsx/xlsx_error.h"
#include "platform/xlsx/xml_node.h"
#include "platform/xlsx/xml_reader.h"

namespace platform::xlsx {
namespace {

constexpr double kDays1904 = 1462;  // serial of 1904-01-01 in the 1900 date system

enum class CellType { Number, Shared, FormulaText, Inline, Boolean, Error, IsoDate };

// "2024-03-05T10:20:30.5Z", "2024-03-05" or "10:20:30" -> serial.
bool ParseIsoDate(std::string_view text, double* serial) {
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0;
  double second = 0;
  size_t pos = 0;
  auto number = [&](size_t width, int* out) {
    if (pos + width > text.size()) return false;
    auto r = std::from_chars(text.data() + pos, text.data() + pos + width, *out);
    if (r.ec != std::errc() || r.ptr != text.data() + pos + width) return false;
    pos += width;
    return true;
  };
  bool has_date = text.size() >= 10 && text[4] == '-';
  if (has_date) {
    if (!number(4, &year) || text[pos++] != '-' || !number(2, &month) || text[pos++] != '-' ||
        !number(2, &day)) {
      return false;
    }
    if (pos < text.size() && (text[pos] == 'T' || text[pos] == ' ')) ++pos;
  } else if (!text.empty() && text[0] == 'T') {
    ++pos;
  }
  if (pos < text.size() && text[pos] != 'Z') {
    if (!number(2, &hour) || pos >= text.size() || text[pos++] != ':' || !number(2, &minute)) {
      return false;
    }
    if (pos < text.size() && text[pos] == ':') {
      ++pos;
      const char* end = text.data() + text.size();
      auto r = std::from_chars(text.data() + pos, end, second);
      if (r.ec != std::errc()) return false;
      pos = static_cast<size_t>(r.ptr - text.data());
    }
  }
  if (pos < text.size() && text[pos] == 'Z') ++pos;
  if (pos != text.size() || month < 1 || month > 12 || day < 1 || day > 31) return false;
  *serial = excel::SerialFromYmd(year, month, day) + (hour * 3600 + minute * 60 + second) / 86400.0;
  return true;
}

std::string CellName(int row, int column) {
  std::string out;
  AppendCellRef(out, row, column);
  return out;
}

class WorksheetHandler : public XmlHandler {
 public:
  WorksheetHandler(SheetLoadContext& context, const std::string& part, excel::Worksheet& sheet,
                   SheetState& state)
      : context_(context), part_(part), sheet_(sheet), store_(sheet.Store()), state_(state),
        tree_(part) {}

  void StartElement(std::string_view name, const char** attributes) override {
    int depth = ++depth_;
    if (tree_.Open()) {
      tree_.Start(name, attributes);
      return;
    }
    if (depth >= 5 && in_cell_) {
      CellChildStart(name, attributes, depth);
      return;
    }
    switch (depth) {
      case 1:
        state_.root.name = std::string(name);
        for (const char** a = attributes; *a != nullptr; a += 2) {
          state_.root.attributes.emplace_back(a[0], a[1]);
        }
        return;
      case 2:
        if (LocalName(name) == "sheetData") {
          in_sheet_data_ = true;
          XmlNode placeholder;
          placeholder.name = std::string(name);
          for (const char** a = attributes; *a != nullptr; a += 2) {
            placeholder.attributes.emplace_back(a[0], a[1]);
          }
          state_.root.children.push_back(std::move(placeholder));
        } else {
          tree_.Start(name, attributes);
        }
        return;
      case 3:
        if (in_sheet_data_ && LocalName(name) == "row") RowStart(attributes);
        return;
      case 4:
        if (in_row_ && LocalName(name) == "c") CellStart(name, attributes);
        return;
      default:
        return;
    }
  }

  void EndElement(std::string_view name) override {
    int depth = depth_--;  // the depth the element had
    if (tree_.Open()) {
      tree_.End();
      if (!tree_.Open()) TopLevelElement(tree_.TakeRoot());
      return;
    }
    if (in_cell_) {
      if (depth == 4) {
        CellEnd();
      } else {
        CellChildEnd(name, depth);
      }
      return;
    }
    if (depth == 3 && in_row_) in_row_ = false;
    if (depth == 2 && in_sheet_data_) in_sheet_data_ = false;
  }

  void Text(const char* data, size_t length) override {
    if (tree_.Open()) {
      tree_.Text(data, length);
      return;
    }
    if (!in_cell_) return;
    if (recording_) XmlWriter::AppendEscaped(data_.inner, std::string_view(data, length), false);
    switch (collecting_) {
      case Collect::Value: value_.append(data, length); break;
      case Collect::Formula: formula_.append(data, length); break;
      case Collect::Inline: inline_.append(data, length); break;
      case Collect::None: break;
    }
  }

 private:
  enum class Collect { None, Value, Formula, Inline };

  [[noreturn]] void Fail(const std::string& reason) { throw PartError(part_, reason); }

  void RowStart(const char** attributes) {
    in_row_ = true;
    int row = last_row_ + 1;
    std::string extra;
    for (const char** a = attributes; *a != nullptr; a += 2) {
      std::string_view key = a[0];
      if (key == "r") {
        long r = 0;
        auto result = std::from_chars(a[1], a[1] + std::strlen(a[1]), r);
        if (result.ec != std::errc() || r < 1 || r > excel::kMaxRows) {
          Fail(std::string("row number \"") + a[1] + "\" lies outside the sheet (rows 1 to " +
               std::to_string(excel::kMaxRows) + ")");
        }
        row = static_cast<int>(r);
      } else if (key == "spans") {
        const char* colon = std::strchr(a[1], ':');
        if (colon != nullptr) {
          int first = std::atoi(a[1]);
          int last = std::atoi(colon + 1);
          if (first >= 1 && last >= first && last <= excel::kMaxColumns) {
            reserve_ = last - first + 1;
          }
        }
      } else {
        XmlWriter writer(&extra);
        writer.Attr(a[0], a[1]);
      }
    }
    if (row > excel::kMaxRows) {
      Fail("row " + std::to_string(row) + " lies outside the sheet (rows 1 to " +
           std::to_string(excel::kMaxRows) + ")");
    }
    row_ = row;
    last_row_ = row;
    last_column_ = 0;
    // Rows are filled left to right: room for the cells the spans hint names, or else for as
    // many as the previous row had, saves regrowing every row.
    if (reserve_ == 0) reserve_ = cells_in_row_;
    if (reserve_ > 0) store_.ReserveRow(row, reserve_);
    reserve_ = 0;
    cells_in_row_ = 0;
    if (!extra.empty()) state_.row_attributes.emplace_back(row, std::move(extra));
  }

  void CellStart(std::string_view name, const char** attributes) {
    in_cell_ = true;
    recording_ = false;
    needs_data_ = false;
    has_value_ = false;
    has_formula_ = false;
    shared_index_ = -1;
    shared_ref_ = false;
    collecting_ = Collect::None;
    value_.clear();
    formula_.clear();
    inline_.clear();
    data_.attributes.clear();
    data_.type.clear();
    data_.inner.clear();
    data_.rich.clear();
    data_.shared_group = -1;
    type_ = CellType::Number;
    type_text_.clear();
    style_ = 0;
    cell_prefix_.assign(name.substr(0, name.size() - 1));  // "x:" for "x:c"
    int row = row_;
    int column = last_column_ + 1;
    bool has_ref = false;
    for (const char** a = attributes; *a != nullptr; a += 2) {
      const char* key = a[0];
      const char* value = a[1];
      if (key[0] == 'r' && key[1] == '\0') {
        has_ref = true;
        RefStatus status = ParseCellRef(value, &row, &column);
        if (status == RefStatus::OutOfRange) {
          Fail(std::string("cell reference \"") + value +
               "\" lies outside the sheet (at most 1048576 rows and 16384 columns)");
        }
        if (status != RefStatus::Ok) Fail(std::string("malformed cell reference \"") + value + "\"");
      } else if (key[0] == 's' && key[1] == '\0') {
        long s = 0;
        auto result = std::from_chars(value, value + std::strlen(value), s);
        if (result.ec != std::errc() || s < 0 || s > 0xFFFFFF) {
          Fail(std::string("malformed style index \"") + value + "\"");
        }
        style_ = StyleOf(static_cast<int>(s));
      } else if (key[0] == 't' && key[1] == '\0') {
        type_text_ = value;
        if (type_text_ == "s") {
          type_ = CellType::Shared;
        } else if (type_text_ == "n") {
          type_ = CellType::Number;
        } else if (type_text_ == "str") {
          type_ = CellType::FormulaText;
        } else if (type_text_ == "inlineStr") {
          type_ = CellType::Inline;
          recording_ = true;
        } else if (type_text_ == "b") {
          type_ = CellType::Boolean;
        } else if (type_text_ == "e") {
          type_ = CellType::Error;
        } else if (type_text_ == "d") {
          type_ = CellType::IsoDate;
          recording_ = true;
          needs_data_ = true;
        } else {
          Fail(std::string("unknown cell type \"") + value + "\"");
        }
      } else {
        XmlWriter writer(&data_.attributes);
        writer.Attr(key, value);
        recording_ = true;
        needs_data_ = true;
      }
    }
    if (!has_ref && column > excel::kMaxColumns) {
      Fail("row " + std::to_string(row) + " holds more than 16384 cells");
    }
    // Writers put cells in order; each one out of order costs an insertion into its row, so a
    // file of many is refused rather than left to run for hours.
    if (row < previous_row_ || (row == previous_row_ && column <= previous_column_)) {
      if (++cells_out_of_order_ > kMaxCellsOutOfOrder) {
        Fail("more than " + std::to_string(kMaxCellsOutOfOrder) + " cells are out of order");
      }
    }
    previous_row_ = row;
    previous_column_ = column;
    cell_row_ = row;
    cell_column_ = column;
    last_column_ = column;
    ++cells_in_row_;
    if (row != row_) {  // a cell naming another row than its own: take it at its word
      row_ = row;
      last_row_ = std::max(last_row_, row);
    }
  }

  uint32_t StyleOf(int xf) {
    if (xf == 0) return 0;
    auto found = context_.style_of_xf.find(xf);
    if (found != context_.style_of_xf.end()) return found->second;
    excel::CellStyle style;
    style.base_xf = xf;
    uint32_t index = context_.style_table->Intern(style);
    context_.style_of_xf.emplace(xf, index);
    return index;
  }

  void StartRecording() {
    if (recording_) return;
    recording_ = true;
    if (has_value_) {  // a value element already passed: put it into the markup
      data_.inner += '<' + cell_prefix_ + "v>";
      XmlWriter::AppendEscaped(data_.inner, value_, false);
      data_.inner += "</" + cell_prefix_ + "v>";
    }
  }

  void CellChildStart(std::string_view name, const char** attributes, int depth) {
    std::string_view local = LocalName(name);
    if (depth == 5) {
      if (local == "v") {
        collecting_ = Collect::Value;
        has_value_ = true;
        value_.clear();
      } else if (local == "f") {
        StartRecording();
        needs_data_ = true;
        has_formula_ = true;
        collecting_ = Collect::Formula;
        const char* t = FindAttribute(attributes, "t");
        if (t != nullptr && std::strcmp(t, "shared") == 0) {
          const char* si = FindAttribute(attributes, "si");
          if (si != nullptr) shared_index_ = std::atoi(si);
          shared_ref_ = FindAttribute(attributes, "ref") != nullptr;
        }
      } else if (local == "is") {
        StartRecording();
        has_value_ = true;
      } else {
        StartRecording();
        needs_data_ = true;
      }
    } else if (type_ == CellType::Inline) {
      // Inside <is>: texts of the item and of its runs, not of phonetic runs.
      if (depth == 6 && local != "t") needs_data_ = true;  // rich inline text
      if (depth == 6 && local == "rPh") in_phonetic_ = true;
      collecting_ = local == "t" && !in_phonetic_ ? Collect::Inline : Collect::None;
    }
    if (recording_) {
      XmlWriter writer(&data_.inner);
      writer.Open(name);
      for (const char** a = attributes; *a != nullptr; a += 2) writer.Attr(a[0], a[1]);
      writer.EndOpen();
    }
  }

  void CellChildEnd(std::string_view name, int depth) {
    if (depth == 6 && LocalName(name) == "rPh") in_phonetic_ = false;
    collecting_ = Collect::None;
    if (recording_) {
      data_.inner += "</";
      data_.inner += name;
      data_.inner += '>';
    }
  }

  // Counts text the cells will hold (values, formulas, kept markup) against the cap.
  void CountText(size_t bytes) {
    context_.text_bytes += bytes;
    if (context_.text_bytes > context_.max_text_bytes) {
      Fail("the cells' texts add up to more than " + SizeText(context_.max_text_bytes) +
           " (shared texts repeated over many cells); refused");
    }
  }

  void AddText(excel::Cell& cell, std::string_view text) {
    CountText(text.size());
    cell.SetText(text);
  }

  void CellEnd() {
    in_cell_ = false;
    collecting_ = Collect::None;
    excel::Cell& cell = store_.Upsert(cell_row_, cell_column_);
    cell.SetStyle(style_);
    switch (type_) {
      case CellType::Number:
        if (has_value_) {
          double number = 0;
          const char* begin = value_.data();
          const char* end = begin + value_.size();
          while (begin < end && (*begin == ' ' || *begin == '\n' || *begin == '\t')) ++begin;
          while (end > begin && (end[-1] == ' ' || end[-1] == '\n' || end[-1] == '\t')) --end;
          auto result = std::from_chars(begin, end, number);
          if (begin == end && has_formula_) break;  // a formula not yet calculated
          if (result.ec != std::errc() || result.ptr != end || !std::isfinite(number)) {
            Fail("cell " + CellName(cell_row_, cell_column_) + " holds \"" + value_.substr(0, 40) +
                 "\", which is no number");
          }
          if (context_.styles->IsDateXf(XfOfStyle())) {
            cell.SetDate(context_.date1904 ? number + kDays1904 : number);
          } else {
            cell.SetNumber(number);
          }
        }
        break;
      case CellType::Shared: {
        if (!has_value_) break;
        long index = -1;
        auto result = std::from_chars(value_.data(), value_.data() + value_.size(), index);
        const SharedStringTable& texts = *context_.shared_strings;
        if (result.ec != std::errc() || index < 0 || static_cast<size_t>(index) >= texts.Size()) {
          Fail("cell " + CellName(cell_row_, cell_column_) + " refers to shared text \"" +
               value_.substr(0, 40) + "\", which does not exist");
        }
        AddText(cell, texts.Text(static_cast<size_t>(index)));
        if (state_.shared_texts.empty()) state_.shared_texts.resize(texts.Size());
        state_.shared_texts[static_cast<size_t>(index)] = true;
        ++state_.shared_text_cells;
        auto rich = context_.shared_strings->rich_markup.find(static_cast<uint32_t>(index));
        if (rich != context_.shared_strings->rich_markup.end()) {
          data_.rich = rich->second;
          needs_data_ = true;
        }
        break;
      }
      case CellType::FormulaText:
        AddText(cell, DecodeEscapedText(value_));
        break;
      case CellType::Inline:
        // No <is> at all (as openpyxl writes an empty text) is a cell without a value, as
        // other readers take it; <is><t/></is> is a text of no characters.
        if (has_value_) AddText(cell, DecodeEscapedText(inline_));
        break;
      case CellType::Boolean:
        if (has_value_) cell.SetBoolean(value_ == "1" || value_ == "true" || value_ == "TRUE");
        break;
      case CellType::Error: {
        if (!has_value_) break;
        excel::CellError error;
        if (!excel::ParseErrorText(value_, &error)) {
          error = excel::CellError::NA;  // an error value newer than the model knows
          StartRecording();
          needs_data_ = true;
        }
        cell.SetValue(excel::Variant(error));
        break;
      }
      case CellType::IsoDate: {
        double serial = 0;
        if (has_value_ && !ParseIsoDate(value_, &serial)) {
          Fail("cell " + CellName(cell_row_, cell_column_) + " holds \"" + value_.substr(0, 40) +
               "\", which is no date");
        }
        if (has_value_) cell.SetDate(serial);
        break;
      }
    }
    if (has_formula_) {
      ++state_.formula_cells;
      if (shared_index_ >= 0 && shared_ref_ && !formula_.empty()) {
        state_.shared_masters[shared_index_] = {cell_row_, cell_column_};
        shared_formulas_[shared_index_] = {cell_row_, cell_column_, formula_};
      } else if (shared_index_ >= 0 && formula_.empty()) {
        data_.shared_group = shared_index_;
        auto master = shared_formulas_.find(shared_index_);
        // Longer formulas than the host allows (8192 characters) are not translated: their
        // dependents keep the shared markup only.
        if (master != shared_formulas_.end() && master->second.text.size() <= 8192) {
          formula_ = ShiftSharedFormula(master->second.text, cell_row_ - master->second.row,
                                  cell_column_ - master->second.column);
        }
      }
    }
    if (needs_data_ || has_formula_) {
      if (recording_ && !data_.inner.empty()) data_.type = type_text_;
      excel::CellExtra& extra = store_.MutableExtra(cell_row_, cell_column_);
      if (has_formula_) extra.formula = formula_;
      extra.file_data = data_.Encode();
      CountText(extra.formula.size() + extra.file_data.size());
    }
  }

  int XfOfStyle() const {
    return style_ == 0 ? 0 : context_.style_table->Get(style_).base_xf;
  }

  void TopLevelElement(XmlNode node) {
    std::string_view local = node.Local();
    if (local == "dimension") {
      // The used range the writer recorded: room for its rows up front spares regrowing the
      // row table of a large sheet many times over. Only a hint; a wrong one changes nothing.
      excel::Area used;
      if (ParseAreaRef(node.AttrOr("ref", ""), &used) == RefStatus::Ok) {
        store_.ReserveRows(used.last_row);
      }
      node.attributes.clear();
    } else if (local == "mergeCells") {
      std::vector<excel::Area> areas;
      for (const auto& child : node.children) {
        if (child.IsText() || child.Local() != "mergeCell") continue;
        excel::Area area;
        std::string ref = child.AttrOr("ref", "");
        if (ParseAreaRef(ref, &area) != RefStatus::Ok) {
          Fail("malformed merged area \"" + ref + "\"");
        }
        if (area.Rows() == 1 && area.Columns() == 1) continue;  // a single cell merges nothing
        areas.push_back(area);
      }
      try {
        sheet_.AddMergedAreas(areas);
      } catch (const excel::HostError& e) {
        Fail(e.what());
      }
      node.children.clear();
    } else if (local == "cols") {
      int covered = 0;
      for (const auto& child : node.children) {
        if (child.IsText() || child.Local() != "col") continue;
        int first = std::atoi(child.AttrOr("min", "0").c_str());
        int last = std::atoi(child.AttrOr("max", "0").c_str());
        if (first < 1 || last < first) continue;
        last = std::min(last, excel::kMaxColumns);
        // Column descriptions do not overlap, so together they cover at most every column once.
        covered += std::max(0, last - first + 1);
        if (covered > excel::kMaxColumns) Fail("the column descriptions overlap");
        const std::string* width = child.Attr("width");
        if (width == nullptr) continue;
        double value = std::strtod(width->c_str(), nullptr);
        for (int c = first; c <= last; ++c) sheet_.SetColumnWidth(c, value);
      }
      state_.loaded_widths = sheet_.ColumnWidths();
    } else if (local == "sheetViews") {
      ReadSelection(node);
    } else if (local == "autoFilter") {
      excel::Area area;
      if (ParseAreaRef(node.AttrOr("ref", ""), &area) == RefStatus::Ok) {
        sheet_.SetAutoFilterArea(area);
        state_.loaded_autofilter = area;
      }
    } else if (local == "dataValidations") {
      ReadValidations(node);
    }
    state_.root.children.push_back(std::move(node));
  }

  void ReadSelection(const XmlNode& views) {
    const XmlNode* view = views.Child("sheetView");
    if (view == nullptr) return;
    std::string active_pane = "topLeft";
    if (const XmlNode* pane = view->Child("pane")) active_pane = pane->AttrOr("activePane", "topLeft");
    for (const auto& child : view->children) {
      if (child.IsText() || child.Local() != "selection") continue;
      if (child.AttrOr("pane", "topLeft") != active_pane) continue;
      int row = 1, column = 1;
      ParseCellRef(child.AttrOr("activeCell", "A1"), &row, &column);
      std::vector<excel::Area> areas;
      excel::Area area{row, column, row, column};
      if (ParseSqref(child.AttrOr("sqref", ""), &areas) && !areas.empty()) area = areas.front();
      sheet_.SetSelection(area, row, column);
      state_.loaded_selection = area;
      state_.loaded_active_row = row;
      state_.loaded_active_column = column;
      return;
    }
  }

  void ReadValidations(XmlNode& node) {
    for (auto& child : node.children) {
      if (child.IsText() || child.Local() != "dataValidation") continue;
      size_t element = state_.validation_elements.size();
      state_.validation_elements.push_back(child);
      if (child.AttrOr("type", "none") != "list") continue;
      const XmlNode* f1 = child.Child("formula1");
      if (f1 == nullptr) continue;
      std::string formula1 = ListFormulaToModel(f1->InnerText());
      std::vector<excel::Area> areas;
      if (!ParseSqref(child.AttrOr("sqref", ""), &areas)) continue;
      for (const auto& area : areas) {
        sheet_.MutableValidations().push_back({area, formula1});
        state_.list_validations.push_back({area, formula1, element});
      }
    }
    node.children.clear();
  }

 private:
  struct SharedFormula {
    int row;
    int column;
    std::string text;
  };

  SheetLoadContext& context_;
  const std::string& part_;
  excel::Worksheet& sheet_;
  excel::CellStore& store_;
  SheetState& state_;
  int depth_ = 0;
  XmlTreeBuilder tree_;
  bool in_sheet_data_ = false;
  bool in_row_ = false;
  bool in_cell_ = false;
  bool in_phonetic_ = false;
  bool recording_ = false;
  bool needs_data_ = false;
  bool has_value_ = false;
  bool has_formula_ = false;
  bool shared_ref_ = false;
  int shared_index_ = -1;
  int row_ = 0;
  int last_row_ = 0;
  int last_column_ = 0;
  int reserve_ = 0;
  int cells_in_row_ = 0;
  int previous_row_ = 0;
  int previous_column_ = 0;
  int cells_out_of_order_ = 0;
  static constexpr int kMaxCellsOutOfOrder = 1 << 16;
  int cell_row_ = 0;
  int cell_column_ = 0;
  uint32_t style_ = 0;
  CellType type_ = CellType::Number;
  std::string type_text_;
  std::string cell_prefix_;
  Collect collecting_ = Collect::None;
  std::string value_;
  std::string formula_;
  std::string inline_;
  CellFileData data_;
  std::map<int, SharedFormula> shared_formulas_;
};

}  // namespace

void ReadWorksheet(SheetLoadContext& context, const std::string& part, excel::Worksheet& sheet,
                   SheetState& state) {
  WorksheetHandler handler(context, part, sheet, state);
  FastXmlReader reader(handler, part);
  context.package->Stream(part, [&](const char* data, size_t n) { reader.Feed(data, n, false); });
  reader.Feed(nullptr, 0, true);
}

}  // namespace platform::xlsx
