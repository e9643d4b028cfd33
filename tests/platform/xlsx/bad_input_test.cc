// Broken and hostile files: each fails with a clear error naming the file and the part, and
// none crashes or hangs; damaged files that can be read soundly do load.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/excel/application.h"
#include "platform/excel/reference.h"
#include "platform/xlsx/workbook_loader.h"
#include "platform/xlsx/xlsx_error.h"
#include "tests/platform/xlsx/package_builder.h"

namespace platform::xlsx {
namespace {

using Parts = std::map<std::string, std::string>;

// Reads the named file from the `_malformed` folder under LUMORA_CORPUS_DIR into memory whole, in
// binary mode so no byte is translated. If the file cannot be opened, the two iterators meet at
// once and the result is an empty string.
std::shared_ptr<const std::string> CorpusFile(const std::string& name) {
  std::ifstream in(std::string(LUMORA_CORPUS_DIR) + "/_malformed/" + name, std::ios::binary);
  return std::make_shared<const std::string>(std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>());
}

// Zips the minimal package with the given markup as the sheet's rows, so a case only has to spell
// out what differs.
std::shared_ptr<const std::string> WithSheet(const std::string& sheet_data) {
  return testing::Zip(testing::MinimalParts(sheet_data));
}

// Starts from a minimal package whose sheet holds A1 = 1, then puts in the given part.
// `operator[]` adds the part if it is absent and overwrites it if present, so this can replace a
// part or add a new one.
std::shared_ptr<const std::string> WithPart(const std::string& part, const std::string& contents) {
  Parts parts = testing::MinimalParts("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
  parts[part] = contents;
  return testing::Zip(parts);
}

// Drops one part from the minimal package before zipping. Erasing a name the map lacks does
// nothing, so a wrong name leaves the package whole.
std::shared_ptr<const std::string> WithoutPart(const std::string& part) {
  Parts parts = testing::MinimalParts();
  parts.erase(part);
  return testing::Zip(parts);
}

// One row of the table. The test looks for `expected_error` as a substring of the thrown message,
// not as the whole message.
struct Case {
  std::string name;
  // A factory, not bytes: large packages are built and zipped only when their own test runs, and
  // once per run, not once per way.
  std::function<std::shared_ptr<const std::string>()> bytes;
  std::string expected_error;  // "" when the file loads
  LoadOptions options = {};
  std::string libzip_error = {};  // where libzip's own inflating words the error otherwise
};

// Builds the whole table. The shared inputs below are captured by value into the lambdas that use
// them, so each lambda owns its copy after this function returns.
std::vector<Case> Cases() {
  LoadOptions tiny_parts;
  // 64 << 10 = 65536 bytes, which the error message prints as 64 KiB.
  tiny_parts.package.max_part_bytes = 64 << 10;
  LoadOptions tiny_total;
  // 1 << 10 = 1024 bytes, which even the minimal package exceeds. The matching case checks only
  // the message's tail, so it holds whichever part first pushes the total over.
  tiny_total.package.max_total_bytes = 1 << 10;
  LoadOptions tiny_text;
  // 100 << 10 = 102400 bytes. Forty cells naming one 4096-byte shared text add up to 163840 bytes
  // and pass the cap, while the text alone stays far below it.
  tiny_text.max_cell_text_bytes = 100 << 10;
  std::string big_row;
  // Each cell is 22 bytes of markup, so 5000 of them make 110000 bytes, past the 65536-byte
  // per-part cap in `tiny_parts`.
  for (int i = 0; i < 5000; ++i) big_row += "<c><v>12345678</v></c>";
  std::string deep;
  // 5000 open tags followed by 5000 close tags: well-formed, but nested far deeper than the 256
  // levels the expected error names.
  for (int i = 0; i < 5000; ++i) deep += "<a>";
  for (int i = 0; i < 5000; ++i) deep += "</a>";
  std::string many_names;  // a workbook of 20,000 defined names loads in bounded time
  for (int i = 0; i < 20000; ++i) {
    // Names n0 to n19999 point at rows 1 to 1000 in turn; for example i = 1234 gives
    // `Data!$A$235`.
    many_names += "<definedName name=\"n" + std::to_string(i) + "\">Data!$A$" +
                  std::to_string(i % 1000 + 1) + "</definedName>";
  }
  std::string many_merges;  // as does a sheet of 200,000 merged areas
  // Areas A2:B2, A4:B4 and so on sit on even rows only, so no two overlap. The last, i = 200000,
  // reaches row 400000, inside the sheet's 1048576 rows.
  for (int i = 1; i <= 200000; ++i) {
    many_merges +=
        "<mergeCell ref=\"A" + std::to_string(i * 2) + ":B" + std::to_string(i * 2) + "\"/>";
  }
  // A sheet of some 2.4 MiB, large enough to be inflated while it is parsed.
  std::string large_rows;
  // Rows 1 to 8000, each with ten numeric cells of 26 bytes of markup. That puts the sheet past
  // the 1 MiB figures used by `small_total` and by the lying-size cases below.
  for (int r = 1; r <= 8000; ++r) {
    large_rows += "<row r=\"" + std::to_string(r) + "\">";
    for (int c = 0; c < 10; ++c) large_rows += "<c><v>123456789.25</v></c>";
    large_rows += "</row>";
  }
  LoadOptions early_ratio;  // the ratio counts from 1 MiB on
  // 1 << 20 = 1048576 bytes are inflated before the ratio check applies.
  early_ratio.package.ratio_free_bytes = 1 << 20;
  LoadOptions small_total;
  // A 1 MiB total, which `large_rows` alone exceeds.
  small_total.package.max_total_bytes = 1 << 20;
  std::string repeated;  // 40 cells each naming one 4 KiB shared text
  // Each row holds one cell of type s whose value 0 is an index into the shared texts, so all
  // forty cells name the same text.
  for (int i = 1; i <= 40; ++i)
    repeated += "<row r=\"" + std::to_string(i) + "\"><c t=\"s\"><v>0</v></c></row>";
  // Every case's name is turned into a test name below, so names must stay distinct even after
  // their punctuation becomes underscores.
  return {
      // Files from other people's bug reports and fuzzers.
      {"corpus backslash entry names", [] { return CorpusFile("49609.xlsx"); }, ""},
      {"corpus wrong shared text counts", [] { return CorpusFile("MalformedSSTCount.xlsx"); }, ""},
      {"corpus word document",
       [] { return CorpusFile("clusterfuzz-testcase-minimized-POIFuzzer-5040805309710336.xlsx"); },
       "not a zip archive"},
      {"corpus damaged sheet",
       [] {
         return CorpusFile("clusterfuzz-testcase-minimized-POIXSSFFuzzer-5937385319563264.xlsx");
       },
       "xl/worksheets/sheet8.xml: row number \"231999999999940\" lies outside the sheet"},
      {"corpus bad directory offset",
       [] {
         return CorpusFile("clusterfuzz-testcase-minimized-XLSX2CSVFuzzer-5025401116950528.xlsx");
       },
       "damaged or truncated"},
      {"corpus no end of directory",
       [] {
         return CorpusFile("clusterfuzz-testcase-minimized-XLSX2CSVFuzzer-5636439151607808.xlsx");
       },
       "not a zip archive"},
      {"corpus duplicate entries", [] { return CorpusFile("duplicate-filename.xlsx"); },
       "xl/worksheets/sheet1.xml: the zip archive holds two entries of this name"},
      {"corpus empty zip", [] { return CorpusFile("invalid.xlsx"); },
       "[Content_Types].xml: the part is missing"},
      {"corpus entry longer than it declares", [] { return CorpusFile("issue252.xlsx"); },
       "xl/_rels/workbook.xml.rels: the part inflates beyond the 697 bytes its zip entry declares; "
       "refused as damaged or hostile"},
      {"corpus backslash paths", [] { return CorpusFile("issue_530.xlsx"); }, ""},
      {"corpus parts found through relationships",
       [] { return CorpusFile("minimal_package.xlsx"); }, ""},
      {"corpus huge shared text on row 0", [] { return CorpusFile("poc-shared-strings.xlsx"); },
       "xl/worksheets/sheet1.xml: row number \"0\" lies outside the sheet"},
      {"corpus billion laughs", [] { return CorpusFile("poc-xmlbomb.xlsx"); },
       "xl/sharedStrings.xml: XML document type declarations are not allowed"},
      {"corpus malformed relationships", [] { return CorpusFile("xlsx-corrupted.xlsx"); },
       "_rels/.rels: malformed XML"},
      {"corpus schema naming a remote location (never fetched)",
       [] { return CorpusFile("xxe_in_schema.xlsx"); }, ""},

      // Hand-made ones.
      {"not a zip", [] { return std::make_shared<const std::string>("PK? this is a text file"); },
       "not a zip archive"},
      {"empty file", [] { return std::make_shared<const std::string>(); }, "the file is empty"},
      {"truncated zip",
       [] {
         // The sheet's content is fixed here only so the package is complete before it is cut.
         auto whole = WithSheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
         // Keeping the first two thirds of the archive cuts off its end. The expected text is just
         // "zip", since only the word is pinned and the rest of the message is left open.
         return std::make_shared<const std::string>(whole->substr(0, whole->size() * 2 / 3));
       },
       "zip"},
      {"part inflating past the per-part cap",
       [big_row] { return WithSheet("<row r=\"1\">" + big_row + "</row>"); },
       "xl/worksheets/sheet1.xml: the part claims to inflate beyond the limit of 64 KiB per part; "
       "refused as a zip bomb",
       tiny_parts},
      {"package inflating past the total cap", [] { return WithSheet(""); },
       "in total; refused as a zip bomb", tiny_total},
      {"large sheet", [large_rows] { return WithSheet(large_rows); }, ""},
      {"large sheet inflating past the total cap", [large_rows] { return WithSheet(large_rows); },
       "xl/worksheets/sheet1.xml: the package inflates beyond the limit of 1 MiB in total; refused "
       "as a zip bomb",
       small_total},
      {"part lying about its inflated size",
       [large_rows] {
         // Rewrites the entry's declared uncompressed size to 4096 bytes, far below what the sheet
         // really inflates to.
         return testing::WithClaimedSize(WithSheet(large_rows), "xl/worksheets/sheet1.xml", 4096);
       },
       "xl/worksheets/sheet1.xml: the part inflates beyond the 4 KiB its zip entry declares; "
       "refused as damaged or hostile"},
      {"large part lying about its inflated size",
       [large_rows] {
         // Declares 1 MiB, still short of the real size, so the overrun only appears after a
         // megabyte has been inflated.
         return testing::WithClaimedSize(WithSheet(large_rows), "xl/worksheets/sheet1.xml",
                                         1 << 20);
       },
       "xl/worksheets/sheet1.xml: the part inflates beyond the 1 MiB its zip entry declares; "
       "refused as damaged or hostile"},
      {"part whose stored checksum is wrong",
       [] {
         // Overwrites the entry's stored checksum with a value that does not match its contents,
         // so the size checks pass and the checksum check is what fails.
         return testing::WithEntryField(WithSheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"),
                                        "xl/worksheets/sheet1.xml", testing::kCrcField, 0x12345678);
       },
       "xl/worksheets/sheet1.xml: the zip entry is damaged (checksum mismatch)"},
      {"large part whose stored checksum is wrong",
       [large_rows] {
         return testing::WithEntryField(WithSheet(large_rows), "xl/worksheets/sheet1.xml",
                                        testing::kCrcField, 0x12345678);
       },
       "xl/worksheets/sheet1.xml: the zip entry is damaged (checksum mismatch)"},
      {"deflate stream cut short",
       [] {
         // A compressed size of 20 bytes cuts the deflate stream short. Inflating the raw bytes
         // reports a damaged or truncated archive, while libzip reports a checksum mismatch, hence
         // the separate `libzip_error`.
         return testing::WithEntryField(WithSheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"),
                                        "xl/worksheets/sheet1.xml", testing::kCompressedSizeField,
                                        20);
       },
       "xl/worksheets/sheet1.xml: the zip archive is damaged or truncated",
       {},
       "xl/worksheets/sheet1.xml: the zip entry is damaged (checksum mismatch)"},
      {"large deflate stream cut short",
       [large_rows] {
         // The same cut on the large sheet, at 4000 compressed bytes, so the stream ends partway
         // through inflating.
         return testing::WithEntryField(WithSheet(large_rows), "xl/worksheets/sheet1.xml",
                                        testing::kCompressedSizeField, 4000);
       },
       "xl/worksheets/sheet1.xml: the zip archive is damaged or truncated",
       {},
       "xl/worksheets/sheet1.xml: the zip entry is damaged (checksum mismatch)"},
      {"part shorter than its zip entry declares, whole by its checksum",
       [] {
         // The declared size of 4096 bytes is larger than the real part; because the checksum
         // still matches, the part counts as whole and loads.
         return testing::WithClaimedSize(WithSheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"),
                                         "xl/worksheets/sheet1.xml", 4096);
       },
       ""},
      {"part inflating to a thousand times its size",
       [] {
         // 2 << 20 = 2097152 spaces compress to a tiny fraction of that. With the ratio counted
         // from 1 MiB on (`early_ratio`), the part exceeds the 200-to-1 limit.
         return WithPart(
             "xl/worksheets/sheet1.xml",
             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                 std::string(2 << 20, ' ') + "<sheetData/></worksheet>");
       },
       "xl/worksheets/sheet1.xml: the part claims to inflate to more than 200 times its compressed "
       "size; refused as a zip bomb",
       early_ratio},
      {"large sheet with a byte that is no UTF-8 far into it",
       [large_rows] {
         // Takes a copy, since the captured `large_rows` must stay unchanged for the other runs.
         std::string rows = large_rows;
         // The inserted row goes just before row 7000, so the bad bytes lie far into the stream.
         // The expected message stops at "column ", leaving the exact column unchecked.
         rows.insert(
             rows.find("<row r=\"7000\">"),
             "<row r=\"7999\"><c t=\"inlineStr\"><is><t>\xD0\x96\xC3\x28</t></is></c></row>");
         return WithSheet(rows);
       },
       "xl/worksheets/sheet1.xml: malformed XML: not well-formed (invalid token) (line 1, column "},
      {"large sheet malformed near its start",
       [large_rows] { return WithSheet("<row r=\"1\"><c r=\"A1\"><v>1</v></row>" + large_rows); },
       "xl/worksheets/sheet1.xml: malformed XML: mismatched tag"},
      {"large sheet malformed at its end",
       [large_rows] { return WithSheet(large_rows + "</row>"); },
       "xl/worksheets/sheet1.xml: malformed XML"},
      {"used range claiming the whole sheet",
       [] {
         // A dimension covering every cell of the sheet must not stop a sheet with one cell from
         // loading.
         return WithPart(
             "xl/worksheets/sheet1.xml",
             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
             "<dimension ref=\"A1:XFD1048576\"/>"
             "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>");
       },
       ""},
      {"malformed used range",
       [] {
         // A dimension that cannot be read (row 0 and "?") is tolerated; the load still succeeds.
         return WithPart(
             "xl/worksheets/sheet1.xml",
             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
             "<dimension ref=\"B0:?\"/>"
             "<sheetData><row r=\"3\"><c r=\"A3\"><v>1</v></c></row></sheetData></worksheet>");
       },
       ""},
      {"entity expansion",
       [] {
         // An entity built from other entities. The expected error names the type declaration
         // itself, so no entity is ever expanded.
         return WithPart(
             "xl/worksheets/sheet1.xml",
             "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
             "\"&a;&a;&a;&a;\">]>"
             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
             "<sheetData><row r=\"1\"><c r=\"A1\" "
             "t=\"inlineStr\"><is><t>&b;</t></is></c></row></sheetData></worksheet>");
       },
       "xl/worksheets/sheet1.xml: XML document type declarations are not allowed"},
      {"external entity",
       [] {
         // An external entity in the workbook part is refused by the same rule on type
         // declarations.
         return WithPart(
             "xl/workbook.xml",
             "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
             "<workbook "
             "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">&x;</workbook>");
       },
       "xl/workbook.xml: XML document type declarations are not allowed"},
      {"deep nesting",
       [deep] {
         // The deep nesting is placed inside `extLst`, after the sheet data, so the depth limit
         // also applies outside the cells.
         return WithPart(
             "xl/worksheets/sheet1.xml",
             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
             "<sheetData/><extLst>" +
                 deep + "</extLst></worksheet>");
       },
       "xl/worksheets/sheet1.xml: XML elements nest deeper than 256 levels"},
      {"malformed sheet XML", [] { return WithSheet("<row r=\"1\"><c r=\"A1\"><v>1</v></row>"); },
       "xl/worksheets/sheet1.xml: malformed XML: mismatched tag"},
      {"missing sheet part", [] { return WithoutPart("xl/worksheets/sheet1.xml"); },
       "xl/worksheets/sheet1.xml: the part of sheet \"Data\" is missing from the package"},
      {"missing workbook part", [] { return WithoutPart("xl/workbook.xml"); },
       "xl/workbook.xml: the workbook part is missing"},
      {"missing content types", [] { return WithoutPart("[Content_Types].xml"); },
       "[Content_Types].xml: the part is missing"},
      {"sheet naming an unknown relationship",
       [] {
         return WithPart(
             "xl/workbook.xml",
             "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
             "<sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId9\"/></sheets></workbook>");
       },
       "xl/workbook.xml: sheet \"Data\" refers to relationship \"rId9\", which does not exist"},
      {"main part of a text document",
       [] {
         // The text-document content type replaces the workbook's main content type in place.
         Parts parts = testing::MinimalParts();
         std::string& types = parts["[Content_Types].xml"];
         // 24 is the length of "spreadsheetml.sheet.main", so exactly that span is replaced.
         types.replace(types.find("spreadsheetml.sheet.main"), 24,
                       "wordprocessingml.document.main");
         return testing::Zip(parts);
       },
       "xl/workbook.xml: the package is a text document, not a workbook"},
      {"column beyond XFD",
       [] { return WithSheet("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"); },
       "xl/worksheets/sheet1.xml: cell reference \"XFE1\" lies outside the sheet"},
      {"row beyond the last",
       [] { return WithSheet("<row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row>"); },
       "xl/worksheets/sheet1.xml: row number \"1048577\" lies outside the sheet"},
      {"malformed cell reference",
       [] { return WithSheet("<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>"); },
       "malformed cell reference \"1A\""},
      {"dimension claiming billions of cells",
       [] {
         return WithPart(
             "xl/worksheets/sheet1.xml",
             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
             "<dimension ref=\"A1:XFD1048576\"/><sheetData><row r=\"1\"><c "
             "r=\"A1\"><v>1</v></c></row>"
             "</sheetData></worksheet>");
       },
       ""},
      {"duplicate sheet names",
       [] {
         // A replacement length of 0 makes `replace` an insertion just before `</sheets>`.
         Parts parts = testing::MinimalParts();
         std::string& wb = parts["xl/workbook.xml"];
         // "DATA" differs from the existing "Data" only in case, so this checks that sheet names
         // clash regardless of case. It reuses `rId1`, so the relationship itself resolves.
         wb.replace(wb.find("</sheets>"), 0, "<sheet name=\"DATA\" sheetId=\"2\" r:id=\"rId1\"/>");
         return testing::Zip(parts);
       },
       "xl/workbook.xml: The sheet name 'DATA' appears twice"},
      {"unknown cell type",
       [] { return WithSheet("<row r=\"1\"><c r=\"A1\" t=\"zz\"><v>1</v></c></row>"); },
       "xl/worksheets/sheet1.xml: unknown cell type \"zz\""},
      {"shared text that does not exist",
       [] { return WithSheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>"); },
       "cell A1 refers to shared text \"7\", which does not exist"},
      // Overlong letters and digits, which the fast scanner of plain rows gives up on before
      // reading them into a number that would overflow.
      {"cell reference of many letters",
       [] {
         // Thirty letters overflow any column number, so the reference must be refused as outside
         // the sheet rather than wrap around.
         return WithSheet("<row r=\"1\"><c r=\"" + std::string(30, 'Z') + "1\"><v>1</v></c></row>");
       },
       "cell reference \"ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ1\" lies outside the sheet"},
      {"cell reference of many digits",
       [] {
         // Thirty digits likewise overflow the row part of the reference.
         return WithSheet("<row r=\"1\"><c r=\"A" + std::string(30, '9') + "\"><v>1</v></c></row>");
       },
       "cell reference \"A999999999999999999999999999999\" lies outside the sheet"},
      {"row number of many digits",
       [] { return WithSheet("<row r=\"" + std::string(30, '9') + "\"><c><v>1</v></c></row>"); },
       "row number \"999999999999999999999999999999\" lies outside the sheet"},
      {"style of many digits",
       [] {
         // The same overflow in the style attribute gives a malformed-index error rather than an
         // out-of-range one.
         return WithSheet("<row r=\"1\"><c r=\"A1\" s=\"" + std::string(30, '9') +
                          "\"><v>1</v></c></row>");
       },
       "malformed style index \"999999999999999999999999999999\""},
      {"number that is no number",
       [] { return WithSheet("<row r=\"1\"><c r=\"B1\"><v>12abc</v></c></row>"); },
       "cell B1 holds \"12abc\", which is no number"},
      {"date that is no date",
       [] { return WithSheet("<row r=\"1\"><c r=\"B1\" t=\"d\"><v>yesterday</v></c></row>"); },
       "cell B1 holds \"yesterday\", which is no date"},
      {"one shared text repeated past the text cap",
       [repeated] {
         // The forty rows that all name shared text 0 go in as sheet data, and the shared-text
         // part is replaced by one 4096-byte text.
         Parts parts = testing::MinimalParts(repeated);
         parts["xl/sharedStrings.xml"] =
             "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>" +
             std::string(4096, 'x') + "</t></si></sst>";
         return testing::Zip(parts);
       },
       "xl/worksheets/sheet1.xml: the cells' texts add up to more than 100 KiB", tiny_text},
      {"twenty thousand names",
       [many_names] {
         // Uses the minimal parts unchanged apart from the names added below.
         Parts parts = testing::MinimalParts();
         std::string& wb = parts["xl/workbook.xml"];
         // Inserts the names just before `</workbook>`; length 0 makes `replace` an insertion.
         wb.replace(wb.find("</workbook>"), 0, "<definedNames>" + many_names + "</definedNames>");
         return testing::Zip(parts);
       },
       ""},
      {"two hundred thousand merged areas",
       [many_merges] {
         // Only the merged areas are given; the sheet data is empty.
         return WithPart(
             "xl/worksheets/sheet1.xml",
             "<worksheet "
             "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData/>"
             "<mergeCells>" +
                 many_merges + "</mergeCells></worksheet>");
       },
       ""},
      {"cells out of order",
       [] {
         // One row 1 whose cells run from column 16384 (XFD) down to column A.
         std::string row = "<row r=\"1\">";
         // `ColumnLetters` turns a column number into its letters, so the loop runs from the last
         // column to the first.
         for (int c = 16384; c >= 1; --c)
           row += "<c r=\"" + excel::ColumnLetters(c) + "1\"><v>1</v></c>";
         row += "</row>";
         std::string rows;
         // Five copies of that row. Within each copy alone 16383 cells follow a higher column,
         // 81915 in all, past the 65536 limit.
         for (int r = 0; r < 5; ++r) rows += row;
         return WithSheet(rows);
       },
       "xl/worksheets/sheet1.xml: more than 65536 cells are out of order"},
      {"overlapping column descriptions",
       [] {
         std::string cols;
         // Ten thousand identical descriptions, each covering columns 1 to 16384, so every one
         // overlaps all the others.
         for (int i = 0; i < 10000; ++i) cols += "<col min=\"1\" max=\"16384\" width=\"3\"/>";
         return WithPart(
             "xl/worksheets/sheet1.xml",
             "<worksheet "
             "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><cols>" +
                 cols + "</cols><sheetData/></worksheet>");
       },
       "xl/worksheets/sheet1.xml: the column descriptions overlap"},
      {"millions of elements beside the cells",
       [] {
         std::string many;
         // 2100000 empty elements, 100000 more than the 2000000 allowed besides the cells.
         for (int i = 0; i < 2100000; ++i) many += "<a/>";
         return WithPart(
             "xl/worksheets/sheet1.xml",
             "<worksheet "
             "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData/>"
             "<extLst>" +
                 many + "</extLst></worksheet>");
       },
       "xl/worksheets/sheet1.xml: the part holds more than 2000000 elements besides the cells"},
      {"overlapping merged areas",
       [] {
         // A1:B2 and B2:C3 share cell B2. The expected message writes both ranges in absolute
         // form.
         return WithPart(
             "xl/worksheets/sheet1.xml",
             "<worksheet "
             "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData/>"
             "<mergeCells><mergeCell ref=\"A1:B2\"/><mergeCell "
             "ref=\"B2:C3\"/></mergeCells></worksheet>");
       },
       "xl/worksheets/sheet1.xml: Cannot merge $B$2:$C$3: it overlaps the merged block $A$1:$B$2"},
  };
}

// The test fixture adds nothing; each table case arrives through `GetParam`.
class BadInput : public ::testing::TestWithParam<Case> {};

// Each file, with its deflated parts inflated from their raw bytes and through libzip alike,
// and with every part inflated on a second thread that scans rows ahead of the parse: the ways
// fail with the same message.
TEST_P(BadInput, FailsClearlyOrLoads) {
  // The bytes are built once and the same buffer is reused for all three ways.
  const Case& c = GetParam();
  auto bytes = c.bytes();
  // Way 0 inflates from the raw bytes, way 1 through libzip, way 2 on a second thread. A fresh
  // Application and options are made each time, so no state carries over from one way to the next.
  for (int way = 0; way < 3; ++way) {
    bool through_libzip = way == 1;
    SCOPED_TRACE(way == 0   ? "inflated from the raw bytes"
                 : way == 1 ? "inflated by libzip"
                            : "inflated on a second thread, rows scanned ahead");
    excel::Application app;
    LoadOptions options = c.options;
    options.package.inflate_through_libzip = through_libzip;
    if (way == 2) {
      // Way 2 sets these so that, as the comment above the test says, every part goes through the
      // second thread that scans rows ahead.
      options.package.overlapped_part_bytes = 0;
      options.package.parser_always_behind = true;
    }
    // `libzip_error` replaces the expected text only for the libzip way, and only when a case sets
    // it.
    std::string expected =
        through_libzip && !c.libzip_error.empty() ? c.libzip_error : c.expected_error;
    if (expected.empty()) {
      // `continue` skips the error checks for files that must load.
      EXPECT_NO_THROW(LoadWorkbookFromBytes(bytes, "bad.xlsx", app, options));
      continue;
    }
    try {
      LoadWorkbookFromBytes(bytes, "bad.xlsx", app, options);
      // Reached only if the load returned instead of throwing.
      ADD_FAILURE() << "loaded without error";
    } catch (const XlsxError& e) {
      std::string message = e.what();
      // `rfind` at position 0 matches only at the start, so this checks that every message begins
      // with the file name given to the loader.
      EXPECT_EQ(message.rfind("bad.xlsx: ", 0), 0u) << message;
      // Substring match: the table gives only the part of each message that must appear.
      EXPECT_NE(message.find(expected), std::string::npos) << message;
    }
  }
}

// Test names may hold only letters, digits and underscores, so every other character of a case's
// name becomes `_`.
INSTANTIATE_TEST_SUITE_P(Table, BadInput, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           std::string name = param.param.name;
                           for (char& ch : name) {
                             // The cast to unsigned char keeps `isalnum` defined for bytes above
                             // 127.
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// A large sheet's UTF-8 is checked on the thread that inflates it, chunk by chunk: texts whose
// multi-byte sequences the chunks cut come out whole.
TEST(BadInput, LargeSheetOfTextsInSeveralScriptsLoadsWhole) {
  // The tail chosen by row % 4 changes each text's byte length, so chunk boundaries land at every
  // position inside a multi-byte sequence.
  auto text_of = [](int row) {  // lengths varying, so that chunks cut every kind of sequence
    const char* tails[] = {"", "\xE2\x82\xAC", "\xE2\x82\xAC\xF0\x9D\x84\x9E", "\xF0\x9D\x84\x9E"};
    return "\xD0\x96" + std::to_string(row) + tails[row % 4];
  };
  std::string rows;
  // Forty thousand rows make the sheet large enough to be inflated in chunks on the second thread.
  for (int r = 1; r <= 40000; ++r) {
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) +
            "\" t=\"inlineStr\"><is><t>" + text_of(r) + "</t></is></c></row>";
  }
  excel::Application app;
  // Default options are used here, so only the plain loading path is exercised.
  auto book = LoadWorkbookFromBytes(WithSheet(rows), "scripts.xlsx", app);
  // Worksheets are numbered from 1, so `Item(1)` is the only sheet of the package.
  const excel::CellStore& store = book->GetWorksheets().Item(1).Store();
  for (int r = 1; r <= 40000; ++r) {
    // `Find` takes row then column, so this looks up cell A of row r.
    const excel::Cell* cell = store.Find(r, 1);
    ASSERT_NE(cell, nullptr) << r;
    ASSERT_EQ(cell->TextView(), text_of(r)) << r;
  }
}

TEST(BadInput, MissingFileNamesThePath) {
  excel::Application app;
  try {
    // The file is loaded by path, so the error must name that path rather than a name passed by
    // the caller.
    LoadWorkbook("/nonexistent/folder/book.xlsx", app);
    FAIL();
  } catch (const XlsxError& e) {
    // Unlike the table, the whole message is pinned, including the system's wording of the open
    // failure.
    EXPECT_STREQ(e.what(),
                 "/nonexistent/folder/book.xlsx: cannot open the file: No such file or directory");
  }
  // A load that fails leaves no workbook registered with the application.
  EXPECT_EQ(app.GetWorkbooks().Count(), 0);
}

}  // namespace
}  // namespace platform::xlsx
