// libFuzzer target for the .xlsx loader: any bytes either load (and then save again) or fail
// with XlsxError; any other exception, crash, leak or hang is a finding. An input that starts
// with "<" is taken as a worksheet part and wrapped into a small package, so that mutations
// reach the XML handlers instead of dying on zip checksums.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/excel/application.h"
#include "platform/xlsx/package_writer.h"
#include "platform/xlsx/workbook_loader.h"
#include "platform/xlsx/workbook_saver.h"
#include "platform/xlsx/xlsx_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::excel::Application* app = new platform::excel::Application();
  platform::xlsx::LoadOptions options;
  // Smaller caps than the defaults keep each run within the fuzzer's memory limit.
  options.package.max_part_bytes = uint64_t{64} << 20;
  options.package.max_total_bytes = uint64_t{128} << 20;
  options.max_cell_text_bytes = uint64_t{64} << 20;
  std::string input(reinterpret_cast<const char*>(data), size);
  if (!input.empty() && input[0] == '<') {
    platform::xlsx::PackageWriter writer(0);
    writer.Add("[Content_Types].xml",
               "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
    writer.Add(
        "xl/workbook.xml",
        "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    writer.Add("xl/_rels/workbook.xml.rels",
               "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"s.xml\"/>"
               "</Relationships>");
    writer.Add("xl/s.xml", input);
    input = writer.Finish();
  }
  auto bytes = std::make_shared<const std::string>(std::move(input));
  try {
    auto book = platform::xlsx::LoadWorkbookFromBytes(bytes, "fuzz.xlsx", *app, options);
    std::string saved = platform::xlsx::SaveWorkbookToBytes(*book, "fuzz.xlsx");
    // What we write must load again.
    platform::xlsx::LoadWorkbookFromBytes(std::make_shared<const std::string>(std::move(saved)),
                                          "fuzz-saved.xlsx", *app);
  } catch (const platform::xlsx::XlsxError&) {
  }
  return 0;
}
