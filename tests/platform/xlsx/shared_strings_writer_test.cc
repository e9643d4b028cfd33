// The shared texts written by a save: each distinct text once, found again by any later cell
// however many texts came between (the index grows many times over), texts equal but for case
// or a trailing byte kept apart, and the free slots a loaded table leaves filled first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/xlsx/shared_strings.h"

namespace platform::xlsx {
namespace {

TEST(SharedStringsWriterTest, EachDistinctTextOnceAtAStableIndex) {
  SharedStringsWriter writer;
  std::vector<std::string> texts;
  for (int i = 0; i < 50000; ++i) texts.push_back("строка " + std::to_string(i));
  texts.insert(texts.end(), {"", "a", "A", "a ", std::string("a\0b", 3), std::string("a\0c", 3),
                             std::string(300, 'x')});
  std::vector<uint32_t> first;
  for (const std::string& text : texts) first.push_back(writer.Index(text));
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(first[i], i) << texts[i];
  // Again, in reverse: every text is found where it was placed, nothing new is added.
  for (size_t i = texts.size(); i-- > 0;) ASSERT_EQ(writer.Index(texts[i]), first[i]) << i;
  EXPECT_EQ(writer.Count(), texts.size());
  EXPECT_EQ(writer.References(), 2 * texts.size());
  const std::string part = writer.Write("urn:main");
  EXPECT_NE(part.find("<si><t>строка 0</t></si><si><t>строка 1</t></si>"), std::string::npos);
  EXPECT_NE(part.find("<si><t xml:space=\"preserve\">a </t></si>"), std::string::npos);
}

TEST(SharedStringsWriterTest, NewTextsFillTheSlotsALoadedTableLeavesFree) {
  SharedStringTable loaded;
  for (const char* text : {"kept 0", "dropped 1", "kept 2", "dropped 3"}) loaded.Add(text);
  SharedStringsWriter writer;
  writer.KeepLoaded(loaded, {true, false, true, false}, 7);
  EXPECT_EQ(writer.Index("new"), 1u);
  EXPECT_EQ(writer.Index("newer"), 3u);
  EXPECT_EQ(writer.Index("newest"), 4u);
  EXPECT_EQ(writer.Index("new"), 1u);
  // A text equal to a kept one gets an item of its own: the kept ones are not looked up.
  EXPECT_EQ(writer.Index("kept 0"), 5u);
  EXPECT_EQ(writer.Count(), 6u);
  EXPECT_EQ(writer.References(), 12u);
}

}  // namespace
}  // namespace platform::xlsx
