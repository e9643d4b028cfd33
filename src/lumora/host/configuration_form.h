// ShowConfigurationForm: opens the configuration form FormLumora modally for the active
// workbook. The one place the configuration command reaches the editor through.
#pragma once

#include "platform/excel/application.h"

namespace lumora::host {

// Shows FormLumora modally through the application's UI services and returns when it is
// closed. Until the editor's form is wired in, the form shown is an empty one of that name.
void ShowConfigurationForm(platform::excel::Application& app);

}  // namespace lumora::host
