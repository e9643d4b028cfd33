// Helpers for the file tests: temporary folders, whole-file reads, and running Debian's
// python3 with openpyxl as an independent reader and writer of .xlsx files.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace platform::xlsx::testing {

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh folder under the build tree, removed with the object.
class TempFolder {
 public:
  explicit TempFolder(const std::string& name)
      : path_(std::string(LUMORA_BINARY_DIR) + "/xlsx-test-" + name) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    if (!std::getenv("LUMORA_KEEP_TEST_FILES")) std::filesystem::remove_all(path_);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Runs a script of this folder with /usr/bin/python3 and returns what it printed; the exit
// status lands in *status.
inline std::string RunPython(const std::string& script, const std::string& argument, int* status) {
  std::string command = "/usr/bin/python3 " + std::string(LUMORA_SOURCE_DIR) +
                        "/tests/platform/xlsx/" + script + " '" + argument + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  if (pipe == nullptr) {
    *status = -1;
    return out;
  }
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  *status = pclose(pipe);
  return out;
}

inline bool HasLine(const std::string& text, const std::string& line) {
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) {
    if (l == line) return true;
  }
  return false;
}

}  // namespace platform::xlsx::testing
