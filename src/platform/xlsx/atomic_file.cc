// WriteFileAtomically: an unnamed temporary (O_TMPFILE, else mkstemp) beside the target, write,
// fsync, link in, rename, fsync the folder; in place for hard-linked files and foreign owners.
#include "platform/xlsx/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <vector>

namespace platform::xlsx {
namespace {

// Temporaries are named ".book.xlsx.lumora-XXXXXX": hidden, and recognisable as ours.
constexpr char kTemporaryMarker[] = ".lumora-";
constexpr size_t kSuffixLength = 6;

std::string Folder(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

[[noreturn]] void Fail(const std::string& step, int error) {
  throw std::runtime_error(step + ": " + std::strerror(error));
}

// Closes the descriptor and, unless kept, removes the name the file was given.
struct OpenFile {
  int fd = -1;
  std::string name;  // empty while the file has none
  bool keep_name = false;
  ~OpenFile() {
    if (!keep_name && !name.empty()) unlink(name.c_str());
    if (fd >= 0) close(fd);
  }
};

// Writes all of `data` from the file's start; 0 or the errno of the failure.
int WriteAll(int fd, std::string_view data, const FileFaults* faults) {
  size_t written = 0;
  while (written < data.size()) {
    size_t chunk = std::min<size_t>(data.size() - written, size_t{1} << 16);
    if (faults != nullptr && faults->fail_write && faults->fail_write(written)) return ENOSPC;
    ssize_t n = pwrite(fd, data.data() + written, chunk, static_cast<off_t>(written));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    written += static_cast<size_t>(n);
  }
  return 0;
}

int Sync(int fd, const FileFaults* faults) {
  if (faults != nullptr && faults->fail_sync) return EIO;
  return fsync(fd) == 0 ? 0 : errno;
}

std::string RandomSuffix() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static thread_local std::mt19937_64 random(std::random_device{}());
  std::string out;
  for (size_t i = 0; i < kSuffixLength; ++i) out += kLetters[random() % (sizeof kLetters - 1)];
  return out;
}

// A save holds an exclusive flock on its temporary for as long as it runs, so a temporary
// whose lock can be taken belongs to a save that died: it is removed.
void RemoveStaleTemporaries(const std::string& folder, const std::string& base) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  std::string prefix = "." + base + kTemporaryMarker;
  while (const dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name.size() != prefix.size() + kSuffixLength || name.substr(0, prefix.size()) != prefix) {
      continue;
    }
    std::string path = folder + "/" + std::string(name);
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(path.c_str());
    close(fd);
  }
  closedir(dir);
}

// A new temporary file in `folder`, locked; unnamed where the file system allows it.
void CreateTemporary(const std::string& folder, const std::string& base, const FileFaults* faults,
                     OpenFile& temp) {
  RemoveStaleTemporaries(folder, base);
  if (faults == nullptr || !faults->no_unnamed_temporary) {
    temp.fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (temp.fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      Fail("cannot create a temporary file in " + folder, errno);
    }
  }
  if (temp.fd < 0) {
    std::string pattern = folder + "/." + base + kTemporaryMarker + std::string(kSuffixLength, 'X');
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    temp.fd = mkostemp(buffer.data(), O_CLOEXEC);
    if (temp.fd < 0) Fail("cannot create a temporary file in " + folder, errno);
    temp.name = buffer.data();
  }
  flock(temp.fd, LOCK_EX);  // just made: nobody else holds it
}

// Gives an unnamed temporary a name beside the target.
void LinkIn(const std::string& folder, const std::string& base, OpenFile& temp) {
  if (!temp.name.empty()) return;
  std::string by_descriptor = "/proc/self/fd/" + std::to_string(temp.fd);
  for (int attempt = 0;; ++attempt) {
    std::string name = folder + "/." + base + kTemporaryMarker + RandomSuffix();
    if (linkat(temp.fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ||
        linkat(AT_FDCWD, by_descriptor.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temp.name = name;
      return;
    }
    if (errno != EEXIST || attempt == 100)
      Fail("cannot link the temporary file into " + folder, errno);
  }
}

// Overwrites the file itself, keeping its inode (hence its hard links, owner and mode). The
// space is reserved first, so a full disk fails before anything is overwritten; a failure
// while writing puts the old contents back.
void OverwriteInPlace(const std::string& target, std::string_view data, const FileFaults* faults,
                      const std::function<void()>& check_unchanged) {
  OpenFile file;
  file.fd = open(target.c_str(), O_RDWR | O_CLOEXEC);
  if (file.fd < 0) Fail("cannot open the file for writing", errno);
  struct stat st;
  if (fstat(file.fd, &st) != 0) Fail("cannot read the file", errno);
  std::string old(static_cast<size_t>(st.st_size), '\0');
  for (size_t done = 0; done < old.size();) {
    ssize_t n = pread(file.fd, old.data() + done, old.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("cannot read the file", n < 0 ? errno : EIO);
    done += static_cast<size_t>(n);
  }
  check_unchanged();
  if (data.size() > old.size()) {
    int error = posix_fallocate(file.fd, 0, static_cast<off_t>(data.size()));
    if (error != 0 && error != EOPNOTSUPP && error != EINVAL) Fail("cannot write the file", error);
  }
  int error = WriteAll(file.fd, data, faults);
  if (error == 0 && ftruncate(file.fd, static_cast<off_t>(data.size())) != 0) error = errno;
  if (error == 0) error = Sync(file.fd, faults);
  if (error == 0) return;
  bool restored = WriteAll(file.fd, old, nullptr) == 0 &&
                  ftruncate(file.fd, static_cast<off_t>(old.size())) == 0 && fsync(file.fd) == 0;
  if (!restored)
    Fail("cannot write the file, and putting its old contents back failed: it may be damaged",
         error);
  Fail("cannot write the file", error);
}

}  // namespace

FileStamp StampFrom(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size,
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return StampFrom(st);
}

std::string SaveTarget(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::vector<char> buffer(PATH_MAX);
    ssize_t n = readlink(current.c_str(), buffer.data(), buffer.size());
    if (n < 0) Fail("cannot read the symbolic link " + current, errno);
    std::string link(buffer.data(), static_cast<size_t>(n));
    current = link.front() == '/' ? link : Folder(current) + "/" + link;
  }
  Fail("cannot follow the symbolic link " + path, ELOOP);
}

std::string CanonicalTarget(const std::string& path) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(SaveTarget(path), error);
  return error ? SaveTarget(path) : canonical.string();
}

void CheckWritable(const std::string& path) {
  std::string target = SaveTarget(path);
  struct stat st;
  if (stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw std::runtime_error("it is a folder, not a file");
    // Root may write anything; a file that grants writing to nobody is read-only all the same.
    if ((st.st_mode & 0222) == 0 || (access(target.c_str(), W_OK) != 0 && errno == EACCES)) {
      throw std::runtime_error("the file is read-only");
    }
    if (access(target.c_str(), W_OK) != 0 && errno == EROFS) {
      throw std::runtime_error("the file lies on a read-only file system");
    }
  }
  std::string folder = Folder(target);
  if (stat(folder.c_str(), &st) != 0) return;  // the temporary file's creation says why
  if ((st.st_mode & 0222) == 0 || (access(folder.c_str(), W_OK | X_OK) != 0 && errno == EACCES)) {
    throw std::runtime_error("the folder " + folder + " is read-only");
  }
  if (access(folder.c_str(), W_OK) != 0 && errno == EROFS) {
    throw std::runtime_error("the folder " + folder + " lies on a read-only file system");
  }
}

void WriteFileAtomically(const std::string& path, std::string_view data, const FileFaults* faults,
                         const FileStamp* expected) {
  const std::string target = SaveTarget(path);
  CheckWritable(target);
  auto check_unchanged = [&] {
    if (expected == nullptr) return;
    std::optional<FileStamp> now = StampOf(target);
    if (now && !(*now == *expected)) {
      throw std::runtime_error(
          "another program changed the file after it was loaded; saving would lose its changes");
    }
  };
  check_unchanged();
  struct stat st;
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists && st.st_nlink > 1) {
    OverwriteInPlace(target, data, faults, check_unchanged);
    return;
  }
  const std::string folder = Folder(target);
  const std::string base = BaseName(target);
  OpenFile temp;
  CreateTemporary(folder, base, faults, temp);
  mode_t mode;
  if (exists) {
    struct stat own;
    if (fstat(temp.fd, &own) == 0 && (own.st_uid != st.st_uid || own.st_gid != st.st_gid) &&
        fchown(temp.fd, st.st_uid, st.st_gid) != 0) {
      // A new file cannot be given to its owner: only writing in place keeps it theirs.
      OverwriteInPlace(target, data, faults, check_unchanged);
      return;
    }
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(temp.fd, mode) != 0) Fail("cannot set the permissions of the temporary file", errno);
  if (int error = WriteAll(temp.fd, data, faults); error != 0) {
    Fail("cannot write the temporary file", error);
  }
  if (int error = Sync(temp.fd, faults); error != 0) {
    Fail("cannot flush the temporary file to disk", error);
  }
  LinkIn(folder, base, temp);
  check_unchanged();
  if (faults != nullptr && faults->fail_rename) Fail("cannot replace the file", EACCES);
  if (rename(temp.name.c_str(), target.c_str()) != 0) Fail("cannot replace the file", errno);
  temp.keep_name = true;
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);  // the rename itself reaches the disk; failure here loses nothing written
    close(dir);
  }
}

}  // namespace platform::xlsx
