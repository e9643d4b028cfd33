// libFuzzer target for the workbook provider's SQL dialect: any text is tokenized, parsed,
// translated and run on a small workbook, and either answers or fails with AdoError; any
// other exception, crash, leak, stack overflow or hang is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/sql/tokenizer.h"
#include "platform/adodb/workbook/provider.h"
#include "platform/adodb/workbook/tables.h"
#include "tests/platform/adodb/fuzz/sql_fuzz_workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace adodb = platform::adodb;
  static platform::excel::Application* app = new platform::excel::Application();
  static platform::excel::Workbook* book = &adodb::fuzzing::FuzzWorkbook(*app);
  std::string sql(reinterpret_cast<const char*>(data), size);
  adodb::LiteralScanner literals(sql);
  for (size_t at = 0; at <= sql.size(); at += 7) literals.At(at);
  try {
    adodb::Tokenize(sql);
  } catch (const adodb::AdoError&) {
  }
  try {
    // A provider per input: each loads its tables afresh, as a refresh does.
    auto tables = std::make_shared<adodb::WorkbookTables>(nullptr, *book);
    adodb::WorkbookProvider provider(tables, /*header=*/true, "'fuzz.xlsx'");
    provider.Execute(sql);
  } catch (const adodb::AdoError&) {
  }
  return 0;
}
