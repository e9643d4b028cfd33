// lumora sql: runs one SELECT on a workbook's sheets and names through the workbook
// provider and streams the records out as the query engine steps to them.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <new>
#include <sstream>

#include "app/cli/book_file.h"
#include "app/cli/commands.h"
#include "app/cli/console.h"
#include "lumora/data/ado.h"
#include "lumora/data/platform_error.h"
#include "platform/adodb/ado_error.h"
#include "platform/adodb/connection.h"
#include "platform/excel/application.h"

namespace app::cli {
namespace {

// A workbook is a zip package: its first bytes are a local file header.
bool LooksLikeWorkbook(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char magic[4] = {};
  file.read(magic, sizeof magic);
  return file.gcount() == 4 && std::memcmp(magic, "PK\x03\x04", 4) == 0;
}

}  // namespace

bool ReadSqlText(const std::string& source, std::string* sql) {
  std::string text;
  if (source == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    if (std::string reason = UnusableBookReason(source); !reason.empty()) {
      ReportError("the SQL file " + source + ": " + reason);
      return false;
    }
    std::ifstream file(source, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    text = content.str();
  }
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    ReportError(std::string("no SQL in ") + (source == "-" ? "standard input" : source));
    return false;
  }
  *sql = std::move(text);
  return true;
}

int RunSql(const SqlOptions& options) {
  std::string sql = options.sql;
  if (!options.sql_file.empty() && !sql.empty()) {
    ReportError("give the SQL either as an argument or with --file, not both");
    return kExitUnusable;
  }
  const std::string source = !options.sql_file.empty() ? options.sql_file : sql == "-" ? "-" : "";
  if (!source.empty() && !ReadSqlText(source, &sql)) return kExitUnusable;
  if (sql.empty()) {
    ReportError("no SQL given (an argument, --file FILE, or - for standard input)");
    return kExitUnusable;
  }
  std::error_code ec;
  const std::string path = std::filesystem::absolute(options.book, ec).lexically_normal().string();
  if (std::string reason = UnusableBookReason(options.book); !reason.empty()) {
    ReportError(options.book + ": " + reason);
    return kExitUnusable;
  }
  if (!LooksLikeWorkbook(path)) {
    ReportError(options.book + ": not a workbook (.xlsx)");
    return kExitUnusable;
  }
  // The workbook provider reads the file itself; the object model is not needed here.
  platform::excel::Application app;
  platform::adodb::Connection connection;
  try {
    connection.Open(lumora::data::WorkbookConnectionString(app.Version(), path, true));
  } catch (const platform::adodb::AdoError& e) {
    ReportError(options.book + ": " + e.what());
    return kExitUnusable;
  }
  try {
    // Records go out as SQLite steps to them: a long result is never held whole (a table
    // listing still waits for its rows to measure the columns).
    std::unique_ptr<platform::adodb::ResultCursor> cursor =
        connection.ActiveProvider().OpenCursor(sql);
    std::vector<std::string> fields;
    for (const platform::adodb::ResultField& field : cursor->Fields()) fields.push_back(field.name);
    RowWriter writer(std::cout, options.format, options.dates);
    writer.Begin(fields);
    std::vector<platform::excel::Variant> record(fields.size());
    long records = 0;
    try {
      for (; cursor->Next(record); ++records) writer.Record(record);
      writer.End();
    } catch (const std::bad_alloc&) {
      ReportError("there is not enough memory to hold the result for " +
                  std::string(options.format == OutputFormat::Table
                                  ? "an aligned table; --format csv, json or jsonl write the "
                                    "records as they come"
                                  : "its output") +
                  " (" + std::to_string(records) + " records read)");
      return kExitFailed;
    }
    for (const std::string& warning : cursor->Warnings()) Console::Get().Note(warning);
    return kExitOk;
  } catch (...) {
    ReportError(lumora::data::PlatformErrorMessage());
    return kExitFailed;
  }
}

}  // namespace app::cli
