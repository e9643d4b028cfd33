// Rows, cells and shared texts of the plain shape are read straight from the bytes; every other
// shape goes through the XML events. The scanner's verdict on each shape, and the same sheet
// loaded both ways (as written, and with every element name prefixed, which no direct read
// takes) giving the same workbook or the same error. Rows scanned ahead on the inflating
// thread are taken only where the parse itself finds them.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "platform/excel/application.h"
#include "platform/xlsx/file_state.h"
#include "platform/xlsx/row_prescan.h"
#include "platform/xlsx/sheet_data_scanner.h"
#include "platform/xlsx/workbook_loader.h"
#include "platform/xlsx/xlsx_error.h"
#include "tests/platform/xlsx/package_builder.h"
#include "tests/platform/xlsx/workbook_snapshot.h"

namespace platform::xlsx {
namespace {

struct ScanCase {
  const char* name;
  std::string xml;
  bool accepted;
  std::string parsed;  // row,column xf type value-or-"-" when accepted
};

std::string Describe(const ScannedCell& cell) {
  return std::to_string(cell.row) + "," + std::to_string(cell.column) + " " +
         std::to_string(cell.xf) + " " + cell.type + " " +
         (cell.has_value ? std::string(cell.value) : std::string("-"));
}

TEST(SheetDataScanner, TakesThePlainCellShapeOnly) {
  const ScanCase cases[] = {
      {"plain", R"(<c r="B3" s="4" t="s"><v>12</v></c>)", true, "3,2 4 s 12"},
      {"attributes in another order", R"(<c t="b" s="1" r="XFD1048576"><v>1</v></c>)", true,
       "1048576,16384 1 b 1"},
      {"single quotes", R"(<c r='A1'><v>-1.5</v></c>)", true, "1,1 0 n -1.5"},
      {"no attributes", R"(<c><v>7</v></c>)", true, "0,0 0 n 7"},
      {"no value", R"(<c r="A1" s="2"/>)", true, "1,1 2 n -"},
      {"empty element", R"(<c r="A1"></c>)", true, "1,1 0 n -"},
      {"empty value", R"(<c r="A1"><v></v></c>)", true, "1,1 0 n "},
      {"column past the sheet", R"(<c r="XFE1"><v>1</v></c>)", false, ""},
      {"row past the sheet", R"(<c r="A1048577"><v>1</v></c>)", false, ""},
      {"row zero", R"(<c r="A0"><v>1</v></c>)", false, ""},
      {"leading zero", R"(<c r="A01"><v>1</v></c>)", false, ""},
      {"lower-case reference", R"(<c r="a1"><v>1</v></c>)", false, ""},
      {"absolute reference", R"(<c r="$A$1"><v>1</v></c>)", false, ""},
      {"style past the cap", R"(<c r="A1" s="16777216"><v>1</v></c>)", false, ""},
      {"text formula type", R"(<c r="A1" t="str"><v>x</v></c>)", false, ""},
      {"inline text", R"(<c r="A1" t="inlineStr"><is><t>x</t></is></c>)", false, ""},
      {"error type", R"(<c r="A1" t="e"><v>#N/A</v></c>)", false, ""},
      {"date type", R"(<c r="A1" t="d"><v>2024-01-01</v></c>)", false, ""},
      {"formula", R"(<c r="A1"><f>1+1</f><v>2</v></c>)", false, ""},
      {"other attribute", R"(<c r="A1" cm="1"><v>1</v></c>)", false, ""},
      {"duplicate attribute", R"(<c r="A1" r="A2"><v>1</v></c>)", false, ""},
      {"two spaces", R"(<c  r="A1"><v>1</v></c>)", false, ""},
      {"space before the end", R"(<c r="A1" ><v>1</v></c>)", false, ""},
      {"entity in the value", R"(<c r="A1"><v>1&#46;5</v></c>)", false, ""},
      {"carriage return in the value", "<c r=\"A1\"><v>1\r</v></c>", false, ""},
      {"prefixed", R"(<x:c r="A1"><x:v>1</x:v></x:c>)", false, ""},
      {"another element", R"(<col min="1"/>)", false, ""},
      {"cut off", R"(<c r="A1"><v>12</v></)", false, ""},
      {"every attribute at its largest", R"(<c r="XFD1048576" s="16777215" t="b"><v>1</v></c>)",
       true, "1048576,16384 16777215 b 1"},
      {"type before style", R"(<c r="AB12" t="s" s="10"><v>3</v></c>)", true, "12,28 10 s 3"},
      {"quotes mixed", R"(<c r="A1" s='2'><v>3</v></c>)", true, "1,1 2 n 3"},
      {"style of ten digits", R"(<c r="A1" s="0000000001"><v>1</v></c>)", false, ""},
      {"four letters", R"(<c r="ABCD1"><v>1</v></c>)", false, ""},
      {"row of eight digits", R"(<c r="A10485760"><v>1</v></c>)", false, ""},
      {"unknown type letter", R"(<c r="A1" s="1" t="x"><v>1</v></c>)", false, ""},
  };
  // Each cell alone, and followed by more bytes, as in a sheet (where most are read with
  // fewer checks, knowing that bytes follow): the same verdict either way.
  const std::string more(64, ' ');
  for (const auto& c : cases) {
    for (const std::string& xml : {c.xml, c.xml + more}) {
      ScannedCell cell;
      size_t length = ScanCell(xml.data(), xml.data() + xml.size(), &cell);
      if (!c.accepted) {
        EXPECT_EQ(length, 0u) << c.name << " in " << xml.size() << " bytes";
        continue;
      }
      EXPECT_EQ(length, c.xml.size()) << c.name << " in " << xml.size() << " bytes";
      EXPECT_EQ(Describe(cell), c.parsed) << c.name << " in " << xml.size() << " bytes";
    }
  }
}

// Texts run to their first "<", "&" or carriage return, wherever it lies in the blocks the
// search takes at once (sixteen or eight bytes) or in the tail after them; bytes of every value
// (UTF-8 sequences, NUL) pass, and a text with no stop runs to the end.
TEST(SheetDataScanner, FindsTheFirstStopOfAText) {
  const std::string filler("Ab\xD0\x96 9\x01\xFF\x00z-_\"'>\n\t", 17);
  for (char stop : {'<', '&', '\r'}) {
    for (size_t length = 0; length <= 40; ++length) {
      std::string text;
      for (size_t i = 0; i < length; ++i) text += filler[i % filler.size()];
      for (size_t at = 0; at <= length; ++at) {
        std::string with_stop = text;
        if (at < length) {
          with_stop[at] = stop;
          if (at + 1 < length) with_stop[length - 1] = '<';  // a later stop changes nothing
        }
        const char* begin = with_stop.data();
        const char* end = begin + with_stop.size();
        size_t expected = at < length ? at : length;
        ASSERT_EQ(static_cast<size_t>(FindTextStop(begin, end) - begin), expected)
            << "stop " << int(stop) << " length " << length << " at " << at;
      }
    }
  }
}

TEST(SheetDataScanner, TakesWholeRowsOfPlainCellsOnly) {
  struct RowCase {
    const char* name;
    std::string xml;
    bool accepted;
    std::string parsed;  // r spans: cells
  };
  const RowCase cases[] = {
      {"spans and cells",
       R"(<row r="12" spans="1:2"><c r="A12" t="s"><v>0</v></c><c r="B12"><v>2</v></c></row>)",
       true, "12 1:2: 12,1 0 s 0; 12,2 0 n 2;"},
      {"cell on another row", R"(<row r="2"><c r="A20"><v>1</v></c></row>)", true,
       "2 0:0: 20,1 0 n 1;"},
      {"cell row sharing a prefix", R"(<row r="2"><c r="A2"><v>1</v></c><c r="B23"/></row>)", true,
       "2 0:0: 2,1 0 n 1; 23,2 0 n -;"},
      {"no r", R"(<row><c><v>1</v></c></row>)", true, "0 0:0: 0,0 0 n 1;"},
      {"white space between cells", "<row r=\"1\">\n  <c r=\"A1\"/>\r\n  <c r=\"B1\"/>\n</row>",
       true, "1 0:0: 1,1 0 n -; 1,2 0 n -;"},
      {"no cells", R"(<row r="3"></row>)", true, "3 0:0:"},
      {"empty row element", R"(<row r="3"/>)", false, ""},
      {"other attribute", R"(<row r="3" ht="20" customHeight="1"><c r="A3"/></row>)", false, ""},
      {"row past the sheet", R"(<row r="1048577"></row>)", false, ""},
      {"malformed spans", R"(<row r="1" spans="1-3"></row>)", false, ""},
      {"one cell of another shape",
       R"(<row r="1"><c r="A1"/><c r="B1" t="e"><v>#N/A</v></c></row>)", false, ""},
      {"comment inside", R"(<row r="1"><!-- x --><c r="A1"/></row>)", false, ""},
      {"cut off", R"(<row r="1"><c r="A1"/>)", false, ""},
      {"spans before r", R"(<row spans="2:3" r="4"><c r="B4"/></row>)", true, "4 2:3: 4,2 0 n -;"},
      {"after a row with spans, one without", R"(<row r="6"><c r="A6"/></row>)", true,
       "6 0:0: 6,1 0 n -;"},
      {"row with a leading zero", R"(<row r="04"><c r="A4"/></row>)", false, ""},
      {"spans then another attribute", R"(<row r="5" spans="1:3" ht="20"></row>)", false, ""},
  };
  // Each row alone, and followed by more bytes, as in a sheet (where most are read with fewer
  // checks, knowing that bytes follow), into one ScannedRow as a reader reuses it: the same
  // verdict either way, and nothing of the row before left over.
  const std::string more(64, ' ');
  ScannedRow row;
  for (const std::string& after : {std::string(), more}) {
    for (const auto& c : cases) {
      std::string xml = c.xml + after;
      size_t length = ScanRow(xml.data(), xml.data() + xml.size(), &row);
      if (!c.accepted) {
        EXPECT_EQ(length, 0u) << c.name << " in " << xml.size() << " bytes";
        continue;
      }
      EXPECT_EQ(length, c.xml.size()) << c.name << " in " << xml.size() << " bytes";
      std::string parsed = std::to_string(row.row) + " " + std::to_string(row.spans_first) + ":" +
                           std::to_string(row.spans_last) + ":";
      for (const auto& cell : row.cells) parsed += " " + Describe(cell) + ";";
      EXPECT_EQ(parsed, c.parsed) << c.name << " in " << xml.size() << " bytes";
    }
  }
}

// Every element name of an XML text prefixed with "x:", the main namespace bound to it.
std::string Prefixed(const std::string& xml) {
  std::string out;
  for (size_t i = 0; i < xml.size(); ++i) {
    out += xml[i];
    if (xml[i] != '<' || i + 1 >= xml.size()) continue;
    if (xml[i + 1] == '/') {
      out += '/';
      ++i;
      out += "x:";
    } else if (std::isalpha(static_cast<unsigned char>(xml[i + 1]))) {
      out += "x:";
    }
  }
  size_t at = out.find(" xmlns=");
  if (at != std::string::npos) out.replace(at, 7, " xmlns:x=");
  return out;
}

std::string Describe(const ScannedRowHead& head, std::span<const ScannedCell> cells) {
  std::string out = std::to_string(head.row) + " " + std::to_string(head.spans_first) + ":" +
                    std::to_string(head.spans_last) + ":";
  for (const auto& cell : cells) out += " " + Describe(cell) + ";";
  return out;
}

// The rows of a chunk scanned ahead are handed out only at the very byte a row starts, in the
// order of the bytes, and only when the bytes the parse holds reach the row's end.
TEST(RowPrescan, HandsOutARowOnlyWhereTheParseFindsIt) {
  const std::string chunk =
      R"(<row r="1"><c r="A1"><v>1</v></c></row>)"
      R"(<!-- <row r="2"><c r="A2"><v>7</v></c></row> -->)"
      R"(<row r="2" spans="1:2"><c r="A2" t="s"><v>0</v></c><c r="B2"><v>2.5</v></c></row>)"
      R"(<row r="3"><c r="A3"><f>1+1</f></c></row>)"
      "\n  "
      R"(<row r="4"><c r="A4"/></row>)"
      R"(<row r="5"><c r="A5"><v>5</v></c></ro)";
  auto at = [&](const char* text) { return chunk.data() + chunk.find(text); };
  const char* end = chunk.data() + chunk.size();
  RowPrescan prescan;
  prescan.Prepare(chunk.data(), chunk.size(), true);
  prescan.Deliver(chunk.data(), chunk.size());
  ScannedRowHead head;
  std::span<const ScannedCell> cells;
  // The same bytes copied elsewhere (as the parse copies a row cut by a chunk's end).
  std::string copy(at(R"(<row r="1")"), end);
  EXPECT_EQ(prescan.Take(copy.data(), copy.data() + copy.size(), &head, &cells), 0u);

  const char* row1 = at(R"(<row r="1")");
  EXPECT_EQ(prescan.Take(row1, row1 + 20, &head, &cells), 0u);  // the parse's bytes end inside
  ASSERT_EQ(prescan.Take(row1, end, &head, &cells), 39u);
  EXPECT_EQ(Describe(head, cells), "1 0:0: 1,1 0 n 1;");
  EXPECT_EQ(prescan.Take(at("<!--"), end, &head, &cells), 0u);  // not where a row starts
  // The row inside the comment is passed over, as the parse passes over the comment.
  const char* row2 = at(R"(<row r="2" spans)");
  ASSERT_GT(prescan.Take(row2, end, &head, &cells), 0u);
  EXPECT_EQ(Describe(head, cells), "2 1:2: 2,1 0 s 0; 2,2 0 n 2.5;");
  EXPECT_EQ(prescan.Take(at(R"(<row r="3")"), end, &head, &cells), 0u);  // another shape
  ASSERT_GT(prescan.Take(at(R"(<row r="4")"), end, &head, &cells), 0u);
  EXPECT_EQ(Describe(head, cells), "4 0:0: 4,1 0 n -;");
  EXPECT_EQ(prescan.Take(at(R"(<row r="5")"), end, &head, &cells), 0u);  // cut by the chunk
  EXPECT_EQ(prescan.Take(row2, end, &head, &cells), 0u);  // behind the parse: asked once only

  // A chunk prepared while the parse was not behind holds no rows; nor does one delivered
  // that is not the chunk prepared.
  prescan.Prepare(chunk.data(), chunk.size(), false);
  prescan.Deliver(chunk.data(), chunk.size());
  EXPECT_EQ(prescan.Take(row1, end, &head, &cells), 0u);
  prescan.Prepare(chunk.data(), chunk.size(), true);
  prescan.Deliver(copy.data(), copy.size());
  EXPECT_EQ(prescan.Take(copy.data(), copy.data() + copy.size(), &head, &cells), 0u);
}

// Loading read on one thread, and loading with every part inflated on a second thread which
// scans every chunk's rows ahead of the parse.
LoadOptions OneThread() {
  LoadOptions options;
  options.package.overlapped_part_bytes = UINT64_MAX;
  return options;
}

LoadOptions ScannedAhead() {
  LoadOptions options;
  options.package.overlapped_part_bytes = 0;
  options.package.parser_always_behind = true;
  return options;
}

// What the load gave, down to each cell's style, formula, file data and the rows' attributes;
// or the error.
std::string Outcome(const std::map<std::string, std::string>& parts,
                    const LoadOptions& options = OneThread()) {
  try {
    excel::Application app;
    auto book = LoadWorkbookFromBytes(testing::Zip(parts), "book.xlsx", app, options);
    std::ostringstream out;
    out << testing::Snapshot(*book);
    const excel::Worksheet& sheet = book->GetWorksheets().Item(1);
    if (auto bounds = sheet.Store().Bounds()) {
      sheet.Store().ForEachIn(*bounds, [&](int row, const excel::Cell& cell) {
        const excel::CellExtra* extra = sheet.Store().Extra(row, cell.Column());
        out << row << "," << cell.Column() << " xf " << book->Styles().Get(cell.Style()).base_xf
            << " data " << (extra != nullptr ? extra->file_data : "") << "\n";
      });
    }
    const auto* state = dynamic_cast<const SheetState*>(sheet.FileState());
    for (const auto& [row, markup] : state->row_attributes) out << "row " << row << markup << "\n";
    out << "shared text cells " << state->shared_text_cells << "\n";
    return out.str();
  } catch (const XlsxError& e) {
    return std::string("error: ") + e.what();
  }
}

struct PathCase {
  const char* name;
  std::string sheet_data;
  std::string shared_items = "<si><t>hello</t></si>";
};

class DirectRead : public ::testing::TestWithParam<PathCase> {};

TEST_P(DirectRead, GivesWhatTheEventsGive) {
  const PathCase& c = GetParam();
  auto parts = testing::MinimalParts(c.sheet_data);
  parts["xl/sharedStrings.xml"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
      c.shared_items + "</sst>";
  auto prefixed = parts;
  for (const char* part : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"})
    prefixed[part] = Prefixed(parts[part]);
  std::string direct = Outcome(parts);
  // Cells the model cannot hold keep their markup as written: with the prefix here.
  std::string events = Outcome(prefixed);
  for (const char* prefixed_tag : {"<x:", "</x:"}) {
    std::string plain_tag = prefixed_tag[1] == '/' ? "</" : "<";
    for (size_t at; (at = events.find(prefixed_tag)) != std::string::npos;)
      events.replace(at, std::strlen(prefixed_tag), plain_tag);
  }
  EXPECT_EQ(testing::FirstDifference(direct, events), "") << direct;
  EXPECT_EQ(direct.rfind("error", 0) == 0, c.name == std::string_view("error")) << direct;
  EXPECT_EQ(testing::FirstDifference(direct, Outcome(parts, ScannedAhead())), "");
}

// Shared items: 0 plain, 1 preserved spaces, 2 empty, 3 absent text, 4 runs, 5 phonetic run,
// 6 escape, 7 references, 8 line ends, 9 Cyrillic.
const std::string kItems =
    "<si><t>plain</t></si>"
    "<si><t xml:space=\"preserve\">  spaced  </t></si>"
    "<si><t/></si>"
    "<si/>"
    "<si><r><rPr><b/></rPr><t>bold</t></r><r><t xml:space=\"preserve\"> rest</t></r></si>"
    "<si><t>漢字</t><rPh sb=\"0\" eb=\"2\"><t>かんじ</t></rPh><phoneticPr fontId=\"1\"/></si>"
    "<si><t>a_x000D_b_x005F_x0041_</t></si>"
    "<si><t>&lt;tag&gt; &amp; &#x41;&#66;</t></si>"
    "<si><t>one\r\ntwo\rthree</t></si>"
    "<si><t>Категория 7</t></si>";

std::string Row(int r, const std::string& cells, const std::string& attributes = "") {
  return "<row r=\"" + std::to_string(r) + "\"" + attributes + ">" + cells + "</row>";
}

std::string SharedCells() {
  std::string cells;
  for (int i = 0; i < 10; ++i) {
    cells += "<c r=\"" + std::string(1, static_cast<char>('A' + i)) + "1\" t=\"s\"><v>" +
             std::to_string(i) + "</v></c>";
  }
  return Row(1, cells);
}

std::vector<PathCase> PathCases() {
  return {
      {"shared texts of every shape", SharedCells(), kItems},
      {"spans and styles",
       Row(1, R"(<c r="A1" s="1"><v>1</v></c><c r="C1" s="1"/><c r="D1" s="2"><v>2.5</v></c>)",
           R"( spans="1:4")")},
      {"rows without r and cells without r",
       "<row><c><v>1</v></c><c><v>2</v></c></row><row><c t=\"b\"><v>1</v></c></row>"},
      {"row attributes kept", Row(2, R"(<c r="A2"><v>1</v></c>)", R"( ht="30" customHeight="1")") +
                                  Row(3, R"(<c r="A3"><v>2</v></c>)")},
      {"empty row element", "<row r=\"4\" s=\"1\" customFormat=\"1\"/>" + Row(5, "<c r=\"A5\"/>")},
      {"inline texts",
       Row(1, R"(<c r="A1" t="inlineStr"><is><t xml:space="preserve"> x </t></is></c>)"
              R"(<c r="B1" t="inlineStr"><is><r><t>a</t></r><r><t>b</t></r></is></c>)"
              R"(<c r="C1"><v>3</v></c>)")},
      {"formulas and errors",
       Row(1, R"(<c r="A1"><f>1+1</f><v>2</v></c><c r="B1" t="e"><v>#DIV/0!</v></c>)"
              R"(<c r="C1" t="str"><f>"a"</f><v>a</v></c>)")},
      {"numbers of every form",
       Row(1,
           R"(<c r="A1"><v>-0</v></c><c r="B1"><v>.5</v></c><c r="C1"><v>1e5</v></c>)"
           R"(<c r="D1"><v>9007199254740992</v></c><c r="E1"><v>9007199254740993</v></c>)"
           R"(<c r="F1"><v>40007.04166666666</v></c><c r="G1"><v>0.1234567890123456789</v></c>)"
           R"(<c r="H1"><v> 12 </v></c><c r="I1"><v>1&#46;5</v></c><c r="J1"><v>-12.375</v></c>)")},
      {"numbers of eight digits and more",
       Row(1, R"(<c r="A1"><v>12345678</v></c><c r="B1"><v>123456789</v></c>)"
              R"(<c r="C1"><v>12345678.87654321</v></c><c r="D1"><v>1234567890123456789</v></c>)"
              R"(<c r="E1"><v>00000000000000000001</v></c><c r="F1"><v>-0.000000012345678</v></c>)"
              R"(<c r="G1"><v>99999999.9</v></c><c r="H1"><v>4503599627370497.5</v></c>)")},
      {"cells out of order and on other rows",
       Row(2, R"(<c r="C2"><v>3</v></c><c r="A2"><v>1</v></c><c r="B7"><v>2</v></c>)") +
           Row(3, R"(<c r="A3"><v>4</v></c>)")},
      {"pretty printed",
       "\n  <row r=\"1\">\n    <c r=\"A1\" t=\"s\">\n      <v>0</v>\n    </c>\n"
       "    <c r=\"B1\"><v>2</v></c>\n  </row>\n"},
      {"error", Row(1, R"(<c r="A1"><v>1</v></c><c r="B1" t="s"><v>99</v></c>)")},
      {"error", Row(1, R"(<c r="A1"><v>abc</v></c>)")},
      {"error", Row(1, R"(<c r="A1"><v>12345678.1.2</v></c>)")},
      {"error", Row(1, R"(<c r="A1" t="b"><v>1</v></c>)") + Row(2, R"(<c r="A2" s="16777216"/>)")},
      {"error", Row(1048576, R"(<c r="A1048576"/>)") + "<row><c/></row>"},
  };
}

INSTANTIATE_TEST_SUITE_P(Table, DirectRead, ::testing::ValuesIn(PathCases()),
                         [](const ::testing::TestParamInfo<PathCase>& param) {
                           std::string name;
                           for (char c : std::string(param.param.name))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name + "_" + std::to_string(param.index);
                         });

// A sheet of several chunks whose rows lie beside comments, character data and processing
// instructions that hold row markup of their own, with rows of other shapes between and chunk
// ends cutting rows: the rows scanned ahead give what one thread reading alone gives.
TEST(RowPrescan, ALargeSheetScannedAheadLoadsAsReadOnOneThread) {
  std::string rows;
  for (int i = 1; rows.size() < (size_t{3} << 20); ++i) {
    // Row 2i holds a formula (another shape) every seventh time; row 2i + 1 is plain.
    std::string odd = std::to_string(2 * i + 1);
    std::string stray = Row(2 * i + 1, "<c r=\"A" + odd + "\"><v>-1</v></c>");
    switch (i % 7) {
      case 0:
        rows += "<!-- " + stray + " -->";
        break;
      case 1:
        rows += "<![CDATA[" + stray + "]]>";
        break;
      case 2:
        rows += "<?pi " + stray + "?>";
        break;
      case 3:
        rows += Row(2 * i, "<c r=\"A" + std::to_string(2 * i) + "\"><f>ROW()</f><v>1</v></c>");
        break;
      default:
        break;
    }
    std::string cells;
    for (int column = 0; column < 8; ++column) {
      std::string ref = std::string(1, static_cast<char>('A' + column)) + odd;
      cells += column == 1
                   ? "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(i % 10) + "</v></c>"
                   : "<c r=\"" + ref + "\"><v>" + odd + "." + std::to_string(column) + "</v></c>";
    }
    rows += Row(2 * i + 1, cells);
  }
  auto parts = testing::MinimalParts(rows);
  parts["xl/sharedStrings.xml"] =
      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + kItems +
      "</sst>";
  std::string alone = Outcome(parts);
  EXPECT_EQ(alone.rfind("error", 0), std::string::npos) << alone.substr(0, 300);
  EXPECT_EQ(testing::FirstDifference(alone, Outcome(parts, ScannedAhead())), "");
}

}  // namespace
}  // namespace platform::xlsx
