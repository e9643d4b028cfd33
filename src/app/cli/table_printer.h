// Prints a header row and records as an aligned table, CSV or JSON (dates as dd.mm.yyyy,
// numbers with ".").
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/excel/variant.h"

namespace app::cli {

enum class OutputFormat { Table, Csv, Json };

// Parses "table", "csv" or "json"; returns false for anything else.
bool ParseOutputFormat(const std::string& text, OutputFormat* format);

void PrintRows(std::ostream& out, OutputFormat format, const std::vector<std::string>& fields,
               const std::vector<std::vector<platform::excel::Variant>>& records);

}  // namespace app::cli
