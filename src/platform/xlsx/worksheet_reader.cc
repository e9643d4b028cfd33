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
#include "platform/xlsx/row_prescan.h"
#include "platform/xlsx/sheet_data_scanner.h"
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

// A number of the plain decimal form most cells hold ("-12.375"), read exactly: its digits
// make an integer of at most 2^53, which a double holds exactly, and one division by an exact
// power of ten (at most 10^22) rounds correctly. False for anything else (exponents, longer
// mantissas), which from_chars reads.
bool ParsePlainDecimal(const char* p, const char* end, double* out) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  bool negative = p < end && *p == '-';
  if (negative) ++p;
  const char* start = p;
  uint64_t mantissa = 0;
  auto digits = [&] {
    for (unsigned digit; p < end && (digit = static_cast<unsigned char>(*p) - '0') < 10; ++p) {
      mantissa = mantissa * 10 + digit;
    }
  };
  digits();
  ptrdiff_t count = p - start;
  ptrdiff_t fraction = 0;
  if (p < end && *p == '.') {
    const char* point = p++;
    digits();
    fraction = p - point - 1;
    if (fraction == 0) return false;
    count += fraction;
  }
  if (p != end || count == 0 || count > 19 || mantissa > (uint64_t{1} << 53)) return false;
  double value = static_cast<double>(mantissa);
  if (fraction > 0) value /= kPowers[fraction];
  *out = negative ? -value : value;
  return true;
}

// An index of at most nine digits, the form every index in a real file has; false for
// anything else, which from_chars reads.
bool ParseShortIndex(std::string_view text, long* out) {
  if (text.empty() || text.size() > 9) return false;
  long value = 0;
  for (char c : text) {
    unsigned digit = static_cast<unsigned char>(c) - '0';
    if (digit >= 10) return false;
    value = value * 10 + digit;
  }
  *out = value;
  return true;
}

std::string CellName(int row, int column) {
  std::string out;
  excel::AppendA1(out, row, column);
  return out;
}

// What the file's t attribute may say, with the text it is written as.
struct CellTypeName {
  std::string_view text;
  CellType type;
};
constexpr CellTypeName kCellTypes[] = {
    {"s", CellType::Shared},         {"n", CellType::Number},  {"str", CellType::FormulaText},
    {"inlineStr", CellType::Inline}, {"b", CellType::Boolean}, {"e", CellType::Error},
    {"d", CellType::IsoDate},
};

enum class Collect { None, Value, Formula, Inline };

// A cell between its <c> and </c>: what its attributes and children said so far. One lives in
// the handler and is reset for every cell, so its strings keep their room.
struct CellInProgress {
  int row = 0;
  int column = 0;
  uint32_t style = 0;
  CellType type = CellType::Number;
  std::string_view type_text;  // the t attribute as written ("" for none)
  bool has_value = false;      // a <v> or <is> came
  bool has_formula = false;
  bool recording = false;    // the inner markup is kept, for cells the model cannot hold
  bool needs_data = false;   // the cell carries file data beside its value
  bool shared_ref = false;   // a shared formula's master (it has the ref attribute)
  bool in_phonetic = false;  // inside an inline text's phonetic run
  int shared_index = -1;     // the shared formula group, -1 for none
  Collect collecting = Collect::None;
  std::string value;
  std::string formula;
  std::string inline_text;
  std::string prefix;  // "x:" for "x:c"
  CellFileData data;
  bool clean = false;  // every string above is empty

  void Reset(std::string_view element_name) {
    ResetScalars();
    clean = false;  // the events fill the strings
    value.clear();
    formula.clear();
    inline_text.clear();
    if (element_name.size() == 1) {
      prefix.clear();  // the usual "c"
    } else {
      prefix.assign(element_name.substr(0, element_name.size() - 1));
    }
    ClearData();
  }

  // For a cell of the plain shape, which leaves every string empty unless its shared text is
  // rich (`clean` false after that): they are cleared only when the cell before used them.
  void ResetPlain() {
    ResetScalars();
    if (!clean) {
      value.clear();
      formula.clear();
      inline_text.clear();
      prefix.clear();
      ClearData();
      clean = true;
    }
  }

  void ResetScalars() {
    row = column = 0;
    style = 0;
    type = CellType::Number;
    type_text = {};
    has_value = has_formula = recording = needs_data = shared_ref = in_phonetic = false;
    shared_index = -1;
    collecting = Collect::None;
  }

  void ClearData() {
    data.attributes.clear();
    data.type.clear();
    data.inner.clear();
    data.rich.clear();
    data.shared_group = -1;
  }
};

class WorksheetHandler : public XmlHandler {
 public:
  WorksheetHandler(SheetLoadContext& context, const std::string& part, excel::Worksheet& sheet,
                   SheetState& state, RowPrescan& prescan)
      : context_(context),
        part_(part),
        sheet_(sheet),
        store_(sheet.Store()),
        state_(state),
        prescan_(prescan),
        tree_(part) {}

  // Rows and cells of the plain shape skip the events: read, placed and stored in one go. A
  // row is scanned whole before any of it is stored, so that one of another shape goes to the
  // events from its start.
  size_t WholeElement(const char* begin, const char* end) override {
    if (in_row_) {
      if (depth_ != 3) return 0;
      size_t length = ScanCell(begin, end, &scanned_cell_);
      if (length != 0) StoreScanned(scanned_cell_);
      return length;
    }
    if (!in_sheet_data_ || depth_ != 2) return 0;
    // A large sheet's row may have been scanned already, on the thread inflating it.
    ScannedRowHead head;
    std::span<const ScannedCell> cells;
    size_t length = prescan_.Take(begin, end, &head, &cells);
    if (length == 0) {
      length = ScanRow(begin, end, &scanned_row_);
      if (length == 0) return 0;
      head = scanned_row_;
      cells = scanned_row_.cells;
    }
    BeginRow(head.row, head.spans_first, head.spans_last, {});
    for (const ScannedCell& cell : cells) StoreScanned(cell);
    in_row_ = false;
    return length;
  }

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
        in_cell_ = false;
        cell_.collecting = Collect::None;
        StoreCell(cell_.value);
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
    if (cell_.recording)
      XmlWriter::AppendEscaped(cell_.data.inner, std::string_view(data, length), false);
    switch (cell_.collecting) {
      case Collect::Value:
        cell_.value.append(data, length);
        break;
      case Collect::Formula:
        cell_.formula.append(data, length);
        break;
      case Collect::Inline:
        cell_.inline_text.append(data, length);
        break;
      case Collect::None:
        break;
    }
  }

 private:
  [[noreturn]] void Fail(const std::string& reason) { throw PartError(part_, reason); }

  void RowStart(const char** attributes) {
    int row = 0, spans_first = 0, spans_last = 0;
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
          spans_first = std::atoi(a[1]);
          spans_last = std::atoi(colon + 1);
        }
      } else {
        XmlWriter writer(&extra);
        writer.Attr(a[0], a[1]);
      }
    }
    BeginRow(row, spans_first, spans_last, std::move(extra));
  }

  // A row starts: `row` is its r attribute (0 for none), the spans its hint of the columns it
  // fills, `extra` its other attributes as markup.
  void BeginRow(int r, int spans_first, int spans_last, std::string extra) {
    in_row_ = true;
    int row = r != 0 ? r : last_row_ + 1;
    if (row > excel::kMaxRows) {
      Fail("row " + std::to_string(row) + " lies outside the sheet (rows 1 to " +
           std::to_string(excel::kMaxRows) + ")");
    }
    row_ = row;
    last_row_ = row;
    last_column_ = 0;
    // Rows are filled left to right: room for the cells the spans hint names, or else for as
    // many as the previous row had, saves regrowing every row.
    int reserve = cells_in_row_;
    if (spans_first >= 1 && spans_last >= spans_first && spans_last <= excel::kMaxColumns) {
      reserve = spans_last - spans_first + 1;
    }
    if (reserve > 0) store_.ReserveRow(row, reserve);
    cells_in_row_ = 0;
    if (!extra.empty()) state_.row_attributes.emplace_back(row, std::move(extra));
  }

  // Stores a cell of the plain shape, as the events would have.
  void StoreScanned(const ScannedCell& scanned) {
    cell_.ResetPlain();
    bool has_ref = scanned.row != 0;
    if (has_ref) {
      cell_.row = scanned.row;
      cell_.column = scanned.column;
    }
    cell_.style = StyleOf(scanned.xf);
    cell_.type = scanned.type == 's'   ? CellType::Shared
                 : scanned.type == 'b' ? CellType::Boolean
                                       : CellType::Number;
    PlaceCell(has_ref);
    cell_.has_value = scanned.has_value;
    StoreCell(scanned.value);
    if (cell_.needs_data) cell_.clean = false;
  }

  void CellStart(std::string_view name, const char** attributes) {
    in_cell_ = true;
    cell_.Reset(name);
    bool has_ref = false;
    for (const char** a = attributes; *a != nullptr; a += 2)
      has_ref |= ReadCellAttribute(a[0], a[1]);
    PlaceCell(has_ref);
  }

  // Takes one attribute of <c> into the cell; true for its reference.
  bool ReadCellAttribute(std::string_view key, std::string_view value) {
    char letter = key.size() == 1 ? key[0] : '\0';
    if (letter == 'r') {
      RefStatus status = excel::ParseA1Cell(value, &cell_.row, &cell_.column);
      if (status == RefStatus::OutOfRange) {
        Fail("cell reference \"" + std::string(value) +
             "\" lies outside the sheet (at most 1048576 rows and 16384 columns)");
      }
      if (status != RefStatus::Ok) Fail("malformed cell reference \"" + std::string(value) + "\"");
      return true;
    }
    if (letter == 's') {
      long s = 0;
      bool read = ParseShortIndex(value, &s) ||
                  std::from_chars(value.data(), value.data() + value.size(), s).ec == std::errc();
      if (!read || s < 0 || s > 0xFFFFFF) {
        Fail("malformed style index \"" + std::string(value) + "\"");
      }
      cell_.style = StyleOf(static_cast<int>(s));
    } else if (letter == 't') {
      const CellTypeName* known = nullptr;
      for (const CellTypeName& type : kCellTypes) {
        if (type.text == value) known = &type;
      }
      if (known == nullptr) Fail("unknown cell type \"" + std::string(value) + "\"");
      cell_.type = known->type;
      cell_.type_text = known->text;
      if (known->type == CellType::Inline) cell_.recording = true;
      if (known->type == CellType::IsoDate) cell_.recording = cell_.needs_data = true;
    } else {
      XmlWriter writer(&cell_.data.attributes);
      writer.Attr(key, value);
      cell_.recording = true;
      cell_.needs_data = true;
    }
    return false;
  }

  // Puts the cell read at its place: its own reference, or the one after the row's last cell.
  void PlaceCell(bool has_ref) {
    if (!has_ref) {
      cell_.row = row_;
      cell_.column = last_column_ + 1;
      if (cell_.column > excel::kMaxColumns) {
        Fail("row " + std::to_string(cell_.row) + " holds more than 16384 cells");
      }
    }
    int row = cell_.row;
    int column = cell_.column;
    // Writers put cells in order; each one out of order costs an insertion into its row, so a
    // file of many is refused rather than left to run for hours.
    if (row < previous_row_ || (row == previous_row_ && column <= previous_column_)) {
      if (++cells_out_of_order_ > kMaxCellsOutOfOrder) {
        Fail("more than " + std::to_string(kMaxCellsOutOfOrder) + " cells are out of order");
      }
    }
    previous_row_ = row;
    previous_column_ = column;
    last_column_ = column;
    ++cells_in_row_;
    if (row != row_) {  // a cell naming another row than its own: take it at its word
      row_ = row;
      last_row_ = std::max(last_row_, row);
    }
  }

  uint32_t StyleOf(int xf) {
    if (xf == 0) return 0;
    if (xf == last_xf_) return last_style_;
    last_xf_ = xf;
    last_style_ = MapStyle(xf);
    return last_style_;
  }

  uint32_t MapStyle(int xf) {
    auto found = context_.style_of_xf.find(xf);
    if (found != context_.style_of_xf.end()) return found->second;
    excel::CellStyle style;
    style.base_xf = xf;
    uint32_t index = context_.style_table->Intern(style);
    context_.style_of_xf.emplace(xf, index);
    return index;
  }

  // From here on the cell's inner markup is kept; a value already read goes into it first.
  void StartRecording(std::string_view value) {
    if (cell_.recording) return;
    cell_.recording = true;
    if (cell_.has_value) {
      std::string& inner = cell_.data.inner;
      inner += '<' + cell_.prefix + "v>";
      XmlWriter::AppendEscaped(inner, value, false);
      inner += "</" + cell_.prefix + "v>";
    }
  }

  void CellChildStart(std::string_view name, const char** attributes, int depth) {
    std::string_view local = LocalName(name);
    if (depth == 5) {
      if (local == "v") {
        cell_.collecting = Collect::Value;
        cell_.has_value = true;
        cell_.value.clear();
      } else if (local == "f") {
        StartRecording(cell_.value);
        cell_.needs_data = true;
        cell_.has_formula = true;
        cell_.collecting = Collect::Formula;
        const char* t = FindAttribute(attributes, "t");
        if (t != nullptr && std::strcmp(t, "shared") == 0) {
          const char* si = FindAttribute(attributes, "si");
          if (si != nullptr) cell_.shared_index = std::atoi(si);
          cell_.shared_ref = FindAttribute(attributes, "ref") != nullptr;
        }
      } else if (local == "is") {
        StartRecording(cell_.value);
        cell_.has_value = true;
      } else {
        StartRecording(cell_.value);
        cell_.needs_data = true;
      }
    } else if (cell_.type == CellType::Inline) {
      // Inside <is>: texts of the item and of its runs, not of phonetic runs.
      if (depth == 6 && local != "t") cell_.needs_data = true;  // rich inline text
      if (depth == 6 && local == "rPh") cell_.in_phonetic = true;
      cell_.collecting = local == "t" && !cell_.in_phonetic ? Collect::Inline : Collect::None;
    }
    if (cell_.recording) {
      XmlWriter writer(&cell_.data.inner);
      writer.Open(name);
      for (const char** a = attributes; *a != nullptr; a += 2) writer.Attr(a[0], a[1]);
      writer.EndOpen();
    }
  }

  void CellChildEnd(std::string_view name, int depth) {
    if (depth == 6 && LocalName(name) == "rPh") cell_.in_phonetic = false;
    cell_.collecting = Collect::None;
    if (cell_.recording) {
      cell_.data.inner += "</";
      cell_.data.inner += name;
      cell_.data.inner += '>';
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

  [[noreturn]] void FailValue(std::string_view value, const char* what) {
    Fail("cell " + CellName(cell_.row, cell_.column) + " holds \"" +
         std::string(value.substr(0, 40)) + "\", " + what);
  }

  // The cell read is complete: its value, formula and file data go into the store. `value`
  // is the text of its <v>.
  void StoreCell(std::string_view value) {
    excel::Cell& cell = store_.Upsert(cell_.row, cell_.column);
    cell.SetStyle(cell_.style);
    if (cell_.has_value || cell_.type == CellType::FormulaText) StoreValue(cell, value);
    if (cell_.has_formula) StoreFormula();
    if (cell_.needs_data || cell_.has_formula) StoreFileData();
  }

  void StoreValue(excel::Cell& cell, std::string_view value) {
    switch (cell_.type) {
      case CellType::Number:
        StoreNumber(cell, value);
        break;
      case CellType::Shared:
        StoreSharedText(cell, value);
        break;
      case CellType::FormulaText:
        AddText(cell, DecodeEscapedText(value));
        break;
      case CellType::Inline:
        // No <is> at all (as openpyxl writes an empty text) is a cell without a value, as
        // other readers take it; <is><t/></is> is a text of no characters.
        AddText(cell, DecodeEscapedText(cell_.inline_text));
        break;
      case CellType::Boolean:
        cell.SetBoolean(value == "1" || value == "true" || value == "TRUE");
        break;
      case CellType::Error: {
        excel::CellError error;
        if (!excel::ParseErrorText(value, &error)) {
          error = excel::CellError::NA;  // an error value newer than the model knows
          StartRecording(value);
          cell_.needs_data = true;
        }
        cell.SetValue(excel::Variant(error));
        break;
      }
      case CellType::IsoDate: {
        double serial = 0;
        if (!ParseIsoDate(value, &serial)) FailValue(value, "which is no date");
        cell.SetDate(serial);
        break;
      }
    }
  }

  void StoreNumber(excel::Cell& cell, std::string_view value) {
    double number = 0;
    const char* begin = value.data();
    const char* end = begin + value.size();
    while (begin < end && (*begin == ' ' || *begin == '\n' || *begin == '\t')) ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\n' || end[-1] == '\t')) --end;
    if (begin == end && cell_.has_formula) return;  // a formula not yet calculated
    if (!ParsePlainDecimal(begin, end, &number)) {
      auto result = std::from_chars(begin, end, number);
      if (result.ec != std::errc() || result.ptr != end || !std::isfinite(number)) {
        FailValue(value, "which is no number");
      }
    }
    if (context_.styles->IsDateXf(XfOfStyle())) {
      cell.SetDate(context_.date1904 ? number + kDays1904 : number);
    } else {
      cell.SetNumber(number);
    }
  }

  void StoreSharedText(excel::Cell& cell, std::string_view value) {
    long index = -1;
    bool read = ParseShortIndex(value, &index) ||
                std::from_chars(value.data(), value.data() + value.size(), index).ec == std::errc();
    const SharedStringTable& texts = *context_.shared_strings;
    if (!read || index < 0 || static_cast<size_t>(index) >= texts.Size()) {
      Fail("cell " + CellName(cell_.row, cell_.column) + " refers to shared text \"" +
           std::string(value.substr(0, 40)) + "\", which does not exist");
    }
    CountText(texts.TextSize(static_cast<size_t>(index)));
    cell.SetBorrowedText(texts.Record(static_cast<size_t>(index)));
    if (state_.shared_texts.empty()) {
      state_.shared_texts.resize(texts.Size());
      store_.KeepAlive(texts.Records());
    }
    state_.shared_texts[static_cast<size_t>(index)] = true;
    ++state_.shared_text_cells;
    if (!texts.rich_markup.empty()) {
      auto rich = texts.rich_markup.find(static_cast<uint32_t>(index));
      if (rich != texts.rich_markup.end()) {
        cell_.data.rich = rich->second;
        cell_.needs_data = true;
      }
    }
  }

  // Shared formulas: a master keeps its text for the group; a dependent gets the master's
  // text moved by its offset.
  void StoreFormula() {
    ++state_.formula_cells;
    int group = cell_.shared_index;
    if (group >= 0 && cell_.shared_ref && !cell_.formula.empty()) {
      state_.shared_masters[group] = {cell_.row, cell_.column};
      shared_formulas_[group] = {cell_.row, cell_.column, cell_.formula};
    } else if (group >= 0 && cell_.formula.empty()) {
      cell_.data.shared_group = group;
      auto master = shared_formulas_.find(group);
      // Longer formulas than the host allows (8192 characters) are not translated: their
      // dependents keep the shared markup only.
      if (master != shared_formulas_.end() && master->second.text.size() <= 8192) {
        cell_.formula = ShiftSharedFormula(master->second.text, cell_.row - master->second.row,
                                           cell_.column - master->second.column);
      }
    }
  }

  void StoreFileData() {
    if (cell_.recording && !cell_.data.inner.empty())
      cell_.data.type = std::string(cell_.type_text);
    excel::CellExtra& extra = store_.MutableExtra(cell_.row, cell_.column);
    if (cell_.has_formula) extra.formula = cell_.formula;
    extra.file_data = cell_.data.Encode();
    CountText(extra.formula.size() + extra.file_data.size());
  }

  int XfOfStyle() const {
    return cell_.style == 0 ? 0 : context_.style_table->Get(cell_.style).base_xf;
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
    if (const XmlNode* pane = view->Child("pane"))
      active_pane = pane->AttrOr("activePane", "topLeft");
    for (const auto& child : view->children) {
      if (child.IsText() || child.Local() != "selection") continue;
      if (child.AttrOr("pane", "topLeft") != active_pane) continue;
      int row = 1, column = 1;
      excel::ParseA1Cell(child.AttrOr("activeCell", "A1"), &row, &column);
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
  RowPrescan& prescan_;
  int depth_ = 0;
  XmlTreeBuilder tree_;
  bool in_sheet_data_ = false;
  bool in_row_ = false;
  bool in_cell_ = false;
  int row_ = 0;
  int last_row_ = 0;
  int last_column_ = 0;
  int cells_in_row_ = 0;
  int previous_row_ = 0;
  int previous_column_ = 0;
  int cells_out_of_order_ = 0;
  static constexpr int kMaxCellsOutOfOrder = 1 << 16;
  CellInProgress cell_;
  ScannedCell scanned_cell_;
  int last_xf_ = 0;  // the cell format met last and its model style: cells run in columns
  uint32_t last_style_ = 0;
  ScannedRow scanned_row_;
  std::map<int, SharedFormula> shared_formulas_;
};

}  // namespace

void ReadWorksheet(SheetLoadContext& context, const std::string& part, excel::Worksheet& sheet,
                   SheetState& state) {
  RowPrescan prescan;  // outlives the inflating thread, which StreamText ends
  WorksheetHandler handler(context, part, sheet, state, prescan);
  FastXmlReader reader(handler, part);
  context.package->StreamText(
      part,
      [&](const char* data, size_t n, size_t utf8_checked) {
        reader.Feed(data, n, false, utf8_checked);
      },
      &prescan);
  reader.Feed(nullptr, 0, true);
}

}  // namespace platform::xlsx
