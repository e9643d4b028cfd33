// Opening workbook files through the cache: the file is read whole and parsed by the file
// layer into a private object model that the cache keeps.
#include "platform/adodb/workbook/file_cache.h"

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/workbook/tables.h"
#include "platform/excel/application.h"
#include "platform/xlsx/workbook_loader.h"
#include "platform/xlsx/xlsx_error.h"

namespace platform::adodb {
namespace {

// What tells one version of a file from another. The change time cannot be set by the
// program that writes the file, so a copy that keeps the size and modification time of the
// one it replaces (cp -p) still shows as another file.
struct FileIdentity {
  long long device = 0;
  long long inode = 0;
  long long size = 0;
  long long modified_ns = 0;
  long long changed_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct CacheEntry {
  FileIdentity identity;
  WorkbookFile file;
  unsigned long long last_use = 0;
};

// Parsed workbooks kept at most; the one used longest ago goes first. Connections still
// open on an evicted workbook keep it alive through their own reference.
constexpr size_t kCachedWorkbooks = 4;
unsigned long long use_counter = 0;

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

std::shared_ptr<const TableSource> ReadWorkbook(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw AdoError("The workbook file '" + path + "' cannot be opened.");
  // Read in one call into a buffer of the file's size: copying through a string stream that
  // grows as it goes costs a noticeable share of opening a large workbook.
  std::string content;
  file.seekg(0, std::ios::end);
  std::streamoff length = file.tellg();
  file.seekg(0, std::ios::beg);
  if (length > 0) {
    content.resize(static_cast<size_t>(length));
    file.read(content.data(), length);
    content.resize(static_cast<size_t>(file.gcount()));
  }
  // Whatever follows (a file that grew since its size was taken, or a special file) is read too.
  char rest[4096];
  while (file.read(rest, sizeof rest) || file.gcount() > 0) {
    content.append(rest, static_cast<size_t>(file.gcount()));
  }
  auto bytes = std::make_shared<const std::string>(std::move(content));
  if (bytes->size() < 4 || (*bytes)[0] != 'P' || (*bytes)[1] != 'K') {
    throw AdoError("The file '" + path + "' is not a workbook (.xlsx).");
  }
  auto loaded = std::make_shared<LoadedWorkbook>();
  try {
    loaded->book = xlsx::LoadWorkbookFromBytes(bytes, path, loaded->app);
  } catch (const xlsx::XlsxError& e) {
    std::string where = e.Part().empty() ? "" : e.Part() + ": ";
    throw AdoError("The file '" + path + "' is not a readable workbook: " + where + e.Reason() +
                   ".");
  }
  const excel::Workbook& book = *loaded->book;
  return std::make_shared<WorkbookTables>(std::move(loaded), book);
}

}  // namespace

void SavedWorkbook::Parse() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!parsed_) parsed_ = ReadWorkbook(path_);
}

std::vector<TableEntry> SavedWorkbook::ListTables() const {
  Parse();
  return parsed_->ListTables();
}

std::unique_ptr<TableData> SavedWorkbook::OpenTable(std::string_view name) const {
  Parse();
  return parsed_->OpenTable(name);
}

WorkbookFile FindWorkbookFile(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    throw AdoError("The workbook file '" + path + "' was not found.");
  }
  if (!S_ISREG(info.st_mode)) {
    throw AdoError("'" + path + "' is not a workbook file.");
  }
  const auto nanoseconds = [](const timespec& time) {
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
  };
  const FileIdentity identity{
      static_cast<long long>(info.st_dev), static_cast<long long>(info.st_ino),
      static_cast<long long>(info.st_size), nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
  std::lock_guard<std::mutex> lock(CacheMutex());
  auto& cache = Cache();
  auto found = cache.find(path);
  if (found != cache.end() && found->second.identity == identity) {
    found->second.last_use = ++use_counter;
    return found->second.file;
  }
  WorkbookFile file{std::make_shared<SavedWorkbook>(path), std::make_shared<DatabasePool>()};
  cache[path] = CacheEntry{identity, file, ++use_counter};
  while (cache.size() > kCachedWorkbooks) {
    auto oldest = cache.begin();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
      if (it->second.last_use < oldest->second.last_use) oldest = it;
    }
    cache.erase(oldest);
  }
  return file;
}

WorkbookFile OpenWorkbookFile(const std::string& path) {
  WorkbookFile file = FindWorkbookFile(path);
  file.tables->Parse();
  return file;
}

void ClearWorkbookCache() {
  std::lock_guard<std::mutex> lock(CacheMutex());
  Cache().clear();
}

}  // namespace platform::adodb
