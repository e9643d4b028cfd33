// Opening workbook files through the cache: the file is read whole and parsed by the file
// layer into a private object model that the cache keeps.
#include "platform/adodb/workbook/file_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

struct CacheEntry {
  xlsx::FileVersion version;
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

std::function<int64_t()>& ParseClock() {
  static std::function<int64_t()> clock = xlsx::WallClockNs;
  return clock;
}

int64_t ParseStart() {
  std::lock_guard<std::mutex> lock(CacheMutex());
  return ParseClock()();
}

// The whole file at `path` and the version it was read at (the version taken before reading:
// a write during the reading stamps a later one).
std::string ReadFile(const std::string& path, xlsx::FileVersion& version) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw AdoError("The workbook file '" + path + "' cannot be opened.");
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    throw AdoError("The workbook file '" + path + "' cannot be opened.");
  }
  version = xlsx::VersionOf(info);
  // Read into a buffer of the file's size, then whatever follows (a file that grew since).
  std::string content(static_cast<size_t>(version.size), '\0');
  size_t done = 0;
  for (;;) {
    if (done == content.size()) content.resize(content.size() + (size_t{1} << 16));
    const ssize_t n = read(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = errno;
      close(fd);
      if (n < 0) {
        throw AdoError("The workbook file '" + path + "' cannot be read: " + std::strerror(error) +
                       ".");
      }
      break;
    }
    done += static_cast<size_t>(n);
  }
  content.resize(done);
  return content;
}

std::shared_ptr<const TableSource> ReadWorkbook(const std::string& path,
                                                xlsx::FileVersion& version) {
  std::string content = ReadFile(path, version);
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
  if (parsed_) return;
  const int64_t began = ParseStart();
  xlsx::FileVersion read{};
  parsed_ = ReadWorkbook(path_, read);
  reusable_ = read == version_ && xlsx::VersionSettledBefore(read, began);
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
  const xlsx::FileVersion version = xlsx::VersionOf(info);
  std::lock_guard<std::mutex> lock(CacheMutex());
  auto& cache = Cache();
  auto found = cache.find(path);
  if (found != cache.end() && found->second.version == version &&
      found->second.file.tables->Reusable()) {
    found->second.last_use = ++use_counter;
    return found->second.file;
  }
  WorkbookFile file{std::make_shared<SavedWorkbook>(path, version),
                    std::make_shared<DatabasePool>()};
  cache[path] = CacheEntry{version, file, ++use_counter};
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

void SetWorkbookCacheClock(std::function<int64_t()> clock) {
  std::lock_guard<std::mutex> lock(CacheMutex());
  ParseClock() = clock ? std::move(clock) : xlsx::WallClockNs;
}

}  // namespace platform::adodb
