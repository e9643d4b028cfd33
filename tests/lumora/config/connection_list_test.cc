// Connection look-up in C1: first exact match, entries without "^", and strings cut at ",".
#include "lumora/config/connection_list.h"

#include <gtest/gtest.h>

#include "lumora/config/config_layout.h"
#include "tests/lumora/config/model_workbook.h"

namespace lumora::config {
namespace {

TEST(ConnectionListTest, LookupCases) {
  testing::ModelWorkbook model;
  struct Case {
    const char* list;
    const char* name;
    const char* expected;
  } cases[] = {
      {"", "Склад", ""},
      {"Склад^DSN=sklad", "Склад", "DSN=sklad"},
      {"Склад^DSN=sklad", "склад", ""},  // names compare exactly
      {"Склад^DSN=sklad", "Скла", ""},
      {"Склад^DSN=one,Склад^DSN=two", "Склад", "DSN=one"},
      {"Банк^Driver={PostgreSQL};Server=db;Database=bank,Склад^DSN=sklad", "Склад", "DSN=sklad"},
      {"Банк^Driver={PostgreSQL};Server=db;Database=bank,Склад^DSN=sklad", "Банк",
       "Driver={PostgreSQL};Server=db;Database=bank"},
      {"БезСтроки,Склад^DSN=sklad", "БезСтроки", ""},
      // A "," inside a string cuts it; the rest becomes an entry of its own.
      {"Банк^Server=a,b;UID=u", "Банк", "Server=a"},
      {"Банк^Server=a,b;UID=u", "b;UID=u", ""},
      // A "^" inside a string cuts it too.
      {"Банк^Pwd=a^b", "Банк", "Pwd=a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " / " + c.name);
    model.Put(1, kConnectionsColumn, platform::excel::Variant(c.list));
    EXPECT_EQ(LookupConnectionString(model.App(), c.name), c.expected);
  }
}

}  // namespace
}  // namespace lumora::config
