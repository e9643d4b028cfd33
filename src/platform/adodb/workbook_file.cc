// Opening workbook files through the cache. Reading .xlsx needs the file layer
// (platform/xlsx); until it is wired, files are checked and then refused clearly.
#include "platform/adodb/workbook_file.h"

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <mutex>

#include "platform/adodb/ado_error.h"

namespace platform::adodb {
namespace {

struct CacheEntry {
  long long size = 0;
  long long modified_ns = 0;
  std::shared_ptr<const TableSource> tables;
};

std::mutex& CacheMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::string, CacheEntry>& Cache() {
  static std::map<std::string, CacheEntry> cache;
  return cache;
}

std::shared_ptr<const TableSource> ReadWorkbook(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char signature[4] = {};
  if (!file.read(signature, 4) || signature[0] != 'P' || signature[1] != 'K') {
    throw AdoError("The file '" + path + "' is not a workbook (.xlsx).");
  }
  throw AdoError("Reading workbook files is not available yet.");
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
