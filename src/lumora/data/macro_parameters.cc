// Macro-parameter substitution; see macro_parameters.h.
#include "lumora/data/macro_parameters.h"

#include "lumora/data/platform_error.h"
#include "platform/adodb/sql/tokenizer.h"
#include "platform/excel/conversions.h"
#include "platform/excel/host_error.h"
#include "platform/excel/unicode.h"
#include "platform/excel/workbook.h"

namespace lumora::data {
namespace {

namespace adodb = platform::adodb;
namespace excel = platform::excel;

constexpr char kCr = '\r';
constexpr const char* kTitle = "Lumora";

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A nested parameter whose value holds a parameter again restarts the scan at the same "{";
// past this many restarts in a row it is taken for a loop ({{a}} with a holding "{a}"). A
// real nesting restarts once for each parameter inside the outer one.
constexpr int kMaxRestarts = 8;
// The longest SQL text substitution makes; values that hold parameters could double it on
// every restart.
constexpr size_t kMaxSqlBytes = size_t{1} << 24;

std::string DoubleQuotes(std::string_view text, char quote = '\'') {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == quote) out += quote;
  }
  return out;
}

[[noreturn]] void Fail(const std::string& why) {
  throw excel::HostError(excel::HostErrorCode::ApplicationDefined, why);
}

// The number-to-text conversion of lists: "." decimals, a blank before a number that is not
// negative, booleans as True/False.
std::string ListNumber(const excel::Variant& value) {
  if (value.IsBoolean()) return value.AsBoolean() ? "True" : "False";
  double n = excel::ToNumber(value);
  std::string text = excel::FormatNumber(n);
  return n < 0 ? text : " " + text;
}

std::string ListDate(const excel::Variant& value) {
  std::string text = excel::FormatDate(value.AsDate());  // dd.mm.yyyy[ hh:mm:ss]
  size_t p1 = text.find('.'), p2 = text.find('.', p1 + 1);
  std::string_view all(text);
  std::string day(Trim(all.substr(0, p1)));
  std::string month(Trim(all.substr(p1 + 1, p2 - p1 - 1)));
  std::string year(Trim(all.substr(p2 + 1)));
  return "#" + month + "/" + day + "/" + year + "#";
}

excel::Name* FindName(excel::Application& app, std::string_view text) {
  excel::Workbook* book = app.ActiveWorkbook();
  if (book == nullptr) return nullptr;
  std::string key = excel::UpperCase(text);
  excel::Names& names = book->GetNames();
  for (int i = 1; i <= names.Count(); ++i) {
    if (excel::UpperCase(names.Item(i).GetName()) == key) return &names.Item(i);
  }
  return nullptr;
}

std::string NameValue(excel::Application& app, std::string_view text) {
  excel::Range range = FindName(app, text)->RefersToRange();
  if (range.RowsCount() < 2 && range.ColumnsCount() < 2) return excel::ToText(range.Value());
  std::string list;
  for (const auto& row : range.Values()) {
    for (const excel::Variant& v : row) {
      if (v.IsEmpty()) continue;
      if (v.IsText()) {
        list += "'" + DoubleQuotes(v.AsText()) + "'";
      } else if (v.IsDate()) {
        list += ListDate(v);
      } else {
        list += ListNumber(v);
      }
      list += ",";
    }
  }
  if (!list.empty()) list.pop_back();
  return list;
}

// One coordinate of the position form: (absolute number, offset).
std::pair<int, int> Coordinate(std::string_view coordinate, int target) {
  coordinate = Trim(coordinate);
  if (coordinate.find('$') != std::string_view::npos) {
    return {excel::ToInt32(excel::Variant(coordinate.substr(1))), 0};
  }
  return {target, excel::ToInt32(excel::Variant(coordinate))};
}

std::string PositionValue(excel::Application& app, std::string_view text,
                          const std::optional<excel::Range>& target) {
  std::optional<excel::Range> cell = target ? target : app.ActiveCell();
  excel::Worksheet* sheet = app.ActiveSheet();
  if (!cell || sheet == nullptr) Fail("there is no active cell");
  size_t comma = text.find(',');
  auto [row, row_offset] = Coordinate(text.substr(0, comma), cell->Row());
  auto [column, column_offset] = Coordinate(text.substr(comma + 1), cell->Column());
  return excel::ToText(sheet->Cells(row + row_offset, column + column_offset).Value());
}

// `value` as it may stand inside the literal `kind` without ending it: quotes doubled inside
// 'text' and "text"; a value that would close a [name] or a #date# cannot be inserted there.
std::string ForLiteral(const std::string& value, adodb::LiteralKind kind) {
  switch (kind) {
    case adodb::LiteralKind::SingleQuoted:
      return DoubleQuotes(value, '\'');
    case adodb::LiteralKind::DoubleQuoted:
      return DoubleQuotes(value, '"');
    case adodb::LiteralKind::Bracketed:
      if (value.find(']') != std::string::npos) Fail("\"]\" in a value inside [ ]");
      return value;
    case adodb::LiteralKind::Date:
      if (value.find_first_of("#\n") != std::string::npos) Fail("\"#\" in a value inside # #");
      return value;
    case adodb::LiteralKind::None:
      return value;
  }
  return value;
}

// Replaces every occurrence of `parameter` with `value`, escaped for the literal each stands
// in (found by the dialect's own rules), and returns where `at`, the occurrence being
// resolved, now ends. Fails when the text would grow past kMaxSqlBytes.
size_t ReplaceAll(std::string& sql, const std::string& parameter, const std::string& value,
                  size_t at) {
  size_t occurrences = 0;
  for (size_t found = sql.find(parameter); found != std::string::npos;
       found = sql.find(parameter, found + parameter.size())) {
    ++occurrences;
  }
  // Escaping at most doubles a value.
  if (sql.size() + occurrences * value.size() * 2 > kMaxSqlBytes) {
    Fail("the SQL text grows past " + std::to_string(kMaxSqlBytes) + " bytes");
  }
  adodb::LiteralScanner literals(sql);
  std::string out;
  size_t end_of_at = 0, pos = 0;
  for (size_t found; (found = sql.find(parameter, pos)) != std::string::npos;
       pos = found + parameter.size()) {
    out.append(sql, pos, found - pos);
    out += ForLiteral(value, literals.At(found));
    if (found == at) end_of_at = out.size();
  }
  out.append(sql, pos, std::string::npos);
  sql = std::move(out);
  return end_of_at;
}

}  // namespace

bool NameExists(excel::Application& app, std::string_view text) {
  return FindName(app, text) != nullptr;
}

std::string SubstituteParameters(excel::Application& app, std::string_view sql_text,
                                 const std::optional<excel::Range>& target) {
  std::string sql(sql_text);
  std::string last_parameter;
  try {
    size_t scan = 0;
    size_t restart_at = std::string::npos;
    int restarts = 0;
    while (true) {
      size_t open = sql.find('{', scan);
      if (open == std::string::npos) break;
      size_t close = sql.find('}', scan);
      if (close == std::string::npos) Fail("\"{\" without \"}\"");
      if (close < open) Fail("\"}\" before \"{\"");
      size_t next_open = sql.find('{', open + 1);
      bool nested = next_open != std::string::npos && next_open < close;
      size_t start = nested ? next_open : open;
      std::string parameter = sql.substr(start, close - start + 1);
      std::string inner(Trim(std::string_view(parameter).substr(1, parameter.size() - 2)));
      last_parameter = inner;
      bool position = inner.find(',') != std::string::npos;
      if (!position && !NameExists(app, inner)) {
        app.Ui().MsgBox(
            std::string("Ошибка макропараметра") + kCr + kCr + "Имя {" + inner + "} не найдено",
            excel::msgbox::kCritical, kTitle);
        return "";
      }
      if (nested) {
        restarts = open == restart_at ? restarts + 1 : 1;
        restart_at = open;
        if (restarts > kMaxRestarts) Fail("the parameter keeps expanding to a parameter");
      }
      std::string value = position ? PositionValue(app, inner, target) : NameValue(app, inner);
      size_t end = ReplaceAll(sql, parameter, value, start);
      scan = nested ? open : end;
    }
  } catch (...) {
    PlatformErrorMessage();  // any other exception goes on
    app.Ui().MsgBox("Ошибка макропараметра:{" + last_parameter + "} " + kCr + sql,
                    excel::msgbox::kCritical, kTitle);
    return "";
  }
  return sql;
}

}  // namespace lumora::data
