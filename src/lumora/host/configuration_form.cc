// The configuration form as the configuration command shows it.
#include "lumora/host/configuration_form.h"

#include <string>

namespace lumora::host {

namespace {

// Stands for the editor's FormLumora until that form is wired in here.
class EmptyFormLumora : public platform::excel::ModalForm {
 public:
  std::string FormName() const override { return "FormLumora"; }
};

}  // namespace

void ShowConfigurationForm(platform::excel::Application& app) {
  EmptyFormLumora form;
  app.Ui().ShowModal(form);
}

}  // namespace lumora::host
