// Reference texts: parsing with quoted and Cyrillic sheet names, limits, quoting rules.
#include "platform/excel/reference.h"

#include <gtest/gtest.h>

#include "platform/excel/host_error.h"

namespace platform::excel {
namespace {

// Each case gives the text, the sheet expected or nullptr, and the area as first row, first
// column, last row, last column. For example, "$B$3" gives {3, 2, 3, 2}.
TEST(ReferenceTest, ParsesTheHostForms) {
  struct Case {
    const char* text;
    const char* sheet;  // nullptr: none
    Area area;
  } cases[] = {
      {"A1", nullptr, {1, 1, 1, 1}},
      {"$B$3", nullptr, {3, 2, 3, 2}},
      {"=$A$1:$C$3", nullptr, {1, 1, 3, 3}},
      {"C3:A1", nullptr, {1, 1, 3, 3}},
      {"xfd1048576", nullptr, {1048576, 16384, 1048576, 16384}},
      {"B:D", nullptr, {1, 2, 1048576, 4}},
      {"$2:$4", nullptr, {2, 1, 4, 16384}},
      {"Лист1!$A$1:$B$2", "Лист1", {1, 1, 2, 2}},
      {"'Лист 1'!$A$1", "Лист 1", {1, 1, 1, 1}},
      {"'It''s'!B2", "It's", {2, 2, 2, 2}},
      {"=Sheet1!A:A", "Sheet1", {1, 1, 1048576, 1}},
      // Sheet names that read as cells, unquoted as LibreOffice writes them.
      {"Q1!$B$2:$C$3", "Q1", {2, 2, 3, 3}},
      {"R1C1!$A$1", "R1C1", {1, 1, 1, 1}},
      {"FY2024!C3", "FY2024", {3, 3, 3, 3}},
  };
  // The area comes out ordered whatever the text's order, so "C3:A1" yields {1, 1, 3, 3}. Whole
  // columns "B:D" span rows 1 to 1048576, and whole rows "$2:$4" span columns 1 to 16384.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto ref = ParseReference(c.text);
    ASSERT_TRUE(ref.has_value());
    EXPECT_EQ(ref->area, c.area);
    if (c.sheet == nullptr) {
      // A text without a sheet prefix must leave the sheet unset, not set to an empty string.
      EXPECT_FALSE(ref->sheet.has_value());
    } else {
      // value_or("") turns an unset sheet into a failed comparison instead of a thrown
      // bad_optional_access.
      EXPECT_EQ(ref->sheet.value_or(""), c.sheet);
    }
  }
}

// These texts are not references at all, so the parser returns no value instead of throwing.
// Compare the next test, where well-formed addresses past the sheet's edge throw.
TEST(ReferenceTest, TextsThatAreNoReference) {
  for (const char* text : {"", "Итого", "A", "1", "A1:", ":B2", "SUM(A1)", "$A$", "A1:B", "ABCD1",
                           "'unclosed!A1", "!A1", "A1B2", "0.5"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseReference(text).has_value());
  }
}

// Well-formed addresses beyond the sheet must throw HostError whose message contains "outside the
// sheet". The cases are row 0, one row past 1048576, column XFE, an area ending past the last row,
// a sheet-qualified column past XFD, and whole row 0.
TEST(ReferenceTest, AddressesOutsideTheSheetAreErrors) {
  for (const char* text : {"A0", "A1048577", "XFE1", "A1:A2000000", "Sheet1!ZZZ5", "0:3"}) {
    SCOPED_TRACE(text);
    try {
      ParseReference(text);
      // Reached only when ParseReference returned normally, whether or not it found a reference.
      ADD_FAILURE() << "accepted";
    } catch (const HostError& e) {
      EXPECT_NE(std::string(e.what()).find("outside the sheet"), std::string::npos) << e.what();
    }
  }
}

// Column letters count from A=1 with no zero digit, so 26 is "Z" and 27 is "AA". An area of one
// cell writes as a single address.
TEST(ReferenceTest, WritesAddressesAndColumnLetters) {
  EXPECT_EQ(ColumnLetters(1), "A");
  EXPECT_EQ(ColumnLetters(26), "Z");
  EXPECT_EQ(ColumnLetters(27), "AA");
  EXPECT_EQ(ColumnLetters(16384), "XFD");
  EXPECT_EQ(AbsoluteAddress({1, 1, 1, 1}), "$A$1");
  EXPECT_EQ(AbsoluteAddress({1, 1, 3, 3}), "$A$1:$C$3");
  EXPECT_EQ(RelativeAddress({2, 28, 5, 28}), "AB2:AB5");
}

// Needing quotes and reading unquoted differ for names that look like cells, such as "A1" or "Q1".
// Writing quotes them, yet parsing accepts them bare, as "Q1!$B$2:$C$3" above shows. Every name,
// the empty one included, must come back unchanged from QuoteSheetName then UnquoteSheetName.
TEST(ReferenceTest, SheetNamesThatNeedQuotes) {
  struct Case {
    const char* name;
    bool quotes;
    bool reads_unquoted;  // a reference may still name it without quotes
  } cases[] = {{"Лист1", false, true},      {"Sheet_1.a", false, true}, {"Лист 1", true, false},
               {"1Sheet", true, false},     {"A1", true, true},         {"R1C1", true, true},
               {"Q1", true, true},          {"Jan24", true, true},      {"It's", true, false},
               {"Итоги-2024", true, false}, {"Данные", false, true},    {"", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SheetNameNeedsQuotes(c.name), c.quotes);
    EXPECT_EQ(SheetNameReadsUnquoted(c.name), c.reads_unquoted);
    EXPECT_EQ(UnquoteSheetName(QuoteSheetName(c.name)), c.name);
  }
  // An apostrophe inside the name is doubled within the quotes.
  EXPECT_EQ(QuoteSheetName("It's"), "'It''s'");
  EXPECT_EQ(QuoteSheetName("Лист1"), "Лист1");
  EXPECT_EQ(UnquoteSheetName("Q1"), "Q1");
}

// Areas that share only rows or only columns do not intersect. The last case overlaps in rows 1 to
// 2 but not in columns 1 to 2 against 3 to 4.
TEST(ReferenceTest, IntersectionOfAreas) {
  EXPECT_EQ(IntersectAreas({1, 1, 5, 5}, {3, 3, 8, 8}), (Area{3, 3, 5, 5}));
  EXPECT_FALSE(IntersectAreas({1, 1, 2, 2}, {3, 3, 4, 4}).has_value());
  EXPECT_FALSE(IntersectAreas({1, 1, 2, 2}, {1, 3, 2, 4}).has_value());
}

}  // namespace
}  // namespace platform::excel
