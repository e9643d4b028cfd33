// The list grammar of query definitions and the stored forms of source and join entries.
#include "lumora/query/definition_list.h"

#include <gtest/gtest.h>

#include "lumora/query/join_entry.h"
#include "lumora/query/source_entry.h"

namespace lumora::query {
namespace {

using Entries = std::vector<std::string>;

// SplitEntries cuts a list at each ';' and JoinEntries puts it back; an empty list has no entries,
// and an empty entry between two separators is kept.
TEST(DefinitionListTest, EntriesSplitAndJoinBack) {
  struct Case {
    const char* list;
    Entries entries;
  } cases[] = {
      {"", {}},
      {"П.Регион", {"П.Регион"}},
      {"П.Регион,Регион;П.Сумма,Итого", {"П.Регион,Регион", "П.Сумма,Итого"}},
      {"a;;b", {"a", "", "b"}},
      // A join list of two entries has ",;" between them.
      {",З,,К,Клиент,=,Код,;все,К,,Г,Город,=,Код,",
       {",З,,К,Клиент,=,Код,", "все,К,,Г,Город,=,Код,"}},
  };
  // Both directions are checked, so each list is rebuilt exactly from its entries.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(SplitEntries(c.list), c.entries);
    EXPECT_EQ(JoinEntries(c.entries), c.list);
  }
}

// EntryField counts comma-separated fields from 1; a field past the end, field 0 or a negative
// number reads as empty.
TEST(DefinitionListTest, ShortEntriesReadAsEmptyFields) {
  EXPECT_EQ(EntryField("[Лист1$].Сумма,Убывание", 2), "Убывание");
  EXPECT_EQ(EntryField("[Лист1$].Сумма", 2), "");
  EXPECT_EQ(EntryField("", 1), "");
  EXPECT_EQ(EntryField("a,b", 0), "");
  EXPECT_EQ(EntryField("a,b", -1), "");
}

// Format always writes eight fields, the last one empty, so seven values end with a trailing
// comma.
TEST(DefinitionListTest, JoinEntryAlwaysHasEightFields) {
  JoinEntry left{"все", "З", "", "К", "Клиент", "=", "Код"};
  EXPECT_EQ(left.Format(), "все,З,,К,Клиент,=,Код,");
  // An "все" mark in the first all-rows field makes the entry outer; the default entry is not
  // outer.
  EXPECT_TRUE(left.IsOuter());

  JoinEntry empty;
  EXPECT_EQ(empty.Format(), ",,,,,,,");
  EXPECT_FALSE(empty.IsOuter());

  // Parse fills the fields in order, and Format must rebuild the input exactly.
  const JoinEntry read = JoinEntry::Parse(",З,все,К,Клиент,<=,Код,");
  EXPECT_EQ(read.first_all_rows, "");
  EXPECT_EQ(read.first_alias, "З");
  EXPECT_EQ(read.second_all_rows, "все");
  EXPECT_EQ(read.op, "<=");
  EXPECT_EQ(read.second_field, "Код");
  EXPECT_EQ(read.Format(), ",З,все,К,Клиент,<=,Код,");

  // A malformed entry reads what is there and leaves the rest empty.
  const JoinEntry short_entry = JoinEntry::Parse("все,З");
  EXPECT_EQ(short_entry.first_alias, "З");
  EXPECT_EQ(short_entry.second_alias, "");
}

// Entries are "source,alias". Alias К appears twice and the first entry wins, and case matters, so
// П does not find п.
TEST(DefinitionListTest, SourceOfAliasTakesTheFirstExactMatch) {
  const char* sources = "[Заказы$],З;[Клиенты$],К;[Клиенты2$],К;Продажи,п";
  EXPECT_EQ(SourceOfAlias(sources, "З"), "[Заказы$]");
  EXPECT_EQ(SourceOfAlias(sources, "К"), "[Клиенты$]");
  EXPECT_EQ(SourceOfAlias(sources, "П"), "");  // aliases compare exactly
  EXPECT_EQ(SourceOfAlias(sources, "п"), "Продажи");
  EXPECT_EQ(SourceOfAlias("", "З"), "");

  // Only the first two fields are kept, so Format drops "лишнее".
  const SourceEntry entry = SourceEntry::Parse("[Лист1$],Л,лишнее");
  EXPECT_EQ(entry.source, "[Лист1$]");
  EXPECT_EQ(entry.alias, "Л");
  EXPECT_EQ(entry.Format(), "[Лист1$],Л");
}

}  // namespace
}  // namespace lumora::query
