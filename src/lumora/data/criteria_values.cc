// The criteria value lookup.
#include "lumora/data/criteria_values.h"

#include <map>
#include <mutex>

#include "lumora/data/ado.h"
#include "lumora/data/platform_error.h"
#include "lumora/query/definition_list.h"
#include "platform/adodb/data_type.h"
#include "platform/excel/conversions.h"
#include "platform/excel/host_error.h"
#include "platform/excel/names.h"
#include "platform/excel/range.h"
#include "platform/excel/workbook.h"
#include "platform/xlsx/atomic_file.h"

namespace lumora::data {

namespace excel = platform::excel;

namespace {

// Characters a literal cannot carry into a stored criterion: ";" splits the criteria list,
// braces open and close macro parameters when the query runs.
bool IsReserved(char c) { return c == ';' || c == '{' || c == '}'; }

std::optional<std::string> TextLiteral(std::string_view text, bool workbook_dialect) {
  std::string out;
  bool in_quotes = false;
  for (char c : text) {
    if (IsReserved(c)) {
      if (!workbook_dialect) return std::nullopt;
      if (in_quotes) out += "'";
      if (!out.empty()) out += " & ";
      out += "Chr(" + std::to_string(static_cast<int>(c)) + ")";
      in_quotes = false;
      continue;
    }
    if (!in_quotes) {
      if (!out.empty()) out += " & ";
      out += "'";
      in_quotes = true;
    }
    out += c;
    if (c == '\'') out += '\'';
  }
  if (in_quotes) out += "'";
  return out.empty() ? "''" : out;
}

// "#m/d/yyyy#" from the host's date text dd.mm.yyyy, the time part (if any) kept after the
// year.
std::string DateLiteral(const excel::Variant& value) {
  std::string text = excel::ToText(value);
  std::vector<std::string> parts;
  size_t start = 0;
  for (int i = 0; i < 2; ++i) {
    size_t dot = text.find('.', start);
    if (dot == std::string::npos) break;
    parts.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
  if (parts.size() < 2) return "#" + text + "#";
  return "#" + parts[1] + "/" + parts[0] + "/" + text.substr(start) + "#";
}

bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

CriteriaFieldType TypeOf(platform::adodb::DataType type) {
  switch (type) {
    case platform::adodb::DataType::VarWChar:
      return CriteriaFieldType::Text;
    case platform::adodb::DataType::Date:
      return CriteriaFieldType::Date;
    default:
      return CriteriaFieldType::Other;
  }
}

// The source the alias stands for: the source field of the first Sources entry whose alias
// equals it exactly; "" when none does.
std::string SourceOfAlias(std::string_view sources, std::string_view alias) {
  for (const std::string& entry : query::SplitEntries(sources)) {
    if (query::EntryField(entry, 2) == alias) return query::EntryField(entry, 1);
  }
  return "";
}

// The field's type from a one-row probe; other when the probe fails.
CriteriaFieldType ProbeType(excel::Application& app, const std::string& field,
                            const std::string& source) {
  try {
    platform::adodb::Recordset& probe =
        SharedAdo(app).Query("select top 1 " + field + " from " + source);
    CriteriaFieldType type = CriteriaFieldType::Other;
    if (probe.FieldCount() > 0) type = TypeOf(probe.GetFields().Item(0).Type());
    probe.Close();
    return type;
  } catch (...) {
    PlatformErrorMessage();  // any other exception goes on
    return CriteriaFieldType::Other;
  }
}

// An entry for every name of the active workbook that refers to a range of one row.
std::vector<std::string> NameEntries(excel::Application& app, CriteriaFieldType type) {
  std::vector<std::string> entries;
  excel::Workbook* book = app.ActiveWorkbook();
  if (book == nullptr) return entries;
  excel::Names& names = book->GetNames();
  for (int i = 1; i <= names.Count(); ++i) {
    try {
      excel::Name& name = names.Item(i);
      std::string text = name.GetName();
      if (text.find("!_") != std::string::npos) continue;
      if (name.RefersToRange().RowsCount() == 1) entries.push_back(NameEntry(text, type));
    } catch (const excel::HostError&) {
      // A name on a constant, a formula or a deleted sheet refers to no range: not offered.
    }
  }
  return entries;
}

// Appends an entry for every distinct value of the field that has one; false when the
// values could not be read.
bool AddValueEntries(excel::Application& app, const std::string& field, const std::string& source,
                     CriteriaFieldType type, bool workbook_dialect,
                     std::vector<std::string>* entries) {
  try {
    platform::adodb::Recordset& values =
        SharedAdo(app).Query("select Distinct " + field + " from " + source);
    for (; !values.AtEnd(); values.MoveNext()) {
      if (auto entry = ValueEntry(values.FieldValue(0), type, workbook_dialect)) {
        entries->push_back(std::move(*entry));
      }
    }
    values.Close();
    return true;
  } catch (...) {
    PlatformErrorMessage();  // any other exception goes on
    // A field or source the provider cannot read offers no values.
    return false;
  }
}

// What a lookup read from the workbook's own file: the field's type and its value entries.
struct FieldValues {
  CriteriaFieldType type = CriteriaFieldType::Other;
  std::vector<std::string> values;
};

// The lookups already made on the workbook's own file, for the file as it was saved then.
// The provider reads that file as last saved, so while its stamp holds, a field's values
// cannot change; and a person building criteria asks for the same fields again and again,
// each time a scan of the whole table. External sources change under us and are never kept.
class WorkbookValuesMemo {
 public:
  std::optional<FieldValues> Find(const platform::xlsx::FileStamp& file, const std::string& key) {
    std::lock_guard lock(mutex_);
    if (file_ != file) return std::nullopt;
    auto found = fields_.find(key);
    if (found == fields_.end()) return std::nullopt;
    return found->second;
  }
  void Keep(const platform::xlsx::FileStamp& file, const std::string& key, FieldValues values) {
    // A field of very many values (a key column) is not kept: it would hold megabytes.
    if (values.values.size() > kValues) return;
    std::lock_guard lock(mutex_);
    // Another version of the file, or enough kept: start afresh.
    if (file_ != file || fields_.size() >= kFields || kept_ + values.values.size() > kValues) {
      fields_.clear();
      kept_ = 0;
    }
    file_ = file;
    kept_ += values.values.size();
    fields_[key] = std::move(values);
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    file_.reset();
    fields_.clear();
    kept_ = 0;
  }

 private:
  static constexpr size_t kFields = 16;
  static constexpr size_t kValues = 50000;  // entries kept in all, a few megabytes
  size_t kept_ = 0;
  std::mutex mutex_;
  std::optional<platform::xlsx::FileStamp> file_;
  std::map<std::string, FieldValues> fields_;
};

WorkbookValuesMemo& Memo() {
  static WorkbookValuesMemo memo;
  return memo;
}

}  // namespace

std::string NameEntry(std::string_view name, CriteriaFieldType type) {
  switch (type) {
    case CriteriaFieldType::Text:
      return "'{" + std::string(name) + "}'";
    case CriteriaFieldType::Date:
      return "#{" + std::string(name) + "}#";
    case CriteriaFieldType::Other:
      break;
  }
  return "0{" + std::string(name) + "}";
}

std::optional<std::string> ValueEntry(const excel::Variant& value, CriteriaFieldType type,
                                      bool workbook_dialect) {
  if (value.IsNull() || value.IsEmpty() || value.IsError()) return std::nullopt;
  std::string text = excel::ToText(value);
  if (IsBlank(text)) return std::nullopt;
  if (type == CriteriaFieldType::Text) return TextLiteral(text, workbook_dialect);
  if (value.IsDate()) return DateLiteral(value);
  if (value.IsNumber() || value.IsBoolean()) return text;
  return TextLiteral(text, workbook_dialect);
}

std::vector<std::string> CriteriaValues(excel::Application& app,
                                        const CriteriaValueRequest& request) {
  // A data source that cannot be opened offers no values: the closed instance would run the
  // queries on the workbook itself instead, and offer the values of another source.
  bool connected = true;
  try {
    UseConnection(app, request.connection, true, request.header);
  } catch (...) {
    PlatformErrorMessage();  // any other exception goes on
    connected = false;
  }
  const std::string& reference = request.field_reference;
  size_t dot = reference.find('.');
  const std::string field = dot == std::string::npos ? "" : reference.substr(dot + 1);
  const std::string source = SourceOfAlias(request.sources, reference.substr(0, dot));
  const bool workbook = request.connection.empty();
  std::optional<platform::xlsx::FileStamp> file;
  if (excel::Workbook* book = app.ActiveWorkbook(); workbook && book != nullptr) {
    file = platform::xlsx::StampOf(book->FullName());
  }
  const std::string key = (request.header ? "1\n" : "0\n") + source + "\n" + field;
  std::optional<FieldValues> known;
  if (connected && file) known = Memo().Find(*file, key);
  if (connected && !known) {
    known.emplace();
    known->type = ProbeType(app, field, source);
    bool read = AddValueEntries(app, field, source, known->type, workbook, &known->values);
    if (file && read) Memo().Keep(*file, key, *known);
  }
  std::vector<std::string> entries =
      NameEntries(app, known ? known->type : CriteriaFieldType::Other);
  if (known) entries.insert(entries.end(), known->values.begin(), known->values.end());
  return entries;
}

void ForgetCriteriaValues() { Memo().Clear(); }

}  // namespace lumora::data
