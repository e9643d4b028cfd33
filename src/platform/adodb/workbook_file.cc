// Opening workbook files through the cache: the file is read whole and parsed by the file
// layer into a private object model that the cache keeps.
#include "platform/adodb/workbook_file.h"

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/workbook_tables.h"
#include "platform/excel/application.h"
#include "platform/xlsx/workbook_loader.h"
#include "platform/xlsx/xlsx_error.h"

namespace platform::adodb {
namespace {

// What is remembered for one path: the file's size and modification time when it was read, and the
// tables parsed from it. A later open reuses the tables only while both numbers still match.
struct CacheEntry {
  long long size = 0;
  long long modified_ns = 0;
  std::shared_ptr<const TableSource> tables;
};

// A function-local static, so the mutex is built on first use rather than at static
// initialisation; Cache() follows the same pattern.
std::mutex& CacheMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::string, CacheEntry>& Cache() {
  static std::map<std::string, CacheEntry> cache;
  return cache;
}

// A workbook parsed for the provider, with the application it belongs to.
struct LoadedWorkbook {
  excel::Application app;
  std::unique_ptr<excel::Workbook> book;
};

// Reads the whole file into one shared buffer before parsing, so the loader can keep the bytes for
// as long as it needs them.
std::shared_ptr<const TableSource> ReadWorkbook(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw AdoError("The workbook file '" + path + "' cannot be opened.");
  std::ostringstream content;
  content << file.rdbuf();
  auto bytes = std::make_shared<const std::string>(std::move(content).str());
  // An .xlsx is a zip package, and a zip file starts with "PK". Anything shorter than four bytes,
  // or not starting that way, is refused before any parsing.
  if (bytes->size() < 4 || (*bytes)[0] != 'P' || (*bytes)[1] != 'K') {
    throw AdoError("The file '" + path + "' is not a workbook (.xlsx).");
  }
  auto loaded = std::make_shared<LoadedWorkbook>();
  try {
    loaded->book = xlsx::LoadWorkbookFromBytes(bytes, path, loaded->app);
  } catch (const xlsx::XlsxError& e) {
    // When the error names the part of the package it came from, that part leads the reason, as
    // "part: reason".
    std::string where = e.Part().empty() ? "" : e.Part() + ": ";
    throw AdoError("The file '" + path + "' is not a readable workbook: " + where + e.Reason() +
                   ".");
  }
  // The reference must be taken before `loaded` is moved. The tables then hold the LoadedWorkbook,
  // so the application and workbook stay alive as long as the returned source does.
  const excel::Workbook& book = *loaded->book;
  return std::make_shared<WorkbookTables>(std::move(loaded), book);
}

}  // namespace

std::shared_ptr<const TableSource> OpenWorkbookFile(const std::string& path) {
  struct stat info{};
  if (stat(path.c_str(), &info) != 0) {
    throw AdoError("The workbook file '" + path + "' was not found.");
  }
  if (!S_ISREG(info.st_mode)) {
    throw AdoError("'" + path + "' is not a workbook file.");
  }
  long long size = static_cast<long long>(info.st_size);
  // Whole seconds and nanoseconds are combined into one nanosecond count: 10 s and 5 ns give
  // 10000000005.
  long long modified = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL +
                       info.st_mtim.tv_nsec;
  {
    std::lock_guard<std::mutex> lock(CacheMutex());
    auto found = Cache().find(path);
    if (found != Cache().end() && found->second.size == size &&
        found->second.modified_ns == modified) {
      return found->second.tables;
    }
  }
  // The file is read with the lock released. Another caller opening the same path meanwhile reads
  // it too, and whichever stores last leaves its entry in the cache.
  std::shared_ptr<const TableSource> tables = ReadWorkbook(path);
  std::lock_guard<std::mutex> lock(CacheMutex());
  Cache()[path] = CacheEntry{size, modified, tables};
  return tables;
}

void ClearWorkbookCache() {
  std::lock_guard<std::mutex> lock(CacheMutex());
  Cache().clear();
}

}  // namespace platform::adodb
