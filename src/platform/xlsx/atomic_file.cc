// WriteFileAtomically: mkstemp beside the target, write, fsync, rename, fsync the folder.
#include "platform/xlsx/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace platform::xlsx {
namespace {

std::string Folder(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

[[noreturn]] void Fail(const std::string& step, int error) {
  throw std::runtime_error(step + ": " + std::strerror(error));
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view data, const FileFaults* faults) {
  std::string folder = Folder(path);
  size_t slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string pattern = folder + "/." + base + ".XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  int fd = mkstemp(temp.data());
  if (fd < 0) Fail("cannot create a temporary file in " + folder, errno);
  std::string temp_path(temp.data());
  auto cleanup = [&](const std::string& step, int error) {
    close(fd);
    unlink(temp_path.c_str());
    Fail(step, error);
  };
  // The new file keeps the mode of the one it replaces; a new one gets the usual 0666 - umask.
  struct stat st;
  mode_t mode;
  if (stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(fd, mode) != 0) cleanup("cannot set the permissions of the temporary file", errno);
  size_t written = 0;
  while (written < data.size()) {
    size_t chunk = std::min<size_t>(data.size() - written, size_t{1} << 16);
    if (faults != nullptr && faults->fail_write && faults->fail_write(written)) {
      cleanup("cannot write the temporary file", ENOSPC);
    }
    ssize_t n = write(fd, data.data() + written, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      cleanup("cannot write the temporary file", errno);
    }
    written += static_cast<size_t>(n);
  }
  if ((faults != nullptr && faults->fail_sync) || fsync(fd) != 0) {
    cleanup("cannot flush the temporary file to disk", faults != nullptr && faults->fail_sync ? EIO : errno);
  }
  if (close(fd) != 0) {
    int error = errno;
    unlink(temp_path.c_str());
    Fail("cannot close the temporary file", error);
  }
  if ((faults != nullptr && faults->fail_rename) || rename(temp_path.c_str(), path.c_str()) != 0) {
    int error = faults != nullptr && faults->fail_rename ? EACCES : errno;
    unlink(temp_path.c_str());
    Fail("cannot replace the file", error);
  }
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    fsync(dir);  // the rename itself reaches the disk; failure here loses nothing written
    close(dir);
  }
}

}  // namespace platform::xlsx
