// SharedStrings: the workbook's table of shared texts. Reading streams the part (it may hold
// hundreds of thousands of texts); items with formatted runs or phonetic text keep their
// markup so that a cell left untouched is written back with its runs.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::xlsx {

class Package;

// The items' plain texts are kept back to back in one block, each behind its length in the
// layout of a cell's text: a table of a few hundred thousand texts costs two allocations, not
// one per text, and the cells of a loaded sheet borrow their texts from the block.
class SharedStringTable {
 public:
  size_t Size() const { return starts_.size(); }
  std::string_view Text(size_t index) const {
    const char* record = Record(index);
    uint32_t length;
    std::memcpy(&length, record, sizeof length);
    return std::string_view(record + sizeof length, length);
  }
  // The length of Text(index), from the starts alone: the records lie back to back, so that
  // counting a cell's text does not fetch its record.
  size_t TextSize(size_t index) const {
    size_t next = index + 1 < starts_.size() ? starts_[index + 1] : records_->size();
    return next - starts_[index] - sizeof(uint32_t);
  }
  // The item as a cell's text record (excel::Cell::SetBorrowedText), alive while Records() is.
  const char* Record(size_t index) const { return records_->data() + starts_[index]; }
  // The block every record lies in; it no longer changes once the table is read.
  std::shared_ptr<const std::string> Records() const { return records_; }
  void Add(std::string_view text) {
    starts_.push_back(records_->size());
    uint32_t length = static_cast<uint32_t>(text.size());
    records_->append(reinterpret_cast<const char*>(&length), sizeof length);
    records_->append(text);
  }
  void Reserve(size_t items) { starts_.reserve(items); }
  // Room for the records of a part of `part_bytes` (they never take more than their markup):
  // the block is then filled in place rather than moved to twice its size again and again.
  void ReserveBytes(size_t part_bytes) { records_->reserve(part_bytes); }

  std::unordered_map<uint32_t, std::string> rich_markup;  // item -> inner markup of a rich item

 private:
  std::shared_ptr<std::string> records_ = std::make_shared<std::string>();
  std::vector<size_t> starts_;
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
  // An entry of the plain texts' index: the item's slot + 1 (0: empty) and the upper half of
  // the text's hash, which places the entry (so growing the index hashes no text again) and is
  // compared before the text is.
  struct IndexEntry {
    uint32_t slot_plus_one = 0;
    uint32_t hash_high = 0;
  };
  uint32_t Place(std::string_view text, bool rich);
  // Doubles the index and places its entries again by their kept hashes.
  void GrowIndex();
  // The plain texts placed by Index, found by open addressing (linear probing, at most half
  // full): each text is held once, by its item, where a map keyed by text would copy it into a
  // node of its own (a save of a few hundred thousand new texts makes that many allocations
  // fewer).
  std::vector<IndexEntry> plain_;
  size_t plain_count_ = 0;
  std::unordered_map<std::string, uint32_t> rich_;
  std::vector<Item> order_;
  std::vector<uint32_t> free_;  // free slots, the lowest last
  uint64_t references_ = 0;
};

}  // namespace platform::xlsx
