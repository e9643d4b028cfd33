// SharedStrings: streaming reader and writer of the shared texts part.
#include "platform/xlsx/shared_strings.h"

#include <algorithm>

#include "platform/xlsx/fast_xml_reader.h"
#include "platform/xlsx/package.h"
#include "platform/xlsx/sheet_data_scanner.h"
#include "platform/xlsx/xlsx_error.h"
#include "platform/xlsx/xml_reader.h"
#include "platform/xlsx/xml_writer.h"

namespace platform::xlsx {
namespace {

// Item depth 2 (<si>), runs at 3, their texts at 4; phonetic runs (rPh) are not text.
class SharedStringsHandler : public XmlHandler {
 public:
  explicit SharedStringsHandler(SharedStringTable& table) : table_(table) {}

  // Items of the plain shape, <si><t>text</t></si> (the t may say xml:space="preserve"),
  // with no reference or carriage return in the text, are read straight from the bytes; the
  // events read the rest (runs, phonetic text, prefixes, other attributes) the same way.
  size_t WholeElement(const char* begin, const char* end) override {
    if (depth_ != 1) return 0;
    static constexpr std::string_view kPlain = "<si><t>";
    static constexpr std::string_view kPreserved = "<si><t xml:space=\"preserve\">";
    static constexpr std::string_view kClose = "</t></si>";
    std::string_view rest(begin, static_cast<size_t>(end - begin));
    size_t text_begin;
    if (rest.starts_with(kPlain)) {
      text_begin = kPlain.size();
    } else if (rest.starts_with(kPreserved)) {
      text_begin = kPreserved.size();
    } else {
      return 0;
    }
    size_t text_end = static_cast<size_t>(FindTextStop(begin + text_begin, end) - begin);
    std::string_view text = rest.substr(text_begin, text_end - text_begin);
    if (!rest.substr(text_end).starts_with(kClose)) return 0;
    if (text.find("_x") == std::string_view::npos) {
      table_.Add(text);
    } else {
      table_.Add(DecodeEscapedText(text));
    }
    return text_end + kClose.size();
  }

  void StartElement(std::string_view name, const char** attributes) override {
    int depth = ++depth_;
    std::string_view local = LocalName(name);
    if (depth == 1) {
      if (const char* unique = FindAttribute(attributes, "uniqueCount")) {
        // A hint only (files get it wrong); capped so a lie costs nothing.
        long n = std::strtol(unique, nullptr, 10);
        if (n > 0) table_.Reserve(static_cast<size_t>(std::min(n, 1L << 20)));
      }
      return;
    }
    if (depth == 2) {
      in_item_ = local == "si";
      text_.clear();
      markup_.clear();
      rich_ = false;
      return;
    }
    if (!in_item_) return;
    if (depth == 3 && local != "t" && !rich_) {
      // The item turns out rich: its markup so far (plain text) is written out, and from now
      // on every element is recorded.
      rich_ = true;
      if (!text_.empty()) {
        markup_ += NeedsSpacePreserve(text_) ? "<t xml:space=\"preserve\">" : "<t>";
        XmlWriter::AppendEscaped(markup_, text_, false);
        markup_ += "</t>";
      }
    }
    if (depth == 3 && local == "rPh") in_phonetic_ = true;
    collecting_ = local == "t" && !in_phonetic_;
    if (!rich_) return;
    // Names lose their prefix: the part is written back with the main namespace as default.
    XmlWriter writer(&markup_);
    writer.Open(local);
    for (const char** a = attributes; *a != nullptr; a += 2) writer.Attr(a[0], a[1]);
    writer.EndOpen();
  }

  void EndElement(std::string_view name) override {
    int depth = depth_--;  // the depth the element had
    if (depth == 2 && in_item_) {
      uint32_t index = static_cast<uint32_t>(table_.Size());
      if (text_.find("_x") == std::string::npos) {
        table_.Add(text_);
      } else {
        table_.Add(DecodeEscapedText(text_));
      }
      if (rich_) table_.rich_markup.emplace(index, std::move(markup_));
      in_item_ = false;
      return;
    }
    if (!in_item_ || depth < 3) return;
    if (depth == 3 && LocalName(name) == "rPh") in_phonetic_ = false;
    collecting_ = false;
    if (!rich_) return;
    markup_ += "</";
    markup_ += LocalName(name);
    markup_ += '>';
  }

  void Text(const char* data, size_t length) override {
    if (!in_item_ || depth_ < 3) return;
    if (collecting_) text_.append(data, length);
    if (rich_) XmlWriter::AppendEscaped(markup_, std::string_view(data, length), false);
  }

 private:
  SharedStringTable& table_;
  int depth_ = 0;
  bool in_item_ = false;
  bool in_phonetic_ = false;
  bool collecting_ = false;
  bool rich_ = false;
  std::string text_;
  std::string markup_;
};

}  // namespace

SharedStringTable ReadSharedStrings(Package& package, const std::string& part) {
  SharedStringTable table;
  // The size the archive claims is only a hint; a lie beyond a real table's size is not
  // believed (the room reserved is address space until it is written).
  uint64_t claimed = package.ClaimedSize(part);
  if (claimed <= (uint64_t{64} << 20)) table.ReserveBytes(static_cast<size_t>(claimed));
  SharedStringsHandler handler(table);
  FastXmlReader reader(handler, part);
  package.StreamText(part, [&](const char* data, size_t n, size_t utf8_checked) {
    reader.Feed(data, n, false, utf8_checked);
  });
  reader.Feed(nullptr, 0, true);
  return table;
}

uint32_t SharedStringsWriter::Place(std::string_view text, bool rich) {
  if (free_.empty()) {
    order_.push_back({std::string(text), rich});
    return static_cast<uint32_t>(order_.size() - 1);
  }
  uint32_t slot = free_.back();
  free_.pop_back();
  order_[slot] = {std::string(text), rich};
  return slot;
}

uint32_t SharedStringsWriter::Index(std::string_view text) {
  ++references_;
  if ((plain_count_ + 1) * 2 > plain_.size()) GrowIndex();
  const uint64_t hash = std::hash<std::string_view>{}(text);
  const uint32_t hash_high = static_cast<uint32_t>(hash >> 32);
  const size_t mask = plain_.size() - 1;
  // Most cells repeat a text already placed: those are found by view, with no copy made.
  for (size_t at = hash_high & mask;; at = (at + 1) & mask) {
    IndexEntry& entry = plain_[at];
    if (entry.slot_plus_one == 0) {
      uint32_t slot = Place(text, false);
      entry = {slot + 1, hash_high};
      ++plain_count_;
      return slot;
    }
    if (entry.hash_high == hash_high && order_[entry.slot_plus_one - 1].text == text) {
      return entry.slot_plus_one - 1;
    }
  }
}

void SharedStringsWriter::GrowIndex() {
  std::vector<IndexEntry> old = std::move(plain_);
  plain_.assign(std::max<size_t>(1024, old.size() * 2), IndexEntry{});
  const size_t mask = plain_.size() - 1;
  for (const IndexEntry& entry : old) {
    if (entry.slot_plus_one == 0) continue;
    size_t at = entry.hash_high & mask;
    while (plain_[at].slot_plus_one != 0) at = (at + 1) & mask;
    plain_[at] = entry;
  }
}

uint32_t SharedStringsWriter::RichIndex(const std::string& markup) {
  ++references_;
  auto [it, added] = rich_.try_emplace(markup, 0);
  if (added) it->second = Place(markup, true);
  return it->second;
}

void SharedStringsWriter::KeepLoaded(const SharedStringTable& table, const std::vector<bool>& used,
                                     uint64_t references) {
  // The kept items are not looked up: a new text equal to one of them gets an item of its
  // own, which costs a few bytes, where hashing a table of hundreds of thousands of texts
  // would cost more than the copy saves.
  references_ += references;
  order_.assign(table.Size(), Item{"", false});
  for (size_t i = table.Size(); i-- > 0;) {
    if (i >= used.size() || !used[i]) {
      free_.push_back(static_cast<uint32_t>(i));
      continue;
    }
    auto rich = table.rich_markup.find(static_cast<uint32_t>(i));
    order_[i] = rich != table.rich_markup.end() ? Item{rich->second, true}
                                                : Item{std::string(table.Text(i)), false};
  }
}

std::string SharedStringsWriter::Write(const std::string& namespace_uri) const {
  std::string out;
  out.reserve(order_.size() * 24 + 256);
  XmlWriter writer(&out);
  writer.Declaration();
  writer.Open("sst");
  writer.Attr("xmlns", namespace_uri);
  writer.Attr("count", static_cast<int64_t>(references_));
  writer.Attr("uniqueCount", static_cast<int64_t>(order_.size()));
  writer.EndOpen();
  for (const auto& item : order_) {
    writer.Raw("<si>");
    if (item.rich) {
      writer.Raw(item.text);
    } else {
      writer.Raw(NeedsSpacePreserve(item.text) ? "<t xml:space=\"preserve\">" : "<t>");
      writer.CellText(item.text);
      writer.Raw("</t>");
    }
    writer.Raw("</si>");
  }
  writer.Close("sst");
  return out;
}

}  // namespace platform::xlsx
