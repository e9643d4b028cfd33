// ShowFormLumora.
#include "lumora/editor/show_form_lumora.h"

#include "lumora/editor/form_lumora.h"

namespace lumora::editor {

void ShowFormLumora(platform::excel::Application& app) {
  // Without an active workbook no form is built; the form lives only for this call.
  if (app.ActiveWorkbook() == nullptr) return;
  FormLumora form(app);
  form.Show();
}

}  // namespace lumora::editor
