// Selection of the provider a connection string names.
#include "platform/adodb/open_provider.h"

#include "platform/adodb/ado_error.h"
#include "platform/adodb/odbc/open_odbc_provider.h"
#include "platform/adodb/workbook/file_cache.h"
#include "platform/adodb/workbook/model_tables.h"
#include "platform/adodb/workbook/provider.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {
namespace {

// Accepts either workbook provider base, alone or with a numeric version suffix, as IsProviderName
// reads them.
bool IsWorkbookProvider(const std::string& name) {
  return IsProviderName(name, "Microsoft.Jet.OLEDB") || IsProviderName(name, "Microsoft.ACE.OLEDB");
}

// HDR from Extended Properties ('Excel 12.0;HDR=Yes;IMEX=1'); the host's default is Yes.
bool HeaderFlag(const ConnectionString& connection_string) {
  // A missing Extended Properties or a missing HDR key both mean Yes. The property text is parsed
  // as its own connection string, so "Excel 12.0;HDR=No" yields No, and values are compared
  // without regard to case.
  std::optional<std::string> extended = connection_string.Get("Extended Properties");
  if (!extended) return true;
  ConnectionString inner = ConnectionString::Parse(*extended);
  std::optional<std::string> hdr = inner.Get("HDR");
  if (!hdr) return true;
  if (excel::EqualsIgnoreCase(*hdr, "Yes") || excel::EqualsIgnoreCase(*hdr, "True")) return true;
  if (excel::EqualsIgnoreCase(*hdr, "No") || excel::EqualsIgnoreCase(*hdr, "False")) return false;
  // Any other HDR value throws rather than falling back to the default.
  throw AdoError("HDR must be Yes or No, not '" + *hdr + "'.");
}

// Splits on either kind of slash: "C:\data\Sales.xlsx" gives "Sales.xlsx", and a path without
// separators comes back whole.
std::string FileName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The workbook providers are checked first. ODBC is chosen either when there is no Provider key
// but Driver or DSN is present, or when Provider names MSDASQL. So Provider=Other with a Driver
// key still throws "not available".
std::unique_ptr<Provider> OpenProvider(const ConnectionString& connection_string,
                                       const excel::Workbooks* open_workbooks) {
  std::optional<std::string> provider = connection_string.Get("Provider");
  if (provider && IsWorkbookProvider(*provider)) {
    std::optional<std::string> path = connection_string.Get("Data Source");
    // An empty Data Source is refused just like a missing one.
    if (!path || path->empty()) {
      throw AdoError("The connection string names no workbook file (Data Source is missing).");
    }
    // HDR is checked before the file is looked up, so a bad HDR value is reported even when the
    // file does not exist.
    bool header = HeaderFlag(connection_string);
    WorkbookFile file = FindWorkbookFile(*path);
    return std::make_unique<WorkbookProvider>(WorkbookSource(file, *path, open_workbooks), header,
                                              "'" + FileName(*path) + "'", file.databases);
  }
  bool odbc_keys =
      connection_string.Get("Driver").has_value() || connection_string.Get("DSN").has_value();
  if ((!provider && odbc_keys) || (provider && IsProviderName(*provider, "MSDASQL"))) {
    return OpenOdbcProvider(connection_string);
  }
  if (!provider || provider->empty()) {
    throw AdoError("The connection string names no provider (Provider=, Driver= or DSN=).");
  }
  throw AdoError("Provider '" + *provider + "' is not available.");
}

}  // namespace platform::adodb
