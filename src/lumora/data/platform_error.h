// The failures the platform reports to the add-in, and the one place that names them: the
// object model's HostError, the data access's AdoError and the file layer's XlsxError.
#pragma once

#include <functional>
#include <string>

namespace lumora::data {

// To be called only inside a catch handler. Returns the message (what()) of the exception
// being handled when it is a platform error; rethrows any other exception, so that a fault
// of the program (a bad index, a failed invariant, memory exhausted) is not shown to the user
// as if the data were at fault, but goes on to the program's last handler.
//
//   } catch (...) {
//     ShowError(data::PlatformErrorMessage());
//   }
std::string PlatformErrorMessage();

// Runs `step`; a platform error it raises ends the step and nothing else happens. For work
// whose failure is ordinary and reported to no one (menu building, the steps of a sheet
// event). Any other exception passes through.
void IgnorePlatformError(const std::function<void()>& step);

}  // namespace lumora::data
