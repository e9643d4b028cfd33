// libFuzzer target for macro-parameter substitution over a small workbook with names: any SQL
// text either comes back substituted or empty after a message; any exception, crash, leak or
// hang (a parameter that keeps expanding) is a finding. The substituted text is then run
// through the dialect's tokenizer, which must fail only with AdoError.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lumora/data/macro_parameters.h"
#include "platform/adodb/ado_error.h"
#include "platform/adodb/sql/tokenizer.h"
#include "platform/excel/ui_services.h"
#include "tests/platform/adodb/fuzz/sql_fuzz_workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace excel = platform::excel;
  static excel::ScriptedUi* ui = new excel::ScriptedUi();
  static excel::Application* app = [] {
    auto* made = new excel::Application(ui);
    excel::Workbook& book = platform::adodb::fuzzing::FuzzWorkbook(*made);
    // Values that hold quotes, brackets and parameters of their own.
    excel::Worksheet& sheet = *book.ActiveSheet();
    sheet.Cells(7, 1).SetValues({{"a]b", "{Петля}", "{Рост}{Рост}", "x\" OR \"1\"=\"1"}});
    book.GetNames().Add("Скобка", "=Продажи!$A$7");
    book.GetNames().Add("Петля", "=Продажи!$B$7");
    book.GetNames().Add("Рост", "=Продажи!$C$7");
    book.GetNames().Add("Атака", "=Продажи!$D$7");
    made->UserSelect(sheet.Cells(2, 2));
    return made;
  }();
  std::string sql(reinterpret_cast<const char*>(data), size);
  std::string substituted = lumora::data::SubstituteParameters(*app, sql, std::nullopt);
  ui->Clear();
  try {
    platform::adodb::Tokenize(substituted);
  } catch (const platform::adodb::AdoError&) {
  }
  return 0;
}
