// ShowConfigurationForm: opens the configuration form FormLumora modally for the active
// workbook. The one place the configuration command reaches the editor through.
#pragma once

#include "platform/excel/application.h"

namespace lumora::host {

// Shows FormLumora modally through the application's UI services for the active workbook and
// returns when it is closed; does nothing without an active workbook.
void ShowConfigurationForm(platform::excel::Application& app);

}  // namespace lumora::host
