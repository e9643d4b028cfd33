// SharedStrings: the workbook's table of shared texts. Reading streams the part (it may hold
// hundreds of thousands of texts); items with formatted runs or phonetic text keep their
// markup so that a cell left untouched is written back with its runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::xlsx {

class Package;

// The items' plain texts are kept back to back in one block: a table of a few hundred thousand
// texts costs two allocations, not one per text.
class SharedStringTable {
 public:
  size_t Size() const { return ends_.size(); }
  std::string_view Text(size_t index) const {
    size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(blob_).substr(begin, ends_[index] - begin);
  }
  void Add(std::string_view text) {
    blob_ += text;
    ends_.push_back(blob_.size());
  }
  void Reserve(size_t items) { ends_.reserve(items); }

  std::unordered_map<uint32_t, std::string> rich_markup;  // item -> inner markup of a rich item

 private:
  std::string blob_;
  std::vector<size_t> ends_;
};

// Reads the shared strings part. Throws PartError.
SharedStringTable ReadSharedStrings(Package& package, const std::string& part);

// Collects the texts of the cells being written and writes the part.
class SharedStringsWriter {
 public:
  // The index of a plain text, added when new.
  uint32_t Index(std::string_view text);
  // The index of a rich item given its inner markup (as ReadSharedStrings keeps it).
  uint32_t RichIndex(const std::string& markup);
  // Keeps the items of the loaded `table` marked in `used` at their indices, for sheet parts
  // copied as they were, which refer to them by index; `references` counts those parts'
  // cells. Call before any Index or RichIndex: the items not kept become free slots, which
  // new texts fill before the table grows (so repeated saves do not pile up dead texts); a
  // new text equal to a kept one gets its own item.
  void KeepLoaded(const SharedStringTable& table, const std::vector<bool>& used,
                  uint64_t references);
  size_t Count() const { return order_.size(); }
  uint64_t References() const { return references_; }
  // `prefix` is the element prefix ("" or "x:") and `namespace_uri` the main namespace.
  std::string Write(const std::string& namespace_uri) const;

 private:
  struct Item {
    std::string text;  // plain text, or the inner markup of a rich item
    bool rich;
  };
  uint32_t Place(std::string_view text, bool rich);
  std::unordered_map<std::string, uint32_t> plain_;
  std::unordered_map<std::string, uint32_t> rich_;
  std::vector<Item> order_;
  std::vector<uint32_t> free_;  // free slots, the lowest last
  uint64_t references_ = 0;
};

}  // namespace platform::xlsx
