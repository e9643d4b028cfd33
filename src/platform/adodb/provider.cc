// Selection of the provider a connection string names.
#include "platform/adodb/provider.h"

#include "platform/adodb/ado_error.h"
#include "platform/adodb/odbc_provider.h"
#include "platform/adodb/workbook_file.h"
#include "platform/adodb/workbook_provider.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {
namespace {

bool IsWorkbookProvider(const std::string& name) {
  return IsProviderName(name, "Microsoft.Jet.OLEDB") || IsProviderName(name, "Microsoft.ACE.OLEDB");
}

// HDR from Extended Properties ('Excel 12.0;HDR=Yes;IMEX=1'); the host's default is Yes.
bool HeaderFlag(const ConnectionString& connection_string) {
  std::optional<std::string> extended = connection_string.Get("Extended Properties");
  if (!extended) return true;
  ConnectionString inner = ConnectionString::Parse(*extended);
  std::optional<std::string> hdr = inner.Get("HDR");
  if (!hdr) return true;
  if (excel::EqualsIgnoreCase(*hdr, "Yes") || excel::EqualsIgnoreCase(*hdr, "True")) return true;
  if (excel::EqualsIgnoreCase(*hdr, "No") || excel::EqualsIgnoreCase(*hdr, "False")) return false;
  throw AdoError("HDR must be Yes or No, not '" + *hdr + "'.");
}

std::string FileName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A complete result walked as a cursor.
class MaterializedCursor : public ResultCursor {
 public:
  explicit MaterializedCursor(ResultSet result) : result_(std::move(result)) {}
  const std::vector<ResultField>& Fields() const override { return result_.fields; }
  bool Next(std::vector<excel::Variant>& record) override {
    if (next_ >= result_.records.size()) return false;
    record = std::move(result_.records[next_++]);
    return true;
  }
  std::vector<std::string> Warnings() const override { return result_.warnings; }

 private:
  ResultSet result_;
  size_t next_ = 0;
};

}  // namespace

std::vector<ColumnEntry> Provider::ListColumns(const std::optional<std::string>& /*table*/) {
  throw AdoError("The provider has no column schema.");
}

std::vector<ResultField> Provider::Describe(std::string_view /*sql*/) {
  throw AdoError("The provider cannot prepare a query without running it.");
}

std::unique_ptr<ResultCursor> Provider::OpenCursor(std::string_view sql) {
  return std::make_unique<MaterializedCursor>(Execute(sql));
}

bool IsProviderName(std::string_view provider, std::string_view base) {
  while (!provider.empty() && provider.front() == ' ') provider.remove_prefix(1);
  while (!provider.empty() && provider.back() == ' ') provider.remove_suffix(1);
  if (provider.size() < base.size() ||
      !excel::EqualsIgnoreCase(provider.substr(0, base.size()), base)) {
    return false;
  }
  std::string_view version = provider.substr(base.size());
  if (version.empty()) return true;
  if (version.size() < 2 || version.front() != '.') return false;
  return version.substr(1).find_first_not_of("0123456789.") == std::string_view::npos &&
         version.back() != '.';
}

std::unique_ptr<Provider> OpenProvider(const ConnectionString& connection_string) {
  std::optional<std::string> provider = connection_string.Get("Provider");
  if (provider && IsWorkbookProvider(*provider)) {
    std::optional<std::string> path = connection_string.Get("Data Source");
    if (!path || path->empty()) {
      throw AdoError("The connection string names no workbook file (Data Source is missing).");
    }
    bool header = HeaderFlag(connection_string);
    WorkbookFile file = OpenWorkbookFile(*path);
    return std::make_unique<WorkbookProvider>(file.tables, header, "'" + FileName(*path) + "'",
                                              file.databases);
  }
  bool odbc_keys = connection_string.Get("Driver").has_value() ||
                   connection_string.Get("DSN").has_value();
  if ((!provider && odbc_keys) || (provider && IsProviderName(*provider, "MSDASQL"))) {
    return OpenOdbcProvider(connection_string);
  }
  if (!provider || provider->empty()) {
    throw AdoError("The connection string names no provider (Provider=, Driver= or DSN=).");
  }
  throw AdoError("Provider '" + *provider + "' is not available.");
}

}  // namespace platform::adodb
