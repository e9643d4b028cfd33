// Comparing the file on disk with the bytes a workbook was loaded from.
#include "platform/xlsx/loaded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/xlsx/file_state.h"

namespace platform::xlsx {

bool HoldsLoadedFile(const excel::Workbook& workbook, const std::string& path) {
  const auto* state = dynamic_cast<const WorkbookState*>(workbook.FileState());
  if (state == nullptr || !state->package_bytes) return false;
  const std::string& loaded = *state->package_bytes;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool same = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<unsigned long long>(st.st_size) == loaded.size();
  // Compared a block at a time: the file is usually in the page cache, so this costs about a
  // copy of it, far below parsing it.
  std::vector<char> block(same ? size_t{1} << 20 : 0);
  size_t done = 0;
  while (same) {
    ssize_t n = read(fd, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      same = n == 0 && done == loaded.size();
      break;
    }
    const size_t got = static_cast<size_t>(n);
    same = got <= loaded.size() - done && std::memcmp(block.data(), loaded.data() + done, got) == 0;
    done += got;
  }
  close(fd);
  return same;
}

}  // namespace platform::xlsx
