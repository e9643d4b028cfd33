// WorkbookLock: LibreOffice's lock file format, with an flock telling a live holder from a
// dead one.
#include "platform/xlsx/workbook_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/xlsx/atomic_file.h"
#include "platform/xlsx/xlsx_error.h"

namespace platform::xlsx {
namespace {

// The refusal to lock the workbook at `path`, saying why: "<path>: <reason>".
[[noreturn]] void Refuse(const std::string& path, const std::string& reason) {
  throw XlsxError(path, "", reason);
}

// The first field of the lock files Lumora writes; LibreOffice shows it as the holder's name.
constexpr char kOurHolder[] = "Lumora";

std::string ReadAll(int fd) {
  std::string out;
  char buffer[512];
  for (off_t at = 0;;) {
    ssize_t n = pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || out.size() > 4096) return out;
    out.append(buffer, static_cast<size_t>(n));
    at += n;
  }
}

// The fields of a lock file: "name,login,host,dd.mm.yyyy hh:mm,profile;" with ",", ";" and
// "\" escaped by a backslash.
std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      fields.back() += text[++i];
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == ';') {
      break;
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// "Lumora (pid 1234),login,host,13.12.2026 12:40,lumora;"
std::string OurContents() {
  char host[HOST_NAME_MAX + 1] = "";
  gethostname(host, sizeof host - 1);
  const passwd* user = getpwuid(geteuid());
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char when[32];
  std::strftime(when, sizeof when, "%d.%m.%Y %H:%M", &local);
  return std::string(kOurHolder) + " (pid " + std::to_string(getpid()) + ")," +
         (user != nullptr ? user->pw_name : std::to_string(geteuid())) + "," + host + "," + when +
         ",lumora;";
}

std::string Holder(const std::vector<std::string>& fields) {
  std::string who = !fields[0].empty() ? fields[0] : fields.size() > 1 ? fields[1] : "";
  if (fields.size() > 2 && !fields[2].empty()) who += " on " + fields[2];
  if (fields.size() > 3 && !fields[3].empty()) who += " since " + fields[3];
  return who.empty() ? "someone" : who;
}

}  // namespace

std::string LockFilePath(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + ".~lock." + name + "#";
}

WorkbookLock::WorkbookLock(const std::string& path) : lock_path_(LockFilePath(SaveTarget(path))) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = open(lock_path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      Refuse(path, "cannot create the lock file " + lock_path_ + ": " + std::strerror(errno));
    }
    std::vector<std::string> fields = Fields(ReadAll(fd));
    bool ours = fields[0].rfind(kOurHolder, 0) == 0;
    if (!ours && fields.size() > 1) {
      close(fd);
      Refuse(path, "the file is open in LibreOffice (locked by " + Holder(fields) +
                       "); close it there first, or remove " + lock_path_ +
                       " if LibreOffice is no longer running");
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int error = errno;
      close(fd);
      if (error != EWOULDBLOCK) {
        Refuse(path, "cannot lock " + lock_path_ + ": " + std::strerror(error));
      }
      Refuse(path, "another Lumora process is working on the file (" + Holder(fields) +
                       "); try again when it has finished");
    }
    // The holder may have finished and removed the file between our open and our flock: the
    // lock is then the file now at the path.
    struct stat held, current;
    if (fstat(fd, &held) != 0 || stat(lock_path_.c_str(), &current) != 0 ||
        held.st_ino != current.st_ino || held.st_dev != current.st_dev) {
      close(fd);
      continue;
    }
    // Empty (just created) or left by a Lumora process that died: ours now.
    std::string contents = OurContents();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, contents.data(), contents.size(), 0) < 0) {
      int error = errno;
      unlink(lock_path_.c_str());
      close(fd);
      Refuse(path, "cannot write the lock file " + lock_path_ + ": " + std::strerror(error));
    }
    fd_ = fd;
    return;
  }
  Refuse(path, "cannot take the lock file " + lock_path_ + ": it keeps changing");
}

WorkbookLock::~WorkbookLock() {
  if (fd_ < 0) return;
  unlink(lock_path_.c_str());  // while still held, so no one takes a lock that is going away
  close(fd_);
}

}  // namespace platform::xlsx
