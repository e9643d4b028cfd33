// The shared corpus of workbooks written by other programs, as its manifest lists them.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace platform::testing {

// The corpus's well-formed workbooks, by path inside the corpus (the _malformed/ ones left
// out), in the manifest's order.
inline std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  std::ifstream manifest(std::string(LUMORA_CORPUS_DIR) + "/MANIFEST.tsv");
  std::string line;
  std::getline(manifest, line);  // header
  while (std::getline(manifest, line)) {
    std::string file = line.substr(0, line.find('\t'));
    if (file.empty() || file.rfind("_malformed/", 0) == 0) continue;
    files.push_back(file);
  }
  return files;
}

}  // namespace platform::testing
