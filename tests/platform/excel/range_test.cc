// Range: values and typed input, text, regions, merging, clearing, copying, recordsets,
// sorting, row deletion, borders, autoformats, autofilter and validations.
#include "platform/excel/range.h"

#include <gtest/gtest.h>

#include "platform/excel/conversions.h"
#include "platform/excel/host_error.h"
#include "tests/platform/excel/model_fixture.h"

namespace platform::excel {
namespace {

using testing::ModelTest;
using testing::RecordingSink;

// Each test gets a fresh workbook and writes to its active sheet Sheet1.
class RangeTest : public ModelTest {};

// Rows of a vector of vectors as a row source.
class VectorRows : public RowSource {
 public:
  // Reports fields as its field count and reads values from the row at pos_, which only MoveNext
  // advances.
  explicit VectorRows(std::vector<std::vector<Variant>> rows, int fields)
      : rows_(std::move(rows)), fields_(fields) {}
  int FieldCount() const override { return fields_; }
  // Turns true once MoveNext has passed the last row; the tests use it to show that a copy
  // consumed every row.
  bool AtEnd() const override { return pos_ >= rows_.size(); }
  Variant FieldValue(int i) const override { return rows_[pos_][i]; }
  void MoveNext() override { ++pos_; }

 private:
  std::vector<std::vector<Variant>> rows_;
  int fields_;
  size_t pos_ = 0;
};

TEST_F(RangeTest, ValueReadsTextAsTheHostReadsTypedInput) {
  struct Case {
    const char* typed;
    Variant value;
    std::string formula;
  } cases[] = {
      {"0123", Variant(123.0), "123"}, {"'0123", Variant("0123"), "0123"},
      {"-1.5", Variant(-1.5), "-1.5"}, {"25.12.2013", Variant(DateSerial{41633}), "25.12.2013"},
      {"true", Variant(true), "True"}, {"Город", Variant("Город"), "Город"},
      {"=A1+1", Variant(), "=A1+1"},   {"", Variant(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Range cell = sheet_.Cells(2, 2);
    cell.SetValue(Variant(c.typed));
    EXPECT_EQ(cell.Value(), c.value);
    EXPECT_EQ(cell.Formula(), c.formula);
  }
  // Non-text values are stored as they are.
  sheet_.Cells(1, 1).SetValue(Variant(DateSerial{41633.25}));
  EXPECT_EQ(sheet_.Cells(1, 1).Text(), "25.12.2013 06:00:00");
  EXPECT_TRUE(sheet_.Cells(1, 1).Value().IsDate());
}

TEST_F(RangeTest, SettingAValueOnABlockFillsEveryCell) {
  // One value is written into each cell of the block; cells outside it stay empty.
  sheet_.GetRange("B2:C3").SetValue(Variant(7.0));
  auto values = sheet_.GetRange("A1:C3").Values();
  EXPECT_TRUE(values[0][0].IsEmpty());
  EXPECT_EQ(values[1][1], Variant(7.0));
  EXPECT_EQ(values[2][2], Variant(7.0));
  EXPECT_TRUE(values[1][0].IsEmpty());
}

TEST_F(RangeTest, AddressingOffsetsAndLimits) {
  // Offset moves both corners. EntireRow spans columns A to XFD. The sheet ends at row 1048576 and
  // column 16384, so going past either, offsetting above row 1 or giving a half-written address
  // throws.
  Range r = sheet_.GetRange("B2:D5");
  EXPECT_EQ(r.Address(), "$B$2:$D$5");
  EXPECT_EQ(r.RowsCount(), 4);
  EXPECT_EQ(r.ColumnsCount(), 3);
  EXPECT_EQ(r.Cells(2, 3).Address(), "$D$3");
  EXPECT_EQ(r.Offset(1, -1).Address(), "$A$3:$C$6");
  EXPECT_EQ(r.EntireRow().Address(), "$A$2:$XFD$5");
  EXPECT_THROW(r.Offset(-2, 0), HostError);
  EXPECT_THROW(sheet_.Cells(1048577, 1), HostError);
  EXPECT_THROW(sheet_.Cells(1, 16385), HostError);
  EXPECT_THROW(sheet_.GetRange("A1:"), HostError);
  EXPECT_NO_THROW(sheet_.Cells(1048576, 16384).SetValue(Variant(1.0)));
}

TEST_F(RangeTest, CurrentRegionStopsAtEmptyRowsAndColumns) {
  // A block B2:D4 with a gap row 5, a diagonal neighbour E5... and a far block G8.
  Put(2, 2, {{"a", "b", "c"}, {1.0, 2.0, 3.0}, {4.0, Variant(), 6.0}});
  Put(5, 5, {{"diag"}});
  Put(8, 7, {{"far"}});
  EXPECT_EQ(sheet_.Cells(3, 3).CurrentRegion().Address(), "$B$2:$E$5");
  EXPECT_EQ(sheet_.Cells(4, 3).CurrentRegion().Address(), "$B$2:$E$5");  // empty cell inside
  EXPECT_EQ(sheet_.Cells(8, 7).CurrentRegion().Address(), "$G$8");
  EXPECT_EQ(sheet_.Cells(20, 20).CurrentRegion().Address(), "$T$20");
  // An empty cell next to a block belongs to it.
  EXPECT_EQ(sheet_.Cells(1, 1).CurrentRegion().Address(), "$A$1:$E$5");
}

TEST_F(RangeTest, UsedRangeCountsFormattedCellsUntilCleared) {
  // An empty sheet reports A1. A border alone counts as used, so E7 widens the range.
  // ClearContents keeps the border, and only Clear shrinks the range back to B3:C3.
  EXPECT_EQ(sheet_.UsedRange().Address(), "$A$1");
  Put(3, 2, {{1.0, 2.0}});
  sheet_.GetRange("E7").BorderAround(LineStyle::Continuous, BorderWeight::Thin);
  EXPECT_EQ(sheet_.UsedRange().Address(), "$B$3:$E$7");
  sheet_.GetRange("E7").ClearContents();
  EXPECT_EQ(sheet_.UsedRange().Address(), "$B$3:$E$7");  // formats stay
  sheet_.GetRange("E7").Clear();
  EXPECT_EQ(sheet_.UsedRange().Address(), "$B$3:$C$3");
}

TEST_F(RangeTest, MergedRanges) {
  // Merging keeps the top-left value and drops the others, so "lost" in B1 is gone. Any cell
  // inside reports the merge, but a range that reaches outside it does not. Area {2,2,3,3} is
  // B2:C3, which overlaps A1:B2 at B2, so it is refused.
  Put(1, 1, {{"top", "lost"}});
  Range block = sheet_.GetRange("A1:B2");
  block.Merge();
  EXPECT_TRUE(block.MergeCells());
  EXPECT_TRUE(sheet_.GetRange("B2").MergeCells());
  EXPECT_FALSE(sheet_.GetRange("A1:C2").MergeCells());
  EXPECT_EQ(sheet_.GetRange("B2").MergeArea().Address(), "$A$1:$B$2");
  EXPECT_EQ(sheet_.Cells(1, 1).Value(), Variant("top"));
  EXPECT_TRUE(sheet_.Cells(1, 2).Value().IsEmpty());
  EXPECT_THROW(sheet_.AddMergedArea({2, 2, 3, 3}), HostError);
}

TEST_F(RangeTest, CopyWithAndWithoutDestinationAndPasteValues) {
  Put(1, 1, {{"x", 1.0}, {"y", 2.0}});
  // Text that starts with "=" is stored as a formula.
  sheet_.Cells(1, 3).SetValue(Variant("=A1"));
  sheet_.GetRange("A1:C2").BorderAround(LineStyle::Continuous, BorderWeight::Medium);

  // Copying to a destination brings values, borders and formulas. The formula text is kept as
  // "=A1", not shifted.
  sheet_.GetRange("A1:C2").Copy(sheet_.Cells(5, 2));
  EXPECT_EQ(sheet_.Cells(6, 2).Value(), Variant("y"));
  EXPECT_EQ(sheet_.Cells(5, 4).Formula(), "=A1");
  EXPECT_EQ(sheet_.GetRange("B5:D6").BorderLineStyle(BorderIndex::EdgeTop), LineStyle::Continuous);

  // Copy without a destination stores the source. PasteSpecial with Values then brings values to
  // another sheet but leaves its borders unset.
  sheet_.GetRange("A1:B2").Copy();
  Worksheet& other = book_.GetWorksheets().Add();
  other.Cells(3, 3).PasteSpecial(PasteType::Values);
  EXPECT_EQ(other.Cells(4, 4).Value(), Variant(2.0));
  EXPECT_EQ(other.GetRange("C3:D4").BorderLineStyle(BorderIndex::EdgeTop), LineStyle::None);

  // Overlapping copy reads the source as it was.
  Put(10, 1, {{1.0}, {2.0}, {3.0}});
  // The source is read before anything is written, so A11:A13 get 1, 2, 3 even though A11 and A12
  // are part of the source.
  sheet_.GetRange("A10:A12").Copy(sheet_.Cells(11, 1));
  EXPECT_EQ(sheet_.GetRange("A10:A13").Values(),
            (std::vector<std::vector<Variant>>{{1.0}, {1.0}, {2.0}, {3.0}}));
}

TEST_F(RangeTest, PasteWithoutCopyIsAnError) {
  // PasteSpecial needs an earlier Copy to take from.
  EXPECT_THROW(sheet_.Cells(1, 1).PasteSpecial(PasteType::Values), HostError);
}

TEST_F(RangeTest, CopyFromRecordsetWritesValuesAsTheyAre) {
  Put(1, 2, {{"old", "old", "old"}});
  VectorRows rows({{Variant("0123"), Variant(1.5), Variant::Null()},
                   {Variant("=not a formula"), Variant(DateSerial{41633}), Variant(true)}},
                  3);
  // Returns the number of rows written. Values go in as they are: "0123" stays text, the "=" text
  // is stored as text with the same Formula, and Null clears the old value in D1.
  EXPECT_EQ(sheet_.Cells(1, 2).CopyFromRecordset(rows), 2);
  EXPECT_TRUE(rows.AtEnd());
  EXPECT_EQ(sheet_.Cells(1, 2).Value(), Variant("0123"));
  EXPECT_TRUE(sheet_.Cells(1, 4).Value().IsEmpty());  // Null clears
  EXPECT_EQ(sheet_.Cells(2, 2).Value(), Variant("=not a formula"));
  EXPECT_EQ(sheet_.Cells(2, 2).Formula(), "=not a formula");
  EXPECT_TRUE(sheet_.Cells(2, 3).Value().IsDate());

  VectorRows more({{1.0}, {2.0}, {3.0}}, 1);
  // The limit of 2 stops after two rows, so A12 stays empty.
  EXPECT_EQ(sheet_.Cells(10, 1).CopyFromRecordset(more, 2), 2);
  EXPECT_TRUE(sheet_.Cells(12, 1).Value().IsEmpty());
}

TEST_F(RangeTest, CopyFromRecordsetRefusesToRunOffTheSheet) {
  VectorRows rows({{1.0}, {2.0}}, 1);
  // Two rows from row 1048576 would need row 1048577, and two fields from column 16384 would need
  // column 16385, so both copies are refused.
  EXPECT_THROW(sheet_.Cells(1048576, 1).CopyFromRecordset(rows), HostError);
  VectorRows wide({{1.0, 2.0}}, 2);
  EXPECT_THROW(sheet_.Cells(1, 16384).CopyFromRecordset(wide), HostError);
}

TEST_F(RangeTest, SortIsStableAndKeepsEmptyCellsLast) {
  // Worked order of column B after each sort. Ascending gives 4,3,5,1,6,2: the number, then "A",
  // "a" and "b", then true, then the empty cell. "A" and "a" are equal ignoring case and keep
  // their original order. Descending gives 6,1,3,5,4,2: the kinds reverse, ties still keep their
  // order, and the empty cell stays last.
  Put(1, 1, {{"b", 1.0}, {Variant(), 2.0}, {"A", 3.0}, {5.0, 4.0}, {"a", 5.0}, {true, 6.0}});
  sheet_.GetRange("A1:B6").Sort(1, SortOrder::Ascending);
  EXPECT_EQ(sheet_.GetRange("B1:B6").Values(),
            (std::vector<std::vector<Variant>>{{4.0}, {3.0}, {5.0}, {1.0}, {6.0}, {2.0}}));
  sheet_.GetRange("A1:B6").Sort(1, SortOrder::Descending);
  EXPECT_EQ(sheet_.GetRange("B1:B6").Values(),
            (std::vector<std::vector<Variant>>{{6.0}, {1.0}, {3.0}, {5.0}, {4.0}, {2.0}}));
  // Key column 3 lies outside the two-column range.
  EXPECT_THROW(sheet_.GetRange("A1:B6").Sort(3), HostError);
}

TEST_F(RangeTest, DeletingRowsMovesCellsNamesAndValidations) {
  Put(1, 1, {{"r1"}, {"r2"}, {"r3"}, {"r4"}, {"r5"}});
  book_.GetNames().Add("Below", "=Sheet1!$A$4:$A$5");
  book_.GetNames().Add("Across", "=Sheet1!$A$1:$A$3");
  book_.GetNames().Add("Inside", "=Sheet1!$A$2");
  sheet_.GetRange("A5").GetValidation().Add(3, "a;b");
  // Deleting rows 2 and 3 moves everything below up by two. A4:A5 becomes A2:A3, A1:A3 shrinks to
  // A1, and the name wholly inside no longer resolves. The validation on A5 moves to A3. A block
  // that is not whole rows cannot be deleted this way.
  sheet_.Rows(2).Resize(2, kMaxColumns).Delete();
  EXPECT_EQ(sheet_.Cells(2, 1).Value(), Variant("r4"));
  EXPECT_EQ(book_.GetNames().Item("Below").RefersTo(), "=Sheet1!$A$2:$A$3");
  EXPECT_EQ(book_.GetNames().Item("Across").RefersTo(), "=Sheet1!$A$1");
  EXPECT_THROW(book_.GetNames().Item("Inside").RefersToRange(), HostError);
  EXPECT_EQ(sheet_.GetRange("A3").GetValidation().Formula1(), "a;b");
  EXPECT_THROW(sheet_.GetRange("A1:B1").Delete(), HostError);
}

TEST_F(RangeTest, GridLinesAndBorderAround) {
  Range block = sheet_.GetRange("B2:D4");
  // Inner lines get the thin weight and the outline is thick. Each inner line is stored once, as
  // the bottom or right edge of the cell before it, which is why C3 has a right edge but no left
  // one.
  block.SetBorderLineStyle(BorderIndex::InsideHorizontal, LineStyle::Continuous);
  block.SetBorderLineStyle(BorderIndex::InsideVertical, LineStyle::Continuous);
  block.BorderAround(LineStyle::Continuous, BorderWeight::Thick);
  const StyleTable& styles = book_.Styles();
  // Reads the style stored on the cell at (r, c) through the workbook's style table.
  auto style_at = [&](int r, int c) { return styles.Get(sheet_.Store().Find(r, c)->Style()); };
  EXPECT_EQ(style_at(2, 2).bottom->style, LineStyle::Continuous);  // inner line
  EXPECT_EQ(style_at(4, 2).bottom->weight, BorderWeight::Thick);   // outline
  EXPECT_EQ(style_at(3, 3).right->weight, BorderWeight::Thin);
  EXPECT_FALSE(style_at(3, 3).left.has_value());
  EXPECT_EQ(block.BorderLineStyle(BorderIndex::InsideHorizontal), LineStyle::Continuous);
  // A one-row block has no inner horizontal lines.
  Range row = sheet_.GetRange("F1:G1");
  // A single row has no inner horizontal line, so the setting has no effect and reads back as
  // None.
  row.SetBorderLineStyle(BorderIndex::InsideHorizontal, LineStyle::Continuous);
  EXPECT_EQ(row.BorderLineStyle(BorderIndex::InsideHorizontal), LineStyle::None);
}

TEST_F(RangeTest, EveryAutoFormatGivesTheHeaderItsOwnLook) {
  Put(1, 1, {{"h1", "h2"}, {1.0, 2.0}, {3.0, 4.0}, {5.0, 6.0}});
  // Codes 1 to 18 are valid; each must make the header bold and look different from the body. 0
  // and 19 are refused.
  for (int format = 1; format <= 18; ++format) {
    SCOPED_TRACE(format);
    sheet_.GetRange("A1:B4").AutoFormat(format);
    const CellStyle& header = book_.Styles().Get(sheet_.Store().Find(1, 2)->Style());
    const CellStyle& body = book_.Styles().Get(sheet_.Store().Find(2, 2)->Style());
    EXPECT_TRUE(header.bold.value_or(false));
    EXPECT_NE(header, body);
  }
  EXPECT_EQ(sheet_.Cells(2, 2).Value(), Variant(2.0));  // values untouched
  EXPECT_THROW(sheet_.GetRange("A1:B4").AutoFormat(0), HostError);
  EXPECT_THROW(sheet_.GetRange("A1:B4").AutoFormat(19), HostError);
}

TEST_F(RangeTest, AutoFilterCoversTheRegionAndDefinesTheHiddenName) {
  Put(3, 2, {{"Город", "Сумма"}, {"Москва", 1.0}, {"Тверь", 2.0}});
  // AutoFilter from one cell covers that cell's current region, B3:C5. It also defines a hidden
  // sheet-scoped _FilterDatabase name, which turning the mode off removes.
  sheet_.Cells(3, 2).AutoFilter();
  EXPECT_TRUE(sheet_.AutoFilterMode());
  EXPECT_EQ(*sheet_.AutoFilterArea(), (Area{3, 2, 5, 3}));
  Name& hidden = book_.GetNames().Item("Sheet1!_FilterDatabase");
  EXPECT_FALSE(hidden.Visible());
  EXPECT_EQ(hidden.RefersTo(), "=Sheet1!$B$3:$C$5");
  sheet_.SetAutoFilterMode(false);
  EXPECT_FALSE(sheet_.AutoFilterMode());
  EXPECT_EQ(book_.GetNames().Find("Sheet1!_FilterDatabase"), nullptr);
}

TEST_F(RangeTest, ListValidations) {
  book_.GetNames().Add("Города", "=Sheet1!$A$1:$A$3");
  Range target = sheet_.GetRange("C1:C2");
  // The list validation is set on each cell of the target; adding another over an existing one
  // throws until it is deleted.
  target.GetValidation().Add(3, "=Города");
  EXPECT_EQ(sheet_.GetRange("C2").GetValidation().Formula1(), "=Города");
  EXPECT_THROW(target.GetValidation().Add(3, "a;b"), HostError);  // delete first
  target.GetValidation().Delete();
  target.GetValidation().Add(3, "Первая;Вторая");
  EXPECT_EQ(target.GetValidation().Formula1(), "Первая;Вторая");
  // Deleting part of a validated block keeps the rest.
  sheet_.GetRange("C1").GetValidation().Delete();
  EXPECT_EQ(sheet_.GetRange("C1").GetValidation().Formula1(), "");
  EXPECT_EQ(sheet_.GetRange("C2").GetValidation().Formula1(), "Первая;Вторая");

  struct Bad {
    int type;
    std::string formula;
  } bad[] = {
      {1, "a;b"},        {3, ""},     {3, "=Нет"}, {3, "=Sheet1$"}, {3, std::string(256, 'x')},
      {3, "=$A$1:$B$3"}, {3, "=Блок"}};  // a source of several rows and columns
  book_.GetNames().Add("Блок", "=Sheet1!$A$1:$B$2");
  for (const auto& b : bad) {
    SCOPED_TRACE(b.formula);
    EXPECT_THROW(sheet_.GetRange("E1").GetValidation().Add(b.type, b.formula), HostError);
  }
  EXPECT_NO_THROW(sheet_.GetRange("E1").GetValidation().Add(3, "=$A$1:$A$3"));
  EXPECT_NO_THROW(sheet_.GetRange("E2").GetValidation().Add(3, "=$A$1:$C$1"));
}

TEST_F(RangeTest, WritesRaiseSheetChangeOnlyWhileEventsAreOn) {
  RecordingSink sink;
  app_.AddEventSink(&sink);
  // Each write raises one Change with the whole target's address, and the recordset copy raises
  // one for the block it filled, A5:B7. With events off, neither changes nor selections are
  // logged. After the sink is removed, nothing reaches it.
  sheet_.GetRange("A1:B2").SetValue(Variant(1.0));
  sheet_.GetRange("A1").ClearContents();
  VectorRows rows({{1.0, 2.0}, {3.0, 4.0}, {5.0, 6.0}}, 2);
  sheet_.Cells(5, 1).CopyFromRecordset(rows);
  app_.SetEnableEvents(false);
  sheet_.Cells(9, 9).SetValue(Variant("quiet"));
  sheet_.Cells(9, 9).Select();
  app_.SetEnableEvents(true);
  sheet_.Cells(3, 3).Select();
  app_.RemoveEventSink(&sink);
  sheet_.Cells(4, 4).SetValue(Variant(1.0));
  EXPECT_EQ(sink.log, (std::vector<std::string>{"Change Sheet1!$A$1:$B$2", "Change Sheet1!$A$1",
                                                "Change Sheet1!$A$5:$B$7", "Select Sheet1!$C$3"}));
}

}  // namespace
}  // namespace platform::excel
