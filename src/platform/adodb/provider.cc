// What every provider shares: the defaults of the optional operations and the reading of
// Provider names.
#include "platform/adodb/provider.h"

#include "platform/adodb/ado_error.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {
namespace {

// A complete result walked as a cursor.
class MaterializedCursor : public ResultCursor {
 public:
  // Owns the whole result; Next moves each record out, so each record is handed over once.
  explicit MaterializedCursor(ResultSet result) : result_(std::move(result)) {}
  const std::vector<ResultField>& Fields() const override { return result_.fields; }
  bool Next(std::vector<excel::Variant>& record) override {
    // Past the last record, Next keeps returning false.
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

// The default runs the whole query here, so errors from Execute surface from OpenCursor, never
// from Next.
std::unique_ptr<ResultCursor> Provider::OpenCursor(std::string_view sql) {
  return std::make_unique<MaterializedCursor>(Execute(sql));
}

// Spaces at either end are trimmed and the base is compared without regard to case. The rest must
// be empty, or a dot followed by digits and dots that does not end in a dot. With base "Base": "
// base " and "Base.12.0" match; "Base." and "Base2" do not.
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

}  // namespace platform::adodb
