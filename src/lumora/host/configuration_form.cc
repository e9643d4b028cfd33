// The configuration form as the configuration command shows it: the editor's FormLumora.
#include "lumora/host/configuration_form.h"

#include "lumora/editor/show_form_lumora.h"

namespace lumora::host {

void ShowConfigurationForm(platform::excel::Application& app) {
  lumora::editor::ShowFormLumora(app);
}

}  // namespace lumora::host
