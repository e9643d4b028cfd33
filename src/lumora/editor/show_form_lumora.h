// The entry point of the configuration form, for the add-in's menu command "Конфигурация"
// and for the command line.
#pragma once

#include "platform/excel/application.h"

namespace lumora::editor {

// Opens FormLumora modally over the application's active workbook through its UI services
// and returns when the person has closed it. Does nothing without an active workbook; the
// menu command checks first that the workbook has been saved.
void ShowFormLumora(platform::excel::Application& app);

}  // namespace lumora::editor
