// Sorting the exception in flight into platform errors and everything else.
#include "lumora/data/platform_error.h"

#include "platform/adodb/ado_error.h"
#include "platform/excel/host_error.h"
#include "platform/xlsx/xlsx_error.h"

namespace lumora::data {

std::string PlatformErrorMessage() {
  try {
    throw;
  } catch (const platform::excel::HostError& e) {
    return e.what();
  } catch (const platform::adodb::AdoError& e) {
    return e.what();
  } catch (const platform::xlsx::XlsxError& e) {
    return e.what();
  }
}

void IgnorePlatformError(const std::function<void()>& step) {
  try {
    step();
  } catch (...) {
    PlatformErrorMessage();
  }
}

}  // namespace lumora::data
