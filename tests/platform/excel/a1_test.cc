// The A1 codec: whole cell addresses read as a file's cell references, scans inside longer
// texts, and addresses written back.
#include "platform/excel/a1.h"

#include <gtest/gtest.h>

namespace platform::excel {
namespace {

// Lower case, leading zeros (AA01) and any mix of $ are accepted. ABCDE1 and A123456789 have the
// shape of an address, so they are OutOfRange, not Malformed. A letter that is not ASCII (Ж) or a
// trailing space makes the text Malformed.
TEST(A1Test, ParsesCellAddresses) {
  struct Case {
    const char* text;
    A1Status status;
    int row;  // when Ok
    int column;
  } cases[] = {
      {"A1", A1Status::Ok, 1, 1},
      {"XFD1048576", A1Status::Ok, 1048576, 16384},
      {"b3", A1Status::Ok, 3, 2},
      {"xfd1048576", A1Status::Ok, 1048576, 16384},
      {"$C$7", A1Status::Ok, 7, 3},
      {"C$7", A1Status::Ok, 7, 3},
      {"$C7", A1Status::Ok, 7, 3},
      {"AA01", A1Status::Ok, 1, 27},
      // Past the sheet's edge.
      {"XFE1", A1Status::OutOfRange, 0, 0},
      {"A1048577", A1Status::OutOfRange, 0, 0},
      {"A0", A1Status::OutOfRange, 0, 0},
      {"ABCDE1", A1Status::OutOfRange, 0, 0},      // more letters than XFD has
      {"A123456789", A1Status::OutOfRange, 0, 0},  // more digits than 1048576 has
      {"AAAA1", A1Status::OutOfRange, 0, 0},
      // Not a cell address at all.
      {"", A1Status::Malformed, 0, 0},
      {"A", A1Status::Malformed, 0, 0},
      {"12", A1Status::Malformed, 0, 0},
      {"$$1", A1Status::Malformed, 0, 0},
      {"A$", A1Status::Malformed, 0, 0},
      {"A1:B2", A1Status::Malformed, 0, 0},
      {"A1 ", A1Status::Malformed, 0, 0},
      {"Ж1", A1Status::Malformed, 0, 0},
      {"A-1", A1Status::Malformed, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The -5 sentinels show that a failed parse leaves both outputs untouched.
    int row = -5, column = -5;
    EXPECT_EQ(ParseA1Cell(c.text, &row, &column), c.status);
    if (c.status == A1Status::Ok) {
      EXPECT_EQ(row, c.row);
      EXPECT_EQ(column, c.column);
    } else {
      EXPECT_EQ(row, -5);  // untouched
      EXPECT_EQ(column, -5);
    }
  }
}

TEST(A1Test, ScansThePrefixOfALongerText) {
  struct Case {
    const char* text;
    size_t pos;
    size_t length;
    int letters, digits, column, row;
    bool column_absolute, row_absolute;
  } cases[] = {
      {"=$B$2+C3", 1, 4, 1, 1, 2, 2, true, true},
      {"=$B$2+C3", 6, 2, 1, 1, 3, 3, false, false},
      {"SUM(A1)", 0, 3, 3, 0, 13403, 0, false, false},  // a function name: letters only
      {"ZZZZZ9", 0, 6, 5, 1, kMaxColumns + 1, 9, false, false},
      {"A99999999999", 0, 12, 1, 11, 1, kMaxRows + 1, false, false},
      {"$", 0, 1, 0, 0, 0, 0, true, false},
      {"!", 0, 0, 0, 0, 0, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.pos));
    A1Scan scan = ScanA1(c.text, c.pos);
    EXPECT_EQ(scan.length, c.length);
    EXPECT_EQ(scan.letters, c.letters);
    EXPECT_EQ(scan.digits, c.digits);
    EXPECT_EQ(scan.column, c.column);
    EXPECT_EQ(scan.row, c.row);
    EXPECT_EQ(scan.column_absolute, c.column_absolute);
    EXPECT_EQ(scan.row_absolute, c.row_absolute);
  }
}

TEST(A1Test, WritesAddressesThatReadBack) {
  struct Case {
    int row, column;
    const char* relative;
    const char* absolute;
  } cases[] = {
      {1, 1, "A1", "$A$1"},
      {10, 26, "Z10", "$Z$10"},
      {3, 27, "AA3", "$AA$3"},
      {1048576, 16384, "XFD1048576", "$XFD$1048576"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    std::string relative, absolute;
    // AppendA1 appends to the string; with true it writes the absolute $ form, which ParseA1Cell
    // then reads back to the same row and column.
    AppendA1(relative, c.row, c.column);
    AppendA1(absolute, c.row, c.column, true);
    EXPECT_EQ(relative, c.relative);
    EXPECT_EQ(absolute, c.absolute);
    int row = 0, column = 0;
    ASSERT_EQ(ParseA1Cell(absolute, &row, &column), A1Status::Ok);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(column, c.column);
  }
  EXPECT_EQ(ColumnLetters(0), "");
  // The letters count in base 26 with no zero digit: 702 = 26·26 + 26 gives ZZ, and 703 moves on
  // to AAA; 0 gives no letters.
  EXPECT_EQ(ColumnLetters(702), "ZZ");
  EXPECT_EQ(ColumnLetters(703), "AAA");
}

}  // namespace
}  // namespace platform::excel
