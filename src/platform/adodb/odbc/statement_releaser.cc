// Freeing statement handles on a thread of their own.
#include "platform/adodb/odbc/statement_releaser.h"

#include <system_error>
#include <utility>

namespace platform::adodb {

void StatementReleaser::Release(std::unique_ptr<OdbcHandle> statement) {
  Drain();
  try {
    freeing_ = std::thread([statement = std::move(statement)]() mutable { statement.reset(); });
  } catch (const std::system_error&) {
    // No thread to be had: the statement was freed here, with the attempt's closure.
  }
}

void StatementReleaser::Drain() {
  if (freeing_.joinable()) freeing_.join();
}

}  // namespace platform::adodb
