// Builds small .xlsx packages part by part for tests: a minimal valid workbook whose parts a
// test replaces to make a file hostile or broken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/xlsx/package_writer.h"

namespace platform::xlsx::testing {

// With empty sheet_data this gives a worksheet with no cells.
inline std::string SheetXml(const std::string& sheet_data) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
         "<sheetData>" +
         sheet_data + "</sheetData></worksheet>";
}

// The package has one sheet, "Data" (rId1), and a shared-string table (rId2) whose only entry,
// index 0, is "hello". It is returned as a map so a test can replace or erase parts before
// zipping.
inline std::map<std::string, std::string> MinimalParts(const std::string& sheet_data = "") {
  std::map<std::string, std::string> parts;
  // The Override entries give the workbook, sheet and shared-string parts their own content types;
  // any other .xml part falls back to the application/xml default.
  parts["[Content_Types].xml"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
      "<Override PartName=\"/xl/sharedStrings.xml\" "
      "ContentType=\"application/"
      "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
      "</Types>";
  parts["_rels/.rels"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
      "Target=\"xl/workbook.xml\"/>"
      "</Relationships>";
  parts["xl/workbook.xml"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  parts["xl/_rels/workbook.xml.rels"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
      "Target=\"worksheets/sheet1.xml\"/>"
      "<Relationship Id=\"rId2\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
      "Target=\"sharedStrings.xml\"/>"
      "</Relationships>";
  // count and uniqueCount match the single entry, so a cell of type "s" with value 0 reads
  // "hello".
  parts["xl/sharedStrings.xml"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"1\" "
      "uniqueCount=\"1\"><si><t>hello</t></si></sst>";
  parts["xl/worksheets/sheet1.xml"] = SheetXml(sheet_data);
  return parts;
}

inline std::shared_ptr<const std::string> Zip(const std::map<std::string, std::string>& parts,
                                              int level = 6) {
  PackageWriter writer(level);
  // Parts are added in the map's key order, so the same map always gives the same entry order in
  // the archive.
  for (const auto& [name, contents] : parts) writer.Add(name, contents);
  return std::make_shared<const std::string>(writer.Finish());
}

// The archive with a field of the entry of `part` replaced by `value`, in its local header and in
// the central directory; the fields are named by their offsets in the local header.
constexpr size_t kCrcField = 14;
constexpr size_t kCompressedSizeField = 18;
constexpr size_t kSizeField = 22;
inline std::shared_ptr<const std::string> WithEntryField(
    const std::shared_ptr<const std::string>& zip, const std::string& part, size_t field,
    uint32_t value) {
  std::string bytes = *zip;
  auto put32 = [&bytes](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  // Each occurrence of the part name is tested as the file name of a header: the name follows a
  // 30-byte local header or a 46-byte central directory header, and the signature check at that
  // distance skips occurrences that are not headers.
  for (size_t at = bytes.find(part); at != std::string::npos; at = bytes.find(part, at + 1)) {
    if (at >= 30 && bytes.compare(at - 30, 4, "PK\x03\x04") == 0) put32(at - 30 + field, value);
    // The central directory header has two more bytes (version made by) ahead of the shared
    // fields, so each field sits two bytes later: the size field at offset 22 in the local header
    // is at 24 here.
    if (at >= 46 && bytes.compare(at - 46, 4, "PK\x01\x02") == 0) put32(at - 46 + field + 2, value);
  }
  return std::make_shared<const std::string>(std::move(bytes));
}

// The archive with the inflated size that the entry of `part` declares replaced by `claimed`:
// a part that lies about its size.
inline std::shared_ptr<const std::string> WithClaimedSize(
    const std::shared_ptr<const std::string>& zip, const std::string& part, uint32_t claimed) {
  // Changes only the declared uncompressed size; the CRC and the compressed data stay as they
  // were.
  return WithEntryField(zip, part, kSizeField, claimed);
}

}  // namespace platform::xlsx::testing
